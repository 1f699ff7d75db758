// The SDL2 window back end and its sound.
#include "engine/backend/sdl/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/backend/Renderer.h"
#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"

namespace kovrat {

// ---- input ----

Key SdlInputTranslator::keyFor(int sym) {
    if ((sym >= 'a' && sym <= 'z') || (sym >= '0' && sym <= '9')) return static_cast<Key>(sym);
    switch (sym) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_SLASH:
            return Key::Slash;
        case SDLK_QUESTION:
            return Key::Question;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        default:
            break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sym - SDLK_F1));
    return Key::None;
}

int SdlInputTranslator::modsFor(int sdlMod) {
    int mods = KEYMOD_NONE;
    if (sdlMod & KMOD_SHIFT) mods |= KEYMOD_SHIFT;
    if (sdlMod & KMOD_CTRL) mods |= KEYMOD_CTRL;
    if (sdlMod & KMOD_ALT) mods |= KEYMOD_ALT;
    if (sdlMod & KMOD_GUI) mods |= KEYMOD_GUI;
    return mods;
}

void SdlInputTranslator::setGeometry(int windowW, int windowH, int outputW, int outputH) {
    pointScaleX_ = windowW > 0 ? static_cast<float>(outputW) / static_cast<float>(windowW) : 1.0f;
    pointScaleY_ = windowH > 0 ? static_cast<float>(outputH) / static_cast<float>(windowH) : 1.0f;
    outputW_ = static_cast<float>(outputW);
    outputH_ = static_cast<float>(outputH);
}

int SdlInputTranslator::translate(const SDL_Event& event, std::vector<InputEvent>& out) {
    const bool wasDragging = mouseDown_;
    InputEvent input;
    if (!translateOne(event, input)) return 0;
    if (input.kind == InputEvent::Kind::EnterBackground && wasDragging) {
        // The release may never reach a hidden window; the game must not keep a drag going.
        mouseDown_ = false;
        InputEvent cancel;
        cancel.kind = InputEvent::Kind::TouchCancelled;
        out.push_back(cancel);
        out.push_back(input);
        return 2;
    }
    out.push_back(input);
    return 1;
}

bool SdlInputTranslator::isFullscreenKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_F11) return true;
    return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT) != 0;
}

bool SdlInputTranslator::translateOne(const SDL_Event& event, InputEvent& out) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches already arrive as finger events; SDL's mouse copies of them would double.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            if (event.button.button == SDL_BUTTON_RIGHT && event.type == SDL_MOUSEBUTTONDOWN &&
                !mouseDown_) {
                out.kind = InputEvent::Kind::SecondaryClick;
                out.x = static_cast<float>(event.button.x) * pointScaleX_;
                out.y = static_cast<float>(event.button.y) * pointScaleY_;
                return true;
            }
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            if ((event.type == SDL_MOUSEBUTTONDOWN) == mouseDown_) return false;
            mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
            out.kind = mouseDown_ ? InputEvent::Kind::TouchBegan : InputEvent::Kind::TouchEnded;
            out.x = static_cast<float>(event.button.x) * pointScaleX_;
            out.y = static_cast<float>(event.button.y) * pointScaleY_;
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            // Without a button held the pointer only hovers.
            out.kind = mouseDown_ ? InputEvent::Kind::TouchMoved : InputEvent::Kind::MouseMoved;
            out.x = static_cast<float>(event.motion.x) * pointScaleX_;
            out.y = static_cast<float>(event.motion.y) * pointScaleY_;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // And the finger copies SDL may make of the mouse.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            out.kind = event.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchBegan
                       : event.type == SDL_FINGERUP ? InputEvent::Kind::TouchEnded
                                                    : InputEvent::Kind::TouchMoved;
            out.touchId = static_cast<int>(event.tfinger.fingerId);
            out.x = event.tfinger.x * outputW_;
            out.y = event.tfinger.y * outputH_;
            return true;
        case SDL_QUIT:
            return quit(out);
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            return setBackground(event.type == SDL_APP_WILLENTERBACKGROUND, out);
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                if (event.key.repeat) return false;
                out.kind = InputEvent::Kind::Back;
                return true;
            }
            out.key = keyFor(event.key.keysym.sym);
            if (out.key == Key::None) return false;
            out.kind = InputEvent::Kind::KeyDown;
            out.mods = modsFor(event.key.keysym.mod);
            out.repeat = event.key.repeat != 0;
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return quit(out);
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    return setBackground(true, out);
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    return setBackground(false, out);
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.kind = InputEvent::Kind::Resized;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    return setFocus(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED, out);
                default:
                    return false;
            }
        default:
            return false;
    }
}

