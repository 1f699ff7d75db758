// Runs the frames: the scene stack with its transitions, the design resolution, the frame interval
// and the start and stop of the frame loop. One frame: input → timers → actions → draw (only when
// something changed) → autorelease pool.
//
// Drawing is retained: the window keeps the last frame, and each frame redraws only the
// rectangles where something changed (a node's old and new place), each clipped, with only the
// nodes that touch it. A scene change, a slide-in or a resize draws the whole picture. The
// full-redraw mode draws every frame whole, as a baseline to compare with.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Extent2.h"
#include "engine/base/PixelRect.h"
#include "engine/scene/Node.h"
#include "engine/base/Point2.h"
#include "engine/runtime/ScreenLayout.h"

namespace kovrat {

class Node;
class Platform;
class Renderer;
class Scene;
class Texture;
class View;
struct InputEvent;

enum class ResolutionPolicy {
    // The design width spans the view's width; the visible height follows its aspect ratio.
    FIXED_WIDTH,
};

class Director {
public:
    static Director* getInstance();

    // The back end that gives the view, input, clock and sound; its audio device becomes the
    // one AudioOutput plays through (none for a null back end).
    void setPlatform(Platform* platform);
    Platform* getPlatform() const { return platform_; }
    Renderer* getRenderer() const;

    void setView(View* view);
    View* getView() const { return view_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // Chooses the visible height, in design units, that the screens are laid out for, given the
    // height that the fixed-width policy alone would give the view (its width spanning the
    // window). Without a rule that height is taken. Whatever is chosen is shown as large as the
    // window allows and centred in it; the rest of the window shows the backdrop.
    using VisibleHeightRule = std::function<float(float fittedHeight)>;
    void setVisibleHeightRule(VisibleHeightRule rule);
    // A picture drawn over the whole window, cropped to cover it and tinted, where the layout
    // does not reach; the empty name gives black.
    void setBackdrop(const std::string& pictureName, Color4B tint = Color4B(255, 255, 255, 255));
    Extent2 getDesignResolutionSize() const { return design_; }
    // The screens' measures of the visible area against the design resolution, taken when first
    // asked for after the visible size was set (one log line "W=… H=…" each time).
    const ScreenLayout& getLayout();
    // The visible area in design units, origin (0, 0).
    Extent2 getVisibleSize() const { return visible_; }
    Point2 getVisibleOrigin() const { return Point2(); }
    // The window's size in design units (the visible area under the fixed-width policy).
    Extent2 getWinSize() const { return visible_; }
    // Window pixels per design unit.
    float getContentScale() const { return unitsToPixels_; }

    void setAnimationInterval(float seconds) { interval_ = seconds; }
    float getAnimationInterval() const { return interval_; }
    // While stopped, no frame runs: no input, timers, actions or drawing.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // True once after the loop was restarted: the time spent stopped must not count.
    bool takeRestarted() {
        bool r = restarted_;
        restarted_ = false;
        return r;
    }

    // Scene stack. Changes take effect when the current frame is drawn, never in the middle of a
    // handler, so a button may pop the scene it lives in.
    void runWithScene(Scene* scene);
    // A TransitionSlideInR (see its header) slides its scene in from the right.
    void pushScene(Scene* scene);
    void popScene();
    void end();
    bool isEnded() const { return ended_; }
    Scene* getRunningScene() const { return running_; }
    size_t getSceneCount() const { return stack_.size(); }
    bool isInTransition() const { return transition_.has_value(); }

    // One frame of dt seconds.
    void mainLoop(double dt);
    // Turns a back-end event into touches, the back key, background and foreground calls.
    void handleInput(const InputEvent& event);
    // How many touches, keys, back keys, pointer moves and clicks have come so far (whether any
    // listener took them or not): a screen that waits for the player to be away watches it.
    uint64_t getInputCount() const { return inputCount_; }
    // Hooks the application base class installs.
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;
    std::function<void()> onQuit;
    // The window lost (false) or got back (true) the keyboard's focus.
    std::function<void(bool focused)> onFocusChanged;

    // True while something (an action, a transition, a pending change) needs frames; otherwise
    // the loop may sleep until input or the next timer.
    bool needsFrames() const;
    uint64_t getDrawnFrames() const { return drawnFrames_; }
    // Every drawn frame whole, with nothing kept between frames (for comparison and diagnosis).
    void setFullRedraw(bool full);
    bool isFullRedraw() const { return fullRedraw_; }
    // Pixels drawn by the last drawn frame, and whether it was drawn whole.
    int64_t getLastDrawnPixels() const { return lastDrawnPixels_; }
    bool wasLastFrameWhole() const { return lastFrameWhole_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    void drawScene();
    // Draws the current picture whole over the kept frame, leaving the record of what was drawn
    // as it is: a test compares it with what the retained frame showed.
    void drawWholeFrame();

    // Converts a point in window pixels (origin top-left) to design units (origin bottom-left).
    Point2 pixelsToDesign(float x, float y) const;
    // The inverse: a point in design units to window pixels.
    void designToPixels(const Point2& designPoint, float& x, float& y) const;
    // Recomputes the mapping after the view changed size (the layout keeps its visible size; the
    // picture is fitted into the new window).
    void updateViewMapping();
    // Whether the layout covers the whole view (no backdrop shows).
    bool layoutFillsView() const { return offsetX_ == 0.0f && offsetY_ == 0.0f; }

    // Drops every scene, timer, action and listener: a clean engine for the next test or run.
    void reset();

private:
    Director() = default;
    // The layout's place and scale in the view (the part of updateViewMapping that measures).
    void fitView();
    void applyPendingSceneChange();
    // Exits, cleans up and releases every scene of the stack.
    void dropAllScenes();
    void setRunning(Scene* scene);
    void finishTransition();
    void drawBackdrop(Renderer* renderer);

    Platform* platform_ = nullptr;
    View* view_ = nullptr;
    Extent2 design_{720, 1280};
    Extent2 visible_{720, 1280};
    ScreenLayout layout_;
    bool layoutMeasured_ = false;
    float unitsToPixels_ = 1.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    bool mappingFixed_ = false;
    VisibleHeightRule visibleHeightRule_;
    std::string backdrop_;
    Texture* backdropPicture_ = nullptr;  // retained once drawn
    Color4B backdropTint_{255, 255, 255, 255};
    float interval_ = 1.0f / 60.0f;
    bool animating_ = true;
    bool restarted_ = false;
    bool ended_ = false;

    std::vector<Scene*> stack_;  // retained
    Scene* running_ = nullptr;

    enum class Change { None, Run, Push, PushSlide, Pop, End };
    struct Pending {
        Change change;
        Scene* scene;  // retained
        float duration;
    };
    std::vector<Pending> pending_;

    struct Transition {
        Scene* incoming;
        Scene* outgoing;
        float duration;
        double elapsed;
    };
    std::optional<Transition> transition_;

    // The damaged rectangles of this frame, merged; false when the frame is better drawn whole.
    bool mergeDamage(DamageList& list, int widthPx, int heightPx) const;
    // wholeOnly: draw everything, without looking at or updating the record of what changed.
    void drawFrame(bool wholeOnly);

    bool forceDraw_ = true;
    bool fullRedraw_ = false;
    int64_t lastDrawnPixels_ = 0;
    bool lastFrameWhole_ = false;
    DamageList damage_;  // reused from frame to frame
    uint64_t drawnFrames_ = 0;
    uint64_t totalFrames_ = 0;
    uint64_t inputCount_ = 0;

    friend class TransitionSlideInR;
};

}  // namespace kovrat
