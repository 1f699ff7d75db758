// The desktop (and phone) back end: an SDL2 window with an accelerated or software renderer, mouse
// and finger input as touches, and SDL2_mixer sound opened on the first play request.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/Platform.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace kovrat {

// Turns SDL events into the engine's input. Kept apart from the window so it can be fed made-up
// events.
class SdlInputTranslator {
public:
    // How window points (mouse coordinates) and normalised finger coordinates become output
    // pixels; they differ on high-DPI screens.
    void setGeometry(int windowW, int windowH, int outputW, int outputH);

    // Appends what the event means to the game: usually one input, none when it means nothing
    // (or repeats what was already said), two when going to the background cancels a drag.
    // Returns how many were appended.
    int translate(const SDL_Event& event, std::vector<InputEvent>& out);

    // An SDL key code (layout-aware) as the engine's key; Key::None for keys the game has no use
    // for. SDL's modifier bits as the engine's.
    static Key keyFor(int sdlKeycode);
    static int modsFor(int sdlMod);

private:
    bool translateOne(const SDL_Event& event, InputEvent& out);
    // The first request to quit; false for any that follows.
    bool quit(InputEvent& out);
    // A move to the background or back; false when already there.
    bool setBackground(bool background, InputEvent& out);

    float pointScaleX_ = 1.0f, pointScaleY_ = 1.0f;
    float outputW_ = 0.0f, outputH_ = 0.0f;
    bool mouseDown_ = false;
    bool background_ = false;
    bool quitSent_ = false;
};

// Sound through SDL2_mixer. Nothing is opened until the first play request; with no sound device
// it logs one line and stays silent.
class SdlAudio : public AudioDevice {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Only pitch 1 is played; other pitches play at 1. Pan -1 (left) .. 1 (right), gain 0..1.
    bool playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                    float gain) override;
    bool playMusic(const std::string& fullPath, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;

private:
    bool open();
    Mix_Chunk* chunkFor(const std::string& fullPath);

    enum class State { Closed, Open, Failed };
    State state_ = State::Closed;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: could not be loaded (logged)
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::string musicBytes_;  // the file music_ streams from, read whole
};

class SdlPlatform : public Platform {
public:
    enum class RendererKind { Auto, Software, Accelerated };
    struct Options {
        // Window size in pixels; 0 takes the size given to createView, scaled down (keeping its
        // aspect ratio) to fit the usable display bounds.
        int widthPx = 0;
        int heightPx = 0;
        // Auto: accelerated on a GPU, else software (also where the only OpenGL draws on the
        // CPU, which SDL's software renderer outdoes).
        RendererKind renderer = RendererKind::Auto;
        bool vsync = true;
    };
    // "auto", "software" or "accelerated"; false for anything else.
    static bool parseRendererKind(const std::string& name, RendererKind& out);
    // Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the CPU.
    static bool isSoftwareRasteriser(const std::string& glRenderer);
    // Whether the machine shows a GPU at all (on Linux, by its device nodes; elsewhere true).
    static bool hasGpuDevice();
    // GL_RENDERER of an SDL renderer that draws with OpenGL; empty for any other.
    static std::string glRendererName(SDL_Renderer* renderer);
    // The window size that fits wanted into the usable area, keeping the aspect ratio; never
    // larger than wanted.
    static void fitToBounds(int wantedW, int wantedH, int boundsW, int boundsH, int& outW,
                            int& outH);

    SdlPlatform();
    explicit SdlPlatform(const Options& options);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool createView(const std::string& title, int widthPx, int heightPx) override;
    bool hasView() const override { return renderer_ != nullptr; }
    // The renderer's output size in pixels (larger than the window's points on high-DPI screens).
    void getViewSize(int& widthPx, int& heightPx) const override;
    Renderer* getRenderer() override { return renderer_.get(); }

    void pollEvents(std::vector<InputEvent>& out) override;
    double now() const override;
    void waitEvents(double timeoutSeconds) override;
    void present() override;
    AudioDevice* getAudio() override { return &audio_; }

    // Whether the software renderer was chosen (asked for, or no accelerated one was available).
    bool isSoftware() const { return software_; }
    SDL_Window* window() const { return window_; }

private:
    void updateGeometry();
    void handle(const SDL_Event& event, std::vector<InputEvent>& out);
    void destroyView();

    Options options_;
    bool videoInitialised_ = false;
    bool software_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    SdlInputTranslator input_;
    std::vector<SDL_Event> waited_;  // taken off the queue by waitEvents, handed out next poll
    SdlAudio audio_;
    unsigned long long clockStart_ = 0;
    double clockPeriod_ = 0.0;
};

}  // namespace kovrat