bool SdlInputTranslator::quit(InputEvent& out) {
    // The last window closing also posts SDL_QUIT; only one Quit goes out.
    if (quitSent_) return false;
    quitSent_ = true;
    out.kind = InputEvent::Kind::Quit;
    return true;
}

bool SdlInputTranslator::setBackground(bool background, InputEvent& out) {
    // Phones tell it with application events, desktops with window events; either may repeat it.
    if (background == background_) return false;
    background_ = background;
    out.kind = background ? InputEvent::Kind::EnterBackground : InputEvent::Kind::EnterForeground;
    return true;
}

bool SdlInputTranslator::setFocus(bool focused, InputEvent& out) {
    if (focused == focused_) return false;
    focused_ = focused;
    out.kind = focused ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost;
    return true;
}

// ---- audio ----

namespace {
// ALSA writes every failed attempt to open a device straight to stderr (dozens of lines on a
// machine without a sound card). Its messages become debug lines instead, written only with
// --verbose: the one warning of ours that says there is no sound device is enough. SDL loads
// ALSA itself at run time, so the handler is installed through the same shared library, and
// nothing happens without it.
extern "C" void quietAlsaError(const char* file, int line, const char* function, int err,
                               const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    klogDebug("ALSA: %s: %s", function ? function : "?", text);
}

void silenceAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
#ifndef __EMSCRIPTEN__  // a browser has no ALSA, and the page loads no libraries
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(quietAlsaError);
    // Kept loaded: the handler must stay in place for as long as SDL uses the library.
#endif
}
}  // namespace

SdlAudio::~SdlAudio() {
    if (state_ != State::Open) return;
    // Closing waits for the callback to finish; only then do the samples go.
    SDL_CloseAudioDevice(device_);
    mixer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::fill(void* self, Uint8* stream, int len) {
    static_cast<SdlAudio*>(self)->mixer_->mix(stream, len);
}

bool SdlAudio::open() {
    if (state_ == State::Open) return true;
    if (state_ == State::Failed) return false;
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        klogWarning("Audio: no sound device: %s", SDL_GetError());
        state_ = State::Failed;
        return false;
    }
    // CD rate, 16-bit stereo, 1024 frames a buffer; the device may take another rate or channel
    // count, and the sounds are converted to what it took.
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &SdlAudio::fill;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        klogWarning("Audio: no sound device: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state_ = State::Failed;
        return false;
    }
    freq_ = got.freq;
    channels_ = got.channels;
    mixer_ = std::make_unique<SoundMixer>(channels_, kVoices);
    state_ = State::Open;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

namespace {

// A sound file read whole and handed to the decoder from memory: only a regular file of a sane
// size is read (a FIFO in its place would block the decoder's open for ever). Empty `why` on
// success; otherwise the reason.
std::string readSoundFile(const std::string& fullPath, std::string& bytes) {
    if (fullPath.empty()) return "no such file";
    const int error = FileUtils::readWholeFile(fullPath, bytes, FileUtils::kMaxResourceSize);
    if (error == 0) return {};
    return error == FileUtils::kNotRegularFile ? "not a regular file" : std::strerror(error);
}

// Holds the locked device for a scope: the callback mixes nothing meanwhile.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<SoundSamples> SdlAudio::load(const std::string& fullPath, std::string& why) const {
    std::string bytes;
    why = readSoundFile(fullPath, bytes);
    if (!why.empty()) return nullptr;
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec,
                        &data, &length)) {
        why = SDL_GetError();
        return nullptr;
    }
    auto out = std::make_unique<SoundSamples>();
    if (spec.format == AUDIO_S16SYS && spec.channels == channels_ && spec.freq == freq_) {
        out->bytes.assign(data, data + length);
        SDL_FreeWAV(data);
    } else {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                              static_cast<Uint8>(channels_), freq_) < 0) {
            why = SDL_GetError();
            SDL_FreeWAV(data);
            return nullptr;
        }
        // Whole frames of the file go in; the converter works in place, in a buffer it may
        // need several times larger.
        const int frame = static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
        cvt.len = frame > 0 ? static_cast<int>(length - length % static_cast<Uint32>(frame)) : 0;
        if (cvt.len == 0) {
            // Nothing to convert: a sound without samples, which plays nothing.
            SDL_FreeWAV(data);
            return out;
        }
        out->bytes.resize(static_cast<std::size_t>(cvt.len) *
                          static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(out->bytes.data(), data, static_cast<std::size_t>(cvt.len));
        SDL_FreeWAV(data);
        cvt.buf = out->bytes.data();
        if (SDL_ConvertAudio(&cvt) < 0) {
            why = SDL_GetError();
            return nullptr;
        }
        out->bytes.resize(static_cast<std::size_t>(cvt.len_cvt));
        out->bytes.shrink_to_fit();
    }
    // Whole output frames only.
    const std::size_t frame = 2 * static_cast<std::size_t>(channels_);
    out->bytes.resize(out->bytes.size() - out->bytes.size() % frame);
    return out;
}

