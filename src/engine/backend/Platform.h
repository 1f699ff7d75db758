// What the engine needs of a back end: a view to draw into, input, a clock, an idle wait and an
// audio device. The SDL back end gives a real window; the headless one a surface in memory and a
// virtual clock.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Keys.h"

namespace kovrat {

class Renderer;

struct InputEvent {
    enum class Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        Quit,             // the window was closed
        EnterBackground,  // minimised or hidden
        EnterForeground,  // restored
        Back,             // the phone's back key; Escape on the desktop
        Resized,          // x and y carry the new view size in pixels
        KeyDown,          // key, mods and repeat say which; Escape also counts as Back
        MouseMoved,       // the pointer moved with no button held (hover); x, y as for touches
        SecondaryClick,   // the right mouse button was pressed at x, y
        FocusLost,        // keys now go to another window
        FocusGained,      // and come back
    };
    Kind kind = Kind::Quit;
    int touchId = 0;
    // Window pixels (the renderer's output, also on high-DPI screens), origin at the top-left
    // corner.
    float x = 0.0f;
    float y = 0.0f;
    // KeyDown only.
    Key key = Key::None;
    int mods = KEYMOD_NONE;
    bool repeat = false;  // the key is held and the system repeats it
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Plays a sound file once (or looping) without waiting; false when it cannot be played.
    virtual bool playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual bool playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    // The device was asked for and could not be had (no sound card, no sound server): nothing
    // will play for the rest of the run.
    virtual bool isUnavailable() const { return false; }
};

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the window (or surface) of the given size in pixels; false with a log line when it
    // cannot (no display, for instance).
    virtual bool createView(const std::string& title, int widthPx, int heightPx) = 0;
    virtual bool hasView() const = 0;
    virtual void getViewSize(int& widthPx, int& heightPx) const = 0;
    virtual Renderer* getRenderer() = 0;

    // Appends the input that arrived since the last call.
    virtual void pollEvents(std::vector<InputEvent>& out) = 0;
    // Seconds on a monotonic clock (virtual for the headless back end).
    virtual double now() const = 0;
    // Sleeps until input arrives or the timeout passes; the headless back end returns at once.
    virtual void waitEvents(double timeoutSeconds) = 0;
    // Shows what was drawn this frame.
    virtual void present() = 0;

    // Never null: a back end without a device gives a silent one.
    virtual AudioDevice* getAudio() = 0;
};

}  // namespace kovrat
