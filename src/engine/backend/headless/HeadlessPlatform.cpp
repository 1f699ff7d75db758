// The headless back end. Drawing goes through SDL's queued render commands, so every read of the
// surface flushes them first.
#include "engine/backend/headless/HeadlessPlatform.h"

#include <SDL.h>

#include <cstring>

#include "engine/backend/Renderer.h"
#include "engine/base/Log.h"

namespace kovrat {

// Replaces window, input and sound with plain memory: audio requests go into lists, events sit in
// a queue until polled, and frames are drawn into a surface that can be read back. createView
// builds the surface, the SDL renderer and the Renderer in that order, and destroyView takes them
// down in reverse. Without a view the size reads as zero and a screenshot fails, while events,
// waits and the frame count still work.
bool HeadlessAudio::playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                               float gain) {
    if (fullPath.empty() || unavailable_) return false;
    effects_.push_back(EffectRequest{fullPath, loop, pitch, pan, gain});
    return true;
}

bool HeadlessAudio::playMusic(const std::string& fullPath, bool loop) {
    if (fullPath.empty()) return false;
    music_.push_back(fullPath);
    currentMusic_ = fullPath;
    musicLoop_ = loop;
    musicPlaying_ = true;
    return true;
}

void HeadlessAudio::pauseMusic() {
    musicPlaying_ = false;
}

void HeadlessAudio::resumeMusic() {
    // With no music started yet there is nothing to resume, so this stays false; clearRecord keeps
    // currentMusic_, so a resume after it still works.
    musicPlaying_ = !currentMusic_.empty();
}

std::vector<std::string> HeadlessAudio::playedEffects() const {
    std::vector<std::string> paths;
    paths.reserve(effects_.size());
    for (const EffectRequest& e : effects_) paths.push_back(e.fullPath);
    return paths;
}

void HeadlessAudio::clearRecord() {
    effects_.clear();
    music_.clear();
}

HeadlessPlatform::HeadlessPlatform() = default;

HeadlessPlatform::~HeadlessPlatform() {
    destroyView();
}

void HeadlessPlatform::destroyView() {
    renderer_.reset();  // first: it forgets the textures made for the SDL renderer
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    // Freed after the SDL renderer, which draws straight into this surface.
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

bool HeadlessPlatform::createView(const std::string& title, int widthPx, int heightPx) {
    if (surface_ && surface_->w == widthPx && surface_->h == heightPx) return true;
    destroyView();
    if (widthPx <= 0 || heightPx <= 0) {
        klog("Headless: cannot make a %dx%d view", widthPx, heightPx);
        return false;
    }
    // RGBA32 means the bytes lie as R, G, B, A on either endianness; pixelAt and saveScreenshot
    // rely on that.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        klog("Headless: cannot make a %dx%d view: %s", widthPx, heightPx, SDL_GetError());
        // The surface may exist without its renderer here; left in place, it would make the next
        // call of the same size return true at the top.
        destroyView();
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdlRenderer_);
    renderer_->setSoftwareOutput(nullptr, surface_);
    renderer_->setView(1.0f, static_cast<float>(heightPx));
    return true;
}

void HeadlessPlatform::getViewSize(int& widthPx, int& heightPx) const {
    widthPx = surface_ ? surface_->w : 0;
    heightPx = surface_ ? surface_->h : 0;
}

void HeadlessPlatform::pollEvents(std::vector<InputEvent>& out) {
    // Appended, so events already in the caller's list stay ahead of these.
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

void HeadlessPlatform::waitEvents(double timeoutSeconds) {
    ++waitCalls_;
    lastWaitTimeout_ = timeoutSeconds;
    waitedTotal_ += timeoutSeconds > 0 ? timeoutSeconds : 0;
    // Sleeping on a virtual clock: the time passes at once.
    if (waitAdvancesClock_ && timeoutSeconds > 0 && queue_.empty()) clock_ += timeoutSeconds;
}

void HeadlessPlatform::present() {
    if (renderer_) renderer_->present();
    ++presentedFrames_;
}

void HeadlessPlatform::pushTouch(InputEvent::Kind kind, float x, float y, int touchId) {
    InputEvent e;
    e.kind = kind;
    e.touchId = touchId;
    e.x = x;
    e.y = y;
    queue_.push_back(e);
}

void HeadlessPlatform::pushKey(Key key, int mods, bool repeat) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = key;
    e.mods = mods;
    e.repeat = repeat;
    queue_.push_back(e);
}

void HeadlessPlatform::flush() {
    if (sdlRenderer_) SDL_RenderFlush(sdlRenderer_);
}

Color4B HeadlessPlatform::pixelAt(int x, int y) {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
    flush();
    // Rows are pitch bytes apart, which may be more than width times 4.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool HeadlessPlatform::saveScreenshot(const std::string& path) {
    if (!surface_) return false;
    flush();
    const int w = surface_->w, h = surface_->h;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        // Copied row by row to drop any padding: at width 3, row 2 goes to byte 24 whatever the
        // pitch.
        std::memcpy(rgba.data() + static_cast<size_t>(y) * w * 4,
                    static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch,
                    static_cast<size_t>(w) * 4);
    }
    return saveImagePNG(path, rgba, w, h);
}

}  // namespace kovrat