const SoundSamples* SdlAudio::effectFor(const std::string& fullPath) {
    auto found = effects_.find(fullPath);
    if (found != effects_.end()) return found->second.get();
    std::string why;
    std::unique_ptr<SoundSamples> sound = load(fullPath, why);
    if (!sound) klogWarning("Audio: cannot load %s: %s", fullPath.c_str(), why.c_str());
    return effects_.emplace(fullPath, std::move(sound)).first->second.get();
}

bool SdlAudio::playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                          float gain) {
    if (!open()) return false;
    const SoundSamples* sound = effectFor(fullPath);
    if (!sound) return false;
    const float g = std::clamp(gain, 0.0f, 1.0f);
    const int volume = static_cast<int>(std::lround(g * SoundMixer::kMaxVolume));
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255.0f * (p > 0.0f ? 1.0f - p : 1.0f)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * (p < 0.0f ? 1.0f + p : 1.0f)));
    DeviceLock lock(device_);
    return mixer_->play(sound, loop, volume, left, right);
}

bool SdlAudio::playMusic(const std::string& fullPath, bool loop) {
    if (!open()) return false;
    if (!music_ || fullPath != musicPath_) {
        {
            DeviceLock lock(device_);
            mixer_->stopMusic();
        }
        std::string why;
        music_ = load(fullPath, why);
        musicPath_ = music_ ? fullPath : std::string();
        if (!music_) {
            klogWarning("Audio: cannot load %s: %s", fullPath.c_str(), why.c_str());
            return false;
        }
    }
    DeviceLock lock(device_);
    mixer_->playMusic(music_.get(), loop);
    return true;
}

void SdlAudio::pauseMusic() {
    if (state_ != State::Open) return;
    DeviceLock lock(device_);
    mixer_->setMusicPaused(true);
}

void SdlAudio::resumeMusic() {
    if (state_ != State::Open) return;
    DeviceLock lock(device_);
    mixer_->setMusicPaused(false);
}

bool SdlAudio::isMusicPlaying() const {
    if (state_ != State::Open) return false;
    DeviceLock lock(device_);
    return mixer_->isMusicPlaying();
}

// ---- platform ----

