// The back end for tests, tools and benchmarks: an in-memory RGBA surface drawn by SDL's software
// renderer (the window's drawing code), a clock that moves only when told, scripted input and an
// audio device that writes down what it was asked to play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/Platform.h"
#include "engine/base/Color.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace kovrat {

class HeadlessAudio : public AudioDevice {
public:
    struct EffectRequest {
        std::string fullPath;
        bool loop;
        float pitch;
        float pan;
        float gain;
    };

    // Records the request; false only for an empty path.
    bool playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                    float gain) override;
    bool playMusic(const std::string& fullPath, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return musicPlaying_; }

    std::vector<std::string> playedEffects() const;
    const std::vector<EffectRequest>& effectRequests() const { return effects_; }
    // Every playMusic path in order; the current one is the last.
    const std::vector<std::string>& playedMusic() const { return music_; }
    const std::string& currentMusic() const { return currentMusic_; }
    bool isMusicLooping() const { return musicLoop_; }
    // Forgets the requests; the music keeps its state.
    void clearRecord();
    // As a machine without a sound device: every request fails, and the device says so.
    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
    bool isUnavailable() const override { return unavailable_; }

private:
    bool unavailable_ = false;
    std::vector<EffectRequest> effects_;
    std::vector<std::string> music_;
    std::string currentMusic_;
    bool musicLoop_ = false;
    bool musicPlaying_ = false;
};

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform();
    ~HeadlessPlatform() override;
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    // Makes the surface (again, when the size differs; pictures are uploaded again on their next
    // draw). The renderer's view starts as one unit per pixel.
    bool createView(const std::string& title, int widthPx, int heightPx) override;
    bool hasView() const override { return renderer_ != nullptr; }
    void getViewSize(int& widthPx, int& heightPx) const override;
    Renderer* getRenderer() override { return renderer_.get(); }

    void pollEvents(std::vector<InputEvent>& out) override;
    double now() const override { return clock_; }
    // Returns at once; the count and the last timeout show whether the caller meant to idle.
    void waitEvents(double timeoutSeconds) override;
    void present() override;
    AudioDevice* getAudio() override { return &audio_; }

    void advanceClock(double seconds) { clock_ += seconds; }
    void pushEvent(const InputEvent& event) { queue_.push_back(event); }
    // A touch at window pixel (x, y).
    void pushTouch(InputEvent::Kind kind, float x, float y, int touchId = 0);
    // A key goes down (KEYMOD_* bits held with it).
    void pushKey(Key key, int mods = KEYMOD_NONE, bool repeat = false);

    int presentedFrames() const { return presentedFrames_; }
    int waitCalls() const { return waitCalls_; }
    // Seconds the caller asked to sleep, in all.
    double waitedTotal() const { return waitedTotal_; }
    // Lets a frame loop run on the virtual clock: a wait moves the clock by its timeout.
    void setWaitAdvancesClock(bool advance) { waitAdvancesClock_ = advance; }
    double lastWaitTimeout() const { return lastWaitTimeout_; }
    HeadlessAudio& audio() { return audio_; }

    // What was drawn so far; pixels outside the surface read as transparent black.
    Color4B pixelAt(int x, int y);
    bool saveScreenshot(const std::string& path);
    SDL_Surface* surface() const { return surface_; }

private:
    void destroyView();
    void flush();

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::vector<InputEvent> queue_;
    HeadlessAudio audio_;
    double clock_ = 0.0;
    int presentedFrames_ = 0;
    int waitCalls_ = 0;
    double lastWaitTimeout_ = 0.0;
    double waitedTotal_ = 0.0;
    bool waitAdvancesClock_ = false;
};

}  // namespace kovrat
