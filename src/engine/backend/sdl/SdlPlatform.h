// The desktop (and phone) back end: an SDL2 window with an accelerated or software renderer, mouse
// and finger input as touches, and sound (WAV files, mixed here) opened on the first play request.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/Platform.h"
#include "engine/backend/sdl/SoundMixer.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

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

    // F11, or Return with Alt held (repeats included): the desktop's keys for fullscreen and back.
    static bool isFullscreenKey(const SDL_Event& event);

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
    // The keyboard's focus lost or back; false when it already was.
    bool setFocus(bool focused, InputEvent& out);

    float pointScaleX_ = 1.0f, pointScaleY_ = 1.0f;
    float outputW_ = 0.0f, outputH_ = 0.0f;
    bool mouseDown_ = false;
    bool background_ = false;
    bool focused_ = true;  // as a window is made; SDL tells when it is not
    bool quitSent_ = false;
};

// Sound through SDL's own audio device: WAV files (effects and music alike) decoded whole into
// the device's format on first use and mixed on SDL's audio thread, sixteen effects at a time.
// Nothing is opened until the first play request; with no sound device it logs one line and
// stays silent.
class SdlAudio : public AudioDevice {
public:
    static constexpr int kVoices = 16;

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
    bool isUnavailable() const override { return state_ == State::Failed; }

private:
    bool open();
    // The file's samples in the device's format; null (with `why`) when it cannot be read.
    std::unique_ptr<SoundSamples> load(const std::string& fullPath, std::string& why) const;
    const SoundSamples* effectFor(const std::string& fullPath);
    static void fill(void* self, Uint8* stream, int len);

    enum class State { Closed, Open, Failed };
    State state_ = State::Closed;
    Uint32 device_ = 0;
    int freq_ = 0;
    int channels_ = 0;
    std::unique_ptr<SoundMixer> mixer_;
    // null: could not be loaded (logged once)
    std::unordered_map<std::string, std::unique_ptr<SoundSamples>> effects_;
    std::unique_ptr<SoundSamples> music_;
    std::string musicPath_;
};

class SdlPlatform : public Platform {
public:
    // The largest side of a window where no display tells its size.
    static constexpr int kMaxWindowSide = 4096;

    enum class RendererKind { Auto, Software, Accelerated };
    struct Options {
        // Window size in pixels; 0 takes the size given to createView, scaled down (keeping its
        // aspect ratio) to fit the usable display bounds. Either is scaled down to fit the
        // display (or kMaxWindowSide on each side).
        int widthPx = 0;
        int heightPx = 0;
        // Auto: accelerated on a GPU, else software (also where the only OpenGL draws on the
        // CPU, which SDL's software renderer outdoes).
        RendererKind renderer = RendererKind::Auto;
        bool vsync = true;
        // Where the window opens, in screen coordinates; without a position it is centred. A
        // position from which the window would not be seen on any display is not used.
        bool hasPosition = false;
        int x = 0, y = 0;
        bool fullscreen = false;  // the desktop's fullscreen: the display's size, no mode change
        // The window's picture for the title bar and the task switcher; none when empty.
        std::string iconPath;
        // X11's WM_CLASS (instance and class) and Wayland's app id, matching the desktop file.
        std::string windowClass = "kovrat";
        // Whether the program takes typed text. Without it the window's input method gets an
        // empty compose table: the X library (and libxkbcommon) would otherwise read the locale's
        // table, thousands of lines and about a third of SDL's video set-up (some 10 ms), which
        // serves only dead keys and the compose key in typed text. The player's own
        // XCOMPOSEFILE is back in the environment once the set-up is done.
        bool typedText = true;
    };
    // The window's place and size when it is not fullscreen, in screen coordinates, and whether
    // it is fullscreen now: what a next run opens with. The place and size are those of the
    // client area (what the game draws in, without the window manager's frame), as SDL reports
    // them once the window manager has placed the window, and as createView takes them back.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        bool fullscreen = false;
    };
    // A rectangle of the screen, in screen coordinates.
    struct ScreenRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // What the window manager's frame adds around the client area on each side.
    struct Frame {
        int top = 0, left = 0, bottom = 0, right = 0;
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

    // Asks the window, from any thread, to come to the front (shown again when minimised), as a
    // second start of the program wants. Nothing happens before a window was made.
    static void requestRaise();

    // Toggles the desktop's fullscreen; the view's new size arrives as a Resized event.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const;
    Placement placement() const;
    // The smallest size, in screen coordinates, the window can be made.
    void setMinimumWindowSize(int width, int height);
    // Whether the rectangle shows at least a grip's worth on one of the displays.
    static bool isOnSomeDisplay(int x, int y, int width, int height);
    // The index of the display (of their usable areas) that shows at least a grip's worth of the
    // rectangle, the one that shows most of it; -1 when none does.
    static int displayShowing(const ScreenRect& rect, const std::vector<ScreenRect>& displays);
    // Where a client area of the wanted size (and place, with hasPosition) opens so that it and
    // its frame lie wholly on one display's usable area: on the display that shows most of a
    // wanted place, moved inside it; without a place, or with one no display shows, centred on
    // the first display. A size larger than that area shrinks to fit, keeping its shape. No
    // displays: the wanted placement as it is.
    static Placement placeOnDisplays(const Placement& wanted, bool hasPosition, const Frame& frame,
                                     const std::vector<ScreenRect>& displays);
    // The usable areas of the displays (their whole areas where SDL knows no usable one).
    static std::vector<ScreenRect> usableDisplays();

    // Whether the software renderer was chosen (asked for, or no accelerated one was available).
    bool isSoftware() const { return software_; }
    SDL_Window* window() const { return window_; }

private:
    void updateGeometry();
    void handle(const SDL_Event& event, std::vector<InputEvent>& out);
    void destroyView();
    void rememberWindowedPlacement();
    // Once the window manager has framed the shown window: the window moved and, without a size
    // asked for, shrunk so that it and its frame lie on one display.
    void fitShownWindow(const Placement& wanted, bool hasPosition);

    Options options_;
    bool videoInitialised_ = false;
    bool software_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    SdlInputTranslator input_;
    std::vector<SDL_Event> waited_;  // taken off the queue by waitEvents, handed out next poll
    SdlAudio audio_;
    Placement windowed_;  // the size and place before the window went fullscreen
    unsigned long long clockStart_ = 0;
    double clockPeriod_ = 0.0;
};

}  // namespace kovrat