namespace {
// While it lives, XCOMPOSEFILE names an empty file (when asked to), so that the input method opened
// by SDL's video set-up reads no compose table; then the variable is as it was.
class ComposeTableAside {
public:
    explicit ComposeTableAside(bool aside) : aside_(aside) {
        if (!aside_) return;
        if (const char* own = std::getenv(kVariable)) {
            hadOwn_ = true;
            own_ = own;
        }
        setenv(kVariable, "/dev/null", 1);
    }
    ~ComposeTableAside() {
        if (!aside_) return;
        if (hadOwn_) {
            setenv(kVariable, own_.c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }
    ComposeTableAside(const ComposeTableAside&) = delete;
    ComposeTableAside& operator=(const ComposeTableAside&) = delete;

private:
    static constexpr const char* kVariable = "XCOMPOSEFILE";
    bool aside_;
    bool hadOwn_ = false;
    std::string own_;
};

}  // namespace

bool SdlPlatform::parseRendererKind(const std::string& name, RendererKind& out) {
    if (name == "auto") {
        out = RendererKind::Auto;
    } else if (name == "software") {
        out = RendererKind::Software;
    } else if (name == "accelerated") {
        out = RendererKind::Accelerated;
    } else {
        return false;
    }
    return true;
}

void SdlPlatform::fitToBounds(int wantedW, int wantedH, int boundsW, int boundsH, int& outW,
                              int& outH) {
    outW = wantedW;
    outH = wantedH;
    if (wantedW <= 0 || wantedH <= 0 || boundsW <= 0 || boundsH <= 0) return;
    const double scale = std::min(
        {1.0, static_cast<double>(boundsW) / wantedW, static_cast<double>(boundsH) / wantedH});
    outW = std::max(1, static_cast<int>(std::floor(wantedW * scale)));
    outH = std::max(1, static_cast<int>(std::floor(wantedH * scale)));
}

bool SdlPlatform::isSoftwareRasteriser(const std::string& glRenderer) {
    // Mesa's llvmpipe, softpipe and swrast, their "Software Rasterizer" name, Google's
    // SwiftShader, Microsoft's GDI Generic and Basic Render drivers, Apple's software renderer.
    static const char* const kSoftware[] = {"llvmpipe",     "softpipe",    "swrast",
                                            "software",     "swiftshader", "gdi generic",
                                            "basic render", "lavapipe"};
    std::string name = glRenderer;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : kSoftware) {
        if (name.find(word) != std::string::npos) return true;
    }
    return false;
}

bool SdlPlatform::hasGpuDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    // A GPU's driver makes device nodes: the kernel's DRM ones, NVIDIA's own, WSL's.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec) || std::filesystem::exists("/dev/dxg", ec);
#else
    return true;  // elsewhere the renderer string decides
#endif
}

std::string SdlPlatform::glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        SDL_strncmp(info.name, "opengl", 6) != 0) {
        return "";
    }
    // The renderer's context is current once SDL has made it.
    using GetString = const unsigned char*(SDLCALL*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

namespace {
// The SDL event type that asks the window to come to the front; 0 until the first window.
std::atomic<Uint32> raiseEvent{0};
}  // namespace

void SdlPlatform::requestRaise() {
    const Uint32 type = raiseEvent.load();
    if (type == 0) return;
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);  // safe from any thread; it also wakes a waiting loop
}

