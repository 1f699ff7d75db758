// The frame loop's heart: scene stack, transitions, the view mapping and drawing on change.
#include "engine/runtime/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/backend/Platform.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/runtime/AudioOutput.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "engine/runtime/View.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"

namespace kovrat {

Director* Director::getInstance() {
    static Director director;
    return &director;
}

// A null platform is allowed: the sound device is cleared with it and getRenderer gives null, so
// drawFrame returns early. platform_ is set before updateViewMapping because fitView asks it for
// the view's size.
void Director::setPlatform(Platform* platform) {
    platform_ = platform;
    AudioOutput::getInstance()->setDevice(platform ? platform->getAudio() : nullptr);
    // Pictures are looked up by resource name under the resource roots.
    TextureCache::getInstance().setResolver([](const std::string& name) {
        return FileUtils::getInstance()->fullPathForFilename(name);
    });
    // Clearing mappingFixed_ makes fitView choose the visible height anew. Without it the new view
    // would only have the old layout fitted into it, as happens on a plain resize.
    mappingFixed_ = false;
    updateViewMapping();
}

Renderer* Director::getRenderer() const {
    return platform_ ? platform_->getRenderer() : nullptr;
}

void Director::setView(View* view) {
    // The new view is retained before the old one is released, so setting the same view again
    // cannot destroy it in between.
    if (view) view->retain();
    safeRelease(view_);
    view_ = view;
    mappingFixed_ = false;
    updateViewMapping();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    design_ = Extent2(width, height);
    mappingFixed_ = false;
    updateViewMapping();
}

void Director::setVisibleHeightRule(VisibleHeightRule rule) {
    visibleHeightRule_ = std::move(rule);
    mappingFixed_ = false;
    updateViewMapping();
}

// Nothing is loaded here: drawBackdrop fetches the picture by name when a framed whole frame needs
// it. The forced draw is what shows the change, since a frame that repaints only damaged
// rectangles does not touch the backdrop.
void Director::setBackdrop(const std::string& pictureName, Color4B tint) {
    backdrop_ = pictureName;
    backdropTint_ = tint;
    safeRelease(backdropPicture_);
    forceDraw_ = true;
}

void Director::updateViewMapping() {
    fitView();
    // Pictures loaded from now on come in the copy that suits this density.
    TextureCache::getInstance().setPixelsPerUnit(unitsToPixels_);
}

// Works out visible_ (the layout's size in units), the scale and the centring offsets from the
// view's size in pixels. The layout's size is chosen while mappingFixed_ is false; after that a
// resize changes just the scale and the offsets.
void Director::fitView() {
    int w = 0, h = 0;
    if (platform_ && platform_->hasView()) platform_->getViewSize(w, h);
    const Extent2 before = visible_;
    // Without a usable view size or design width the divisions below have no meaning, so the
    // design size is taken as it is, one pixel to a unit.
    if (w <= 0 || h <= 0 || design_.width <= 0) {
        visible_ = design_;
        // getLayout keeps its measurement for as long as visible_ stays the same, so each place
        // that changes visible_ has to drop it.
        if (!(visible_ == before)) layoutMeasured_ = false;
        unitsToPixels_ = 1.0f;
        offsetX_ = offsetY_ = 0.0f;
        return;
    }
    if (!mappingFixed_) {
        // Fixed width: the design width spans the view, the visible height follows its shape,
        // unless the rule prefers another height for the layout.
        float fitted = static_cast<float>(h) * design_.width / static_cast<float>(w);
        float chosen = visibleHeightRule_ ? visibleHeightRule_(fitted) : fitted;
        // Written as a negation so that a rule answering NaN is turned down as well as one
        // answering zero or less.
        if (!(chosen > 0.0f)) chosen = fitted;
        visible_ = Extent2(design_.width, chosen);
        if (!(visible_ == before)) layoutMeasured_ = false;
        mappingFixed_ = true;
        // The fitted height fills the view exactly, so there are no margins. Any other height goes
        // on to the centring below: with 1280 chosen in a view of 1600 by 900, the scale is
        // min(2.222, 0.703) = 0.703, and 546.875 pixels stay free on the left and on the right.
        if (chosen == fitted) {
            unitsToPixels_ = static_cast<float>(w) / design_.width;
            offsetX_ = offsetY_ = 0.0f;
            return;
        }
    }
    // The layout was made for the first size; later sizes show it fitted and centred.
    unitsToPixels_ =
        std::min(static_cast<float>(w) / visible_.width, static_cast<float>(h) / visible_.height);
    offsetX_ = (static_cast<float>(w) - visible_.width * unitsToPixels_) * 0.5f;
    offsetY_ = (static_cast<float>(h) - visible_.height * unitsToPixels_) * 0.5f;
    Node::markSceneChanged();
}

// Pixels count y downwards from the top of the window, design units upwards from the bottom of the
// layout. In a view of 1080 by 1920 with a visible size of 720 by 1280, pixel (540, 480) becomes
// (360, 960). Points in the margins give coordinates outside the layout; they are not clamped.
Point2 Director::pixelsToDesign(float x, float y) const {
    return Point2((x - offsetX_) / unitsToPixels_,
                  visible_.height - (y - offsetY_) / unitsToPixels_);
}

void Director::designToPixels(const Point2& p, float& x, float& y) const {
    x = p.x * unitsToPixels_ + offsetX_;
    y = (visible_.height - p.y) * unitsToPixels_ + offsetY_;
}

void Director::startAnimation() {
    if (!animating_) restarted_ = true;
    animating_ = true;
    forceDraw_ = true;
}

// Scene changes are only queued here and in the methods below; mainLoop applies them between its
// steps. A scene may therefore ask for its own replacement from its own code without being
// released while that code runs. The reference taken here passes to stack_ when the change is
// applied, or is given back by reset when it never is.
void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    pending_.push_back({Change::Run, scene, 0.0f});
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // A slide is taken apart at once: only its inner scene and its duration are queued, and the
    // transition object itself never enters the stack. The inner scene needs a reference of its
    // own because the transition gives up its reference when it is destroyed.
    if (auto* t = dynamic_cast<TransitionSlideInR*>(scene)) {
        Scene* in = t->getInScene();
        if (!in) return;
        in->retain();
        pending_.push_back({Change::PushSlide, in, t->getDuration()});
        return;
    }
    scene->retain();
    pending_.push_back({Change::Push, scene, 0.0f});
}