#ifndef __EMSCRIPTEN__  // a browser has no X server, and the page loads no libraries
namespace {
// Xlib's report of a failed request, as its error handlers receive it.
struct XErrorReport {
    int type;
    void* display;
    unsigned long resource;
    unsigned long serial;
    unsigned char errorCode, requestCode, minorCode;
};
using XErrorHandler = int (*)(void*, XErrorReport*);
XErrorHandler previousXErrorHandler = nullptr;
constexpr unsigned char kBadWindow = 3;

// A request about a window that is already gone (SDL 2.26 still sends its loop's wake-up to a
// window it has just destroyed, and a window manager may drop a frame first) is not worth ending
// the program over, which Xlib's own handler does: before the game has stored its place and its
// game. It is logged; any other error goes to the handler that was there.
int forgiveGoneWindows(void* display, XErrorReport* error) {
    if (error && error->errorCode == kBadWindow) {
        klogWarning("SDL: an X request (%d) about a window already gone, 0x%lx; ignored",
                    error->requestCode, error->resource);
        return 0;
    }
    return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

// Installed before SDL's X11 driver starts: SDL puts its own handler in front of it and, as its
// driver ends, gives back the one it found, so this one stays in place while SDL closes its
// connections (where such an error is reported). The library is the one SDL loads as well; where
// there is none (no X11) nothing happens.
void forgiveGoneWindowsOnX11() {
    static bool installed = false;
    const char* display = std::getenv("DISPLAY");
    if (installed || !display || !*display) return;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
    if (!set) return;
    installed = true;
    previousXErrorHandler = set(forgiveGoneWindows);
}
}  // namespace
#endif

SdlPlatform::SdlPlatform() : SdlPlatform(Options()) {}

SdlPlatform::SdlPlatform(const Options& options) : options_(options) {
    clockStart_ = SDL_GetPerformanceCounter();
    clockPeriod_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

SdlPlatform::~SdlPlatform() {
    destroyView();
}

void SdlPlatform::destroyView() {
    renderer_.reset();  // first: it forgets the textures made for the SDL renderer
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoInitialised_ = false;
}

bool SdlPlatform::createView(const std::string& title, int widthPx, int heightPx) {
    destroyView();
    if (!options_.windowClass.empty()) {
        // Read by SDL's X11 and Wayland drivers when they start; a player's own setting wins.
        setenv("SDL_VIDEO_X11_WMCLASS", options_.windowClass.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.windowClass.c_str(), 0);
    }
#ifndef __EMSCRIPTEN__
    forgiveGoneWindowsOnX11();
#endif
    int initialised;
    {
        ComposeTableAside aside(!options_.typedText);
        initialised = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (initialised != 0) {
        klogError("SDL: cannot open a window: %s", SDL_GetError());
        return false;
    }
    videoInitialised_ = true;
    if (raiseEvent.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) raiseEvent.store(type);
    }
    // Without a display SDL falls back to drivers that show nothing; a player would see no window,
    // so that counts as failure unless such a driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
        klogError("SDL: cannot open a window: no display (only the %s video driver is available)",
                  driver);
        destroyView();
        return false;
    }

    // A size given for this run is taken as it is (but within the display), centred; otherwise
    // the size asked for (the last run's, or the design's) is fitted to a display, where the last
    // run's place is kept.
    int w = options_.widthPx, h = options_.heightPx;
    const bool sizeGiven = w > 0 && h > 0;
    Placement asked;
    asked.width = widthPx > 0 ? widthPx : 720;
    asked.height = heightPx > 0 ? heightPx : 1280;
    asked.x = options_.x;
    asked.y = options_.y;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (!sizeGiven) {
        // The frame is not known before the window manager has framed the window: a first
        // place without it, put right once the window shows.
        const Placement first =
            placeOnDisplays(asked, options_.hasPosition, Frame(), usableDisplays());
        x = first.x;
        y = first.y;
        w = first.width;
        h = first.height;
    }
    // Nor is a size given larger than the display (or, where no display has a size, than
    // kMaxWindowSide): a window no screen shows costs its pixels all the same (16384 x 16384 took
    // 3 GB and 7 s to its first frame).
    SDL_Rect display{0, 0, kMaxWindowSide, kMaxWindowSide};
    if (SDL_GetDisplayBounds(0, &display) != 0 || display.w <= 0 || display.h <= 0) {
        display.w = display.h = kMaxWindowSide;
    }
    int fittedW = w, fittedH = h;
    fitToBounds(w, h, display.w, display.h, fittedW, fittedH);
    if (fittedW != w || fittedH != h) {
        klogWarning(
            "SDL: a window of %d x %d is larger than the display of %d x %d; it opens at "
            "%d x %d",
            w, h, display.w, display.h, fittedW, fittedH);
        w = fittedW;
        h = fittedH;
    }
    window_ = SDL_CreateWindow(title.c_str(), x, y, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        klogError("SDL: cannot open a window: %s", SDL_GetError());
        destroyView();
        return false;
    }

    const Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Why the renderer below was chosen, for the one line that says so.
    std::string why = "asked for";
    bool tryAccelerated = options_.renderer != RendererKind::Software;
    if (options_.renderer == RendererKind::Auto && !hasGpuDevice()) {
        // Loading OpenGL only to be told it is drawn on the CPU would cost a tenth of a second.
        why = "no GPU device";
        tryAccelerated = false;
    }
    if (tryAccelerated) {
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (!sdlRenderer_) {
            why = std::string("no accelerated renderer: ") + SDL_GetError();
            if (options_.renderer == RendererKind::Accelerated)
                klogWarning("SDL: no accelerated renderer (%s); drawing in software",
                            SDL_GetError());
        } else if (options_.renderer == RendererKind::Auto) {
            // OpenGL rasterised on the CPU costs several times what SDL's own software renderer
            // does for the same frame, so auto takes the latter there.
            const std::string gl = glRendererName(sdlRenderer_);
            if (isSoftwareRasteriser(gl)) {
                why = "the OpenGL renderer is " + gl + ", which draws on the CPU";
                SDL_DestroyRenderer(sdlRenderer_);
                sdlRenderer_ = nullptr;
            } else {
                why = gl.empty() ? "a GPU is available" : "the OpenGL renderer is " + gl;
            }
        }
    }
    software_ = sdlRenderer_ == nullptr;
    if (software_) {
        // Measured faster in an X11 window than letting SDL put the frame through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer_) {
        klogError("SDL: cannot open a window: %s", SDL_GetError());
        destroyView();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer_, &info);
    klog("SDL: drawing with the %s renderer (%s, --renderer %s)",
         software_ ? "software" : (info.name ? info.name : "accelerated"), why.c_str(),
         options_.renderer == RendererKind::Auto       ? "auto"
         : options_.renderer == RendererKind::Software ? "software"
                                                       : "accelerated");
    renderer_ = std::make_unique<Renderer>(sdlRenderer_);
    if (software_) renderer_->setSoftwareOutput(window_, nullptr);
    if (!options_.iconPath.empty()) {
        if (SDL_Surface* icon = IMG_Load(options_.iconPath.c_str())) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        } else {
            klogWarning("SDL: cannot load the window icon %s: %s", options_.iconPath.c_str(),
                        IMG_GetError());
        }
    }
    rememberWindowedPlacement();
    if (options_.fullscreen) setFullscreen(true);
    // Shown only now: making a GL renderer may hide and show the window again, which must not
    // reach the game as a trip to the background.
    SDL_ShowWindow(window_);
    if (!sizeGiven) fitShownWindow(asked, options_.hasPosition);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    updateGeometry();
    int outW = 0, outH = 0;
    getViewSize(outW, outH);
    renderer_->setView(1.0f, static_cast<float>(outH));
    return true;
}

std::vector<SdlPlatform::ScreenRect> SdlPlatform::usableDisplays() {
    std::vector<ScreenRect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) != 0 && SDL_GetDisplayBounds(i, &b) != 0) continue;
        if (b.w > 0 && b.h > 0) displays.push_back({b.x, b.y, b.w, b.h});
    }
    return displays;
}

int SdlPlatform::displayShowing(const ScreenRect& rect, const std::vector<ScreenRect>& displays) {
    // A title bar's grip: enough of the window to see it and drag it back.
    const int grip = 48;
    const int w = std::max(rect.w, 1), h = std::max(rect.h, 1);
    int best = -1;
    long long bestArea = 0;
    for (size_t i = 0; i < displays.size(); ++i) {
        const ScreenRect& d = displays[i];
        const int cw = std::min(rect.x + w, d.x + d.w) - std::max(rect.x, d.x);
        const int ch = std::min(rect.y + h, d.y + d.h) - std::max(rect.y, d.y);
        if (cw < std::min(grip, w) || ch < std::min(grip, h)) continue;
        const long long area = static_cast<long long>(cw) * ch;
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

bool SdlPlatform::isOnSomeDisplay(int x, int y, int width, int height) {
    return displayShowing({x, y, width, height}, usableDisplays()) >= 0;
}

SdlPlatform::Placement SdlPlatform::placeOnDisplays(const Placement& wanted, bool hasPosition,
                                                    const Frame& frame,
                                                    const std::vector<ScreenRect>& displays) {
    if (displays.empty()) return wanted;
    const ScreenRect framed{wanted.x - frame.left, wanted.y - frame.top,
                            wanted.width + frame.left + frame.right,
                            wanted.height + frame.top + frame.bottom};
    const int shown = hasPosition ? displayShowing(framed, displays) : -1;
    const ScreenRect& d = displays[shown < 0 ? 0 : static_cast<size_t>(shown)];
    // The room for the client area: the display's usable area less the frame.
    const int roomW = std::max(1, d.w - frame.left - frame.right);
    const int roomH = std::max(1, d.h - frame.top - frame.bottom);
    Placement out = wanted;
    fitToBounds(wanted.width, wanted.height, roomW, roomH, out.width, out.height);
    const int left = d.x + frame.left, top = d.y + frame.top;
    if (shown < 0) {
        out.x = left + (roomW - out.width) / 2;
        out.y = top + (roomH - out.height) / 2;
    } else {
        out.x = std::clamp(wanted.x, left, left + roomW - out.width);
        out.y = std::clamp(wanted.y, top, top + roomH - out.height);
    }
    return out;
}

void SdlPlatform::fitShownWindow(const Placement& wanted, bool hasPosition) {
    if (!window_ || isFullscreen()) return;
    // The window manager says what its frame adds with a property set as it maps the window,
    // which SDL reads from the events the mapping left.
    SDL_PumpEvents();
    Frame frame;
    const int told =
        SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right);
    if (told != 0) frame = Frame();  // no window manager, or one that does not say
    const Placement fitted = placeOnDisplays(wanted, hasPosition, frame, usableDisplays());
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != fitted.width || h != fitted.height) {
        SDL_SetWindowSize(window_, fitted.width, fitted.height);
    }
    SDL_GetWindowPosition(window_, &x, &y);
    // A window manager places the frame where the client area was asked to be; moved again, now
    // that the frame is known, the client area lands where it was asked (and stays there from
    // one run to the next).
    const bool framed = frame.top != 0 || frame.left != 0 || frame.bottom != 0 || frame.right != 0;
    if (framed || x != fitted.x || y != fitted.y) {
        SDL_SetWindowPosition(window_, fitted.x, fitted.y);
    }
    rememberWindowedPlacement();
}