void Director::popScene() {
    pending_.push_back({Change::Pop, nullptr, 0.0f});
}

void Director::end() {
    pending_.push_back({Change::End, nullptr, 0.0f});
}

// No reference is taken here: stack_ owns the scene, so a scene must be on the stack for as long
// as it is the running one.
void Director::setRunning(Scene* scene) {
    running_ = scene;
    EventDispatcher::getInstance()->setRoot(scene);
    Node::markSceneChanged();
}

// Completes the slide, whether its time is up or another scene change cuts it short. The outgoing
// scene gets onExit but no cleanup, because it stays on the stack below the new one and is entered
// again when that is popped.
void Director::finishTransition() {
    if (!transition_) return;
    // The transition is copied and cleared first, so whatever onExit calls already finds no slide
    // in progress.
    Transition t = *transition_;
    transition_.reset();
    t.incoming->setPosition(0, 0);
    if (t.outgoing && t.outgoing->isRunning()) t.outgoing->onExit();
    setRunning(t.incoming);
}

// Scenes go from the top of the stack down. One covered by a finished push has had its onExit
// already, hence the isRunning test; during a slide two scenes can be running at once.
void Director::dropAllScenes() {
    while (!stack_.empty()) {
        Scene* old = stack_.back();
        stack_.pop_back();
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    running_ = nullptr;
    EventDispatcher::getInstance()->setRoot(nullptr);
}

void Director::applyPendingSceneChange() {
    while (!pending_.empty()) {
        // The entry is copied and removed before it is carried out: onEnter and onExit may queue
        // further changes, which can move the vector's storage. Those changes are then handled by
        // this same loop, in order.
        Pending p = pending_.front();
        pending_.erase(pending_.begin());
        // A change while sliding completes the slide first.
        if (transition_) finishTransition();
        switch (p.change) {
            case Change::Run: {
                dropAllScenes();
                stack_.push_back(p.scene);
                setRunning(p.scene);
                p.scene->onEnter();
                break;
            }
            case Change::Push:
            case Change::PushSlide: {
                Scene* outgoing = running_;
                stack_.push_back(p.scene);
                // The change is immediate when there is no scene to slide over or no time to do it
                // in. This also keeps the duration above zero for mainLoop, which divides by it.
                if (p.change == Change::Push || !outgoing || p.duration <= 0.0f) {
                    if (outgoing && outgoing->isRunning()) outgoing->onExit();
                    setRunning(p.scene);
                    p.scene->onEnter();
                } else {
                    transition_ = Transition{p.scene, outgoing, p.duration, 0.0};
                    // The incoming scene is placed just beyond the right edge before it is
                    // entered, so it never shows at its final place first. The outgoing scene
                    // stays entered until finishTransition, as both are drawn during the slide.
                    p.scene->setPosition(visible_.width, 0);
                    setRunning(p.scene);
                    p.scene->onEnter();
                }
                break;
            }
            case Change::Pop: {
                // Popping an empty stack does nothing; popping the last scene ends the loop.
                if (stack_.empty()) break;
                Scene* old = stack_.back();
                stack_.pop_back();
                if (old->isRunning()) old->onExit();
                old->cleanup();
                // The running scene and the event root are cleared before the release, which may
                // destroy the scene, so neither is left pointing at it.
                running_ = nullptr;
                EventDispatcher::getInstance()->setRoot(nullptr);
                old->release();
                if (stack_.empty()) {
                    ended_ = true;
                } else {
                    setRunning(stack_.back());
                    stack_.back()->onEnter();
                }
                break;
            }
            case Change::End: {
                dropAllScenes();
                ended_ = true;
                break;
            }
            case Change::None:
                break;
        }
        forceDraw_ = true;
    }
}

void Director::handleInput(const InputEvent& e) {
    EventDispatcher* d = EventDispatcher::getInstance();
    switch (e.kind) {
        case InputEvent::Kind::Quit:
            // A handler replaces the default action here and for the two background events below:
            // with onEnterBackground set, for example, the animation goes on unless the handler
            // stops it.
            if (onQuit) {
                onQuit();
            } else {
                end();
            }
            return;
        case InputEvent::Kind::EnterBackground:
            if (onEnterBackground) {
                onEnterBackground();
            } else {
                stopAnimation();
            }
            return;
        case InputEvent::Kind::EnterForeground:
            if (onEnterForeground) {
                onEnterForeground();
            } else {
                startAnimation();
            }
            return;
        case InputEvent::Kind::Resized:
            updateViewMapping();
            forceDraw_ = true;
            return;
        case InputEvent::Kind::FocusLost:
        case InputEvent::Kind::FocusGained:
            if (onFocusChanged) onFocusChanged(e.kind == InputEvent::Kind::FocusGained);
            return;
        default:
            // The player is there, even when the input is not taken.
            ++inputCount_;
            break;
    }
    // No input while stopped or while a scene slides in.
    if (!animating_ || transition_ || !running_) return;
    Point2 p = pixelsToDesign(e.x, e.y);
    switch (e.kind) {
        case InputEvent::Kind::TouchBegan:
            d->touchBegan(e.touchId, p);
            break;
        case InputEvent::Kind::TouchMoved:
            d->touchMoved(e.touchId, p);
            break;
        case InputEvent::Kind::TouchEnded:
            d->touchEnded(e.touchId, p);
            break;
        case InputEvent::Kind::TouchCancelled:
            d->touchCancelled(e.touchId, p);
            break;
        case InputEvent::Kind::Back:
            d->backPressed();
            break;
        case InputEvent::Kind::KeyDown: {
            KeyEvent key{e.key, e.mods, e.repeat};
            // Escape is the desktop's back key unless a screen wants it for itself.
            if (!d->keyPressed(key) && e.key == Key::Escape && !e.repeat) d->backPressed();
            break;
        }
        case InputEvent::Kind::MouseMoved:
            d->mouseMoved(p);
            break;
        case InputEvent::Kind::SecondaryClick:
            d->secondaryClick(p);
            break;
        default:
            break;
    }
}

// One turn of the loop: input, queued scene changes, timers, actions, the slide, then a draw if
// something changed. While stopped only input is handled, and queued scene changes wait; the
// autorelease pool is drained all the same.
void Director::mainLoop(double dt) {
    if (ended_) return;
    if (platform_) {
        std::vector<InputEvent> events;
        platform_->pollEvents(events);
        for (const InputEvent& e : events) handleInput(e);
    }
    if (!animating_ || ended_) {
        AutoreleasePool::getInstance().drain();
        return;
    }
    ++totalFrames_;
    // Changes asked for by input are applied before the updates, and those asked for by timers and
    // actions in the second call further down, so both show in this same frame.
    applyPendingSceneChange();
    Scheduler::getInstance()->update(dt);
    ActionManager::getInstance()->update(dt);
    if (transition_) {
        transition_->elapsed += dt;
        double t = std::min(1.0, transition_->elapsed / transition_->duration);
        // The incoming scene moves left at a steady speed: with a visible width of 720 and a
        // duration of 0.5 s, after 0.125 s t is 0.25 and x is 540.
        transition_->incoming->setPosition(static_cast<float>(visible_.width * (1.0 - t)), 0.0f);
        // The small tolerance absorbs rounding in the summed frame times, which could otherwise
        // fall a hair short of the duration and cost one more frame.
        if (transition_->elapsed + 1e-9 >= transition_->duration) finishTransition();
        Node::markSceneChanged();
    }
    applyPendingSceneChange();
    // The flag is read on its own line so that it is consumed even when forceDraw_ alone would
    // cause the draw; otherwise it would cause a needless draw on the next frame.
    bool changed = Node::consumeSceneChanged();
    if (changed || forceDraw_) drawScene();
    AutoreleasePool::getInstance().drain();
}

// Tells whether the next frame has work to do. A timer counts only once it is due; one still some
// time off does not keep frames running.
bool Director::needsFrames() const {
    if (!pending_.empty() || transition_ || forceDraw_) return true;
    if (ActionManager::getInstance()->hasActiveActions()) return true;
    double next = Scheduler::getInstance()->timeUntilNextTimer();
    return next == 0.0;
}

void Director::setFullRedraw(bool full) {
    fullRedraw_ = full;
    // While full redraw is on, drawFrame does not keep the record of what was drawn. The forced
    // frame after switching it off is whole and brings that record up to date.
    forceDraw_ = true;
}

namespace {

// Neighbours merge when one rectangle around both costs little more than the two; then the list is
// cut to a few rectangles, each costing a walk over the tree.
void mergeRects(std::vector<PixelRect>& damage) {
    constexpr int64_t kSlack = 64 * 64;
    constexpr size_t kMostRects = 12;
    // Each merge starts the search again, since the larger rectangle may now be close to one
    // already passed over. It ends because every merge shortens the list by one.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < damage.size() && !merged; ++i) {
            for (size_t j = i + 1; j < damage.size(); ++j) {
                const PixelRect u = damage[i].unite(damage[j]);
                // Two squares of 100 by 100 side by side with a gap of 40 have a union of 24000
                // pixels, within 20000 + 4096, and merge; with a gap of 100 the union is 30000 and
                // they stay apart.
                if (u.area() <= damage[i].area() + damage[j].area() + kSlack) {
                    damage[i] = u;
                    damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    // Still too many: the pair whose union adds the least area is joined, again and again. As bj
    // is always greater than bi, erasing bj leaves the joined rectangle in its place.
    while (damage.size() > kMostRects) {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < damage.size(); ++i) {
            for (size_t j = i + 1; j < damage.size(); ++j) {
                const int64_t growth =
                    damage[i].unite(damage[j]).area() - damage[i].area() - damage[j].area();
                if (growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        }
        damage[bi] = damage[bi].unite(damage[bj]);
        damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace

// Turns the raw damage into the rectangles to redraw, in place. True means they are worth drawing
// one by one, and an empty list gives true as well; false asks for a whole frame.
bool Director::mergeDamage(DamageList& list, int widthPx, int heightPx) const {
    const PixelRect screen{0, 0, widthPx, heightPx};
    std::vector<PixelRect>& damage = list.damage;
    size_t n = 0;
    for (const PixelRect& r : damage) {
        PixelRect c = r.intersect(screen);
        if (!c.empty()) damage[n++] = c;
    }
    damage.resize(n);
    mergeRects(damage);
    // A rectangle that cut through a stretched picture would draw that part of it differently
    // from the whole picture: it grows to hold every such picture it touches.
    for (bool grew = true; grew;) {
        grew = false;
        for (PixelRect& r : damage) {
            for (const PixelRect& u : list.uncut) {
                const PixelRect c = u.intersect(screen);
                if (!r.intersects(c)) continue;
                const PixelRect g = r.unite(c);
                if (g != r) {
                    r = g;
                    grew = true;
                }
            }
        }
        if (grew) mergeRects(damage);
    }
    int64_t total = 0;
    for (const PixelRect& r : damage) total += r.area();
    // Most of the window: one whole pass is cheaper than many clipped ones.
    return total * 10 < screen.area() * 7;
}

void Director::drawScene() {
    drawFrame(false);
}

void Director::drawWholeFrame() {
    drawFrame(true);
}

// Draws either the whole layout or only its damaged rectangles. With wholeOnly it is an extra
// frame that leaves forceDraw_, the damage record and the frame counters alone, so the next
// ordinary frame still finds everything it has to redraw.
void Director::drawFrame(bool wholeOnly) {
    const bool force = forceDraw_ && !wholeOnly;
    if (!wholeOnly) forceDraw_ = false;
    Renderer* r = getRenderer();
    if (!r || !running_) return;
    const bool kept = r->beginFrame(!fullRedraw_);
    // A layout narrower or shorter than the window is drawn in a viewport of its own, centred.
    const bool framed = !layoutFillsView();
    auto layoutViewport = [&] {
        if (framed) {
            r->setViewport(static_cast<int>(offsetX_), static_cast<int>(offsetY_),
                           static_cast<int>(visible_.width * unitsToPixels_ + 0.5f),
                           static_cast<int>(visible_.height * unitsToPixels_ + 0.5f));
        } else {
            r->resetViewport();
        }
        r->setView(unitsToPixels_, visible_.height);
    };
    layoutViewport();
    const int widthPx = static_cast<int>(visible_.width * unitsToPixels_ + 0.5f);
    const int heightPx = static_cast<int>(visible_.height * unitsToPixels_ + 0.5f);
    AffineTransform identity;
    // Partial drawing relies on the previous picture still being there, so a frame whose contents
    // were not kept has to be whole. A slide moves everything at each step and is drawn whole too.
    bool whole = wholeOnly || fullRedraw_ || force || !kept || transition_.has_value();
    damage_.clear();
    r->setExactPictures(!fullRedraw_);
    if (!fullRedraw_ && !wholeOnly) {
        // The record of what was drawn is kept up to date on whole frames too, so the next
        // frame knows what changed since.
        Node::takeUncovered(damage_.damage);
        const PixelMapping mapping{unitsToPixels_, visible_.height};
        running_->collectDamage(identity, 255, true, mapping, damage_);
        if (transition_ && transition_->outgoing) {
            transition_->outgoing->collectDamage(identity, 255, true, mapping, damage_);
        }
        if (!whole) {
            whole = !mergeDamage(damage_, widthPx, heightPx);
            if (!whole && damage_.damage.empty()) {
                // The frame is closed without being presented or counted: what the window shows is
                // still right.
                r->endFrame();
                return;  // nothing on the screen changed
            }
        }
    }
    if (whole) {
        r->clear(Color4B(0, 0, 0, 255));
        if (framed) {
            // The art around the layout changes only with the window: drawn on whole frames.
            r->resetViewport();
            drawBackdrop(r);
            layoutViewport();
        }
        if (transition_) {
            // The outgoing scene is drawn first, so the incoming one slides over it.
            if (transition_->outgoing) transition_->outgoing->visit(r, identity, 255);
            transition_->incoming->visit(r, identity, 255);
        } else {
            running_->visit(r, identity, 255);
        }
        if (!wholeOnly) lastDrawnPixels_ = static_cast<int64_t>(widthPx) * heightPx;
    } else {
        lastDrawnPixels_ = 0;
        for (const PixelRect& rect : damage_.damage) {
            // The clip confines the drawing to the rectangle, and black is laid down first because
            // a whole frame starts from black as well; the same tree drawn over it then gives the
            // same pixels.
            r->setClipRect(&rect);
            r->fillRect(rect, Color4B(0, 0, 0, 255));
            r->setCullRect(&rect);
            running_->visit(r, identity, 255);
            lastDrawnPixels_ += rect.area();
        }
        r->presentOnly(damage_.damage);
    }
    r->endFrame();
    if (platform_) platform_->present();
    // Pictures the screens want ready are decoded once the frame that asked is out.
    TextureCache::getInstance().startQueued();
    if (wholeOnly) return;
    lastFrameWhole_ = whole;
    ++drawnFrames_;
}

// Covers the whole window with the picture, then softens the layout's edges. It changes the view
// to plain pixels, so drawFrame sets the layout's viewport again afterwards.
void Director::drawBackdrop(Renderer* r) {
    if (backdrop_.empty()) return;
    if (!backdropPicture_) {
        // Held here, so that letting go of the pictures no screen holds keeps it.
        backdropPicture_ = TextureCache::getInstance().addImage(backdrop_);
        if (backdropPicture_) backdropPicture_->retain();
    }
    Texture* picture = backdropPicture_;
    int w = 0, h = 0;
    r->getOutputSize(w, h);
    if (!picture || w <= 0 || h <= 0 || picture->getPixelsWide() <= 0 ||
        picture->getPixelsHigh() <= 0) {
        return;
    }
    // In pixels, y up; the picture keeps its shape and is cropped where it overhangs.
    r->setView(1.0f, static_cast<float>(h));
    const float pw = static_cast<float>(picture->getPixelsWide());
    const float ph = static_cast<float>(picture->getPixelsHigh());
    // The larger ratio makes the picture cover the window. A picture of 720 by 1280 in a window of
    // 1600 by 900 is scaled by max(2.222, 0.703) = 2.222 to a height of about 2844, so about 972
    // pixels are cut off at the top and at the bottom.
    const float scale = std::max(static_cast<float>(w) / pw, static_cast<float>(h) / ph);
    const float left0 = (static_cast<float>(w) - pw * scale) * 0.5f;
    const float bottom0 = (static_cast<float>(h) - ph * scale) * 0.5f;
    const Point2 corners[4] = {Point2(left0, bottom0), Point2(left0 + pw * scale, bottom0),
                               Point2(left0 + pw * scale, bottom0 + ph * scale),
                               Point2(left0, bottom0 + ph * scale)};
    // The v coordinate runs down the picture while y runs up the window, so the bottom corners
    // take v = 1.
    const Point2 uvs[4] = {Point2(0, 1), Point2(1, 1), Point2(1, 0), Point2(0, 0)};
    r->drawQuad(picture, corners, uvs, backdropTint_);

    // The screens draw the same picture stretched over the layout, undimmed: beside each edge
    // the backdrop shows on (left and right of a landscape window's layout, above and below a
    // tall one's), that art continues outwards as in a mirror and fades into the dimmed
    // backdrop over a sixth of the layout's width, so the layout does not end in a hard line.
    const float layoutW = visible_.width * unitsToPixels_,
                layoutH = visible_.height * unitsToPixels_;
    const float left = offsetX_, right = offsetX_ + layoutW;
    // offsetY_ is measured from the top of the window; here it is turned into a height above the
    // bottom.
    const float low = static_cast<float>(h) - offsetY_ - layoutH, high = low + layoutH;
    const float band = layoutW / 6;
    // A point outside the layout, its picture point mirrored into the layout's art.
    auto at = [&](float x, float y, uint8_t alpha) {
        // With the layout 506.25 pixels wide and its left edge at 546.875, the band is 84.375
        // wide. Its far side at 462.5 mirrors to 631.25, which is u = 1/6: the art just inside the
        // edge, reversed.
        float mx = x < left ? 2 * left - x : (x > right ? 2 * right - x : x);
        float my = y < low ? 2 * low - y : (y > high ? 2 * high - y : y);
        Vertex2 v;
        v.pos = Point2(x, y);
        v.uv = Point2((mx - left) / layoutW, 1.0f - (my - low) / layoutH);
        v.color = Color4B(255, 255, 255, alpha);
        return v;
    };
    // A band from its edge at the layout (full) to its far side (faded out).
    auto fade = [&](const Vertex2& e0, const Vertex2& e1, const Vertex2& f1, const Vertex2& f0) {
        const Vertex2 quad[6] = {e0, e1, f1, e0, f1, f0};
        r->drawTriangles(picture, quad, 6, nullptr, 0);
    };
    // A margin under one pixel gets no band; it comes from rounding or cannot be seen.
    if (offsetX_ >= 1.0f) {
        fade(at(left, low, 255), at(left, high, 255), at(left - band, high, 0),
             at(left - band, low, 0));
        fade(at(right, low, 255), at(right, high, 255), at(right + band, high, 0),
             at(right + band, low, 0));
    }
    if (offsetY_ >= 1.0f) {
        fade(at(left, low, 255), at(right, low, 255), at(right, low - band, 0),
             at(left, low - band, 0));
        fade(at(left, high, 255), at(right, high, 255), at(right, high + band, 0),
             at(left, high + band, 0));
    }
}

// Returns the director to its starting state for another run, keeping the platform. Queued scenes
// are released here because they never reached the stack; the transition holds no references of
// its own, as both its scenes are on the stack.
void Director::reset() {
    for (Pending& p : pending_) {
        if (p.scene) p.scene->release();
    }
    pending_.clear();
    transition_.reset();
    dropAllScenes();
    AutoreleasePool::getInstance().drain();
    ActionManager::getInstance()->removeAll();
    Scheduler::getInstance()->unscheduleAll();
    EventDispatcher::getInstance()->removeAll();
    // A second drain, for objects that went into the pool while actions, timers and listeners were
    // being removed.
    AutoreleasePool::getInstance().drain();
    safeRelease(view_);
    // Nothing read for one run of the engine outlives it.
    ParticleSystem::purgeCache();
    onEnterBackground = nullptr;
    onFocusChanged = nullptr;
    onEnterForeground = nullptr;
    onQuit = nullptr;
    ended_ = false;
    animating_ = true;
    restarted_ = false;
    forceDraw_ = true;
    fullRedraw_ = false;
    interval_ = 1.0f / 60.0f;
    design_ = Extent2(720, 1280);
    visibleHeightRule_ = nullptr;
    backdrop_.clear();
    safeRelease(backdropPicture_);
    backdropTint_ = Color4B(255, 255, 255, 255);
    mappingFixed_ = false;
    // A new run measures its layout afresh.
    layoutMeasured_ = false;
    // This comes after the design size and the height rule are back at their defaults, because the
    // mapping is worked out from them.
    updateViewMapping();
    drawnFrames_ = totalFrames_ = 0;
}

// Measured on first use and then kept; fitView drops the measurement when the visible size
// changes, so a resize that merely rescales the layout does not measure it again.
const ScreenLayout& Director::getLayout() {
    if (!layoutMeasured_) {
        layout_ = ScreenLayout::measure(visible_, design_);
        layoutMeasured_ = true;
        klogDebug("W=%f H=%f", layout_.widthScreen, layout_.heightScreen);
    }
    return layout_;
}

// View

ContextAttrs View::s_attrs;
static int g_defaultFrameW = 720;
static int g_defaultFrameH = 1280;

// Used by View::create when the platform has no view yet; it does not resize one that exists.
void View::setDefaultFrameSize(int widthPx, int heightPx) {
    g_defaultFrameW = widthPx;
    g_defaultFrameH = heightPx;
}

View* View::create(const std::string& title) {
    Platform* p = Director::getInstance()->getPlatform();
    if (!p) return nullptr;
    // A view the platform already has is used again, and the title and default size are then not
    // passed to it. Null comes back when there is no platform or the view cannot be made.
    if (!p->hasView() && !p->createView(title, g_defaultFrameW, g_defaultFrameH)) return nullptr;
    View* v = new View();
    v->title_ = title;
    // The caller gets an autoreleased object and must retain it, as setView does, for it to
    // outlast the next drain at the end of mainLoop.
    v->autorelease();
    return v;
}

int View::getFrameWidth() const {
    int w = 0, h = 0;
    if (Platform* p = Director::getInstance()->getPlatform()) p->getViewSize(w, h);
    return w;
}

int View::getFrameHeight() const {
    int w = 0, h = 0;
    if (Platform* p = Director::getInstance()->getPlatform()) p->getViewSize(w, h);
    return h;
}

// TransitionSlideInR

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    auto* t = new TransitionSlideInR();
    if (!t->init()) {
        delete t;
        return nullptr;
    }
    t->duration_ = duration;
    t->inScene_ = scene;
    // The transition keeps its scene alive until its own destruction. A null scene is accepted
    // here, and pushScene then ignores the transition.
    if (scene) scene->retain();
    t->autorelease();
    return t;
}

TransitionSlideInR::~TransitionSlideInR() {
    safeRelease(inScene_);
}

}  // namespace kovrat