void SdlPlatform::rememberWindowedPlacement() {
    if (!window_ || isFullscreen()) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

void SdlPlatform::setFullscreen(bool fullscreen) {
    if (!window_ || fullscreen == isFullscreen()) return;
    if (fullscreen) rememberWindowedPlacement();
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        klogWarning("SDL: cannot %s fullscreen: %s", fullscreen ? "go" : "leave", SDL_GetError());
        return;
    }
    if (!fullscreen && windowed_.width > 0 && windowed_.height > 0) {
        // Not every window manager (nor the lack of one) gives the old size back by itself.
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    klog("SDL: %s fullscreen", fullscreen ? "into" : "out of");
}

bool SdlPlatform::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

SdlPlatform::Placement SdlPlatform::placement() const {
    Placement p = windowed_;
    p.fullscreen = isFullscreen();
    if (window_ && !p.fullscreen) {
        SDL_GetWindowPosition(window_, &p.x, &p.y);
        SDL_GetWindowSize(window_, &p.width, &p.height);
    }
    return p;
}

void SdlPlatform::setMinimumWindowSize(int width, int height) {
    if (window_) SDL_SetWindowMinimumSize(window_, std::max(1, width), std::max(1, height));
}

void SdlPlatform::getViewSize(int& widthPx, int& heightPx) const {
    widthPx = heightPx = 0;
    if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &widthPx, &heightPx);
}

void SdlPlatform::updateGeometry() {
    int windowW = 0, windowH = 0, outW = 0, outH = 0;
    if (window_) SDL_GetWindowSize(window_, &windowW, &windowH);
    getViewSize(outW, outH);
    input_.setGeometry(windowW, windowH, outW, outH);
}

void SdlPlatform::handle(const SDL_Event& event, std::vector<InputEvent>& out) {
    if (software_ && event.type == SDL_WINDOWEVENT &&
        event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        // Frames send the window only what changed; the display server may have lost the rest
        // (a window that was covered), and the window's surface still holds the whole frame.
        SDL_UpdateWindowSurface(window_);
    }
    if (event.type == raiseEvent.load() && event.type != 0 && window_) {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        return;
    }
    if (SdlInputTranslator::isFullscreenKey(event)) {
        // The window's own business, like a window manager's key: the game sees only the resize.
        // A held key toggles once.
        if (!event.key.repeat) setFullscreen(!isFullscreen());
        return;
    }
    const size_t first = out.size();
    if (input_.translate(event, out) == 0) return;
    for (size_t i = first; i < out.size(); ++i) {
        if (out[i].kind != InputEvent::Kind::Resized) continue;
        updateGeometry();
        int w = 0, h = 0;
        getViewSize(w, h);
        out[i].x = static_cast<float>(w);
        out[i].y = static_cast<float>(h);
    }
}

void SdlPlatform::pollEvents(std::vector<InputEvent>& out) {
    if (!videoInitialised_) return;
    for (const SDL_Event& event : waited_) handle(event, out);
    waited_.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, out);
}

double SdlPlatform::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - clockStart_) * clockPeriod_;
}

void SdlPlatform::waitEvents(double timeoutSeconds) {
    if (!videoInitialised_ || !waited_.empty() || timeoutSeconds <= 0.0) return;
    const int ms = static_cast<int>(std::ceil(std::min(timeoutSeconds, 3600.0) * 1000.0));
    SDL_Event event;
    // The event is kept for the next poll, ahead of anything that arrives after it.
    if (SDL_WaitEventTimeout(&event, ms)) waited_.push_back(event);
}

void SdlPlatform::present() {
    if (renderer_) renderer_->present();
}

}  // namespace kovrat
