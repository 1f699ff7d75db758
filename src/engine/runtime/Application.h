// The application base class: the engine calls it when launching has finished and when the
// application goes to the background or comes back.
#pragma once

namespace kovrat {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Before the view is made: the colour, depth and stencil bits wanted.
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The window lost or got back the keyboard's focus (the player went to another window).
    virtual void applicationFocusChanged(bool focused) {}

    // Connects the director's hooks and calls applicationDidFinishLaunching.
    bool launch();
    // launch(), then waitForFrame() and frame() until the director ends.
    int run();

    // One frame of the loop: the time since the last frame (none counted across a stop of the
    // loop, at most 2 s) goes to the director's frame. False once the director has ended. A
    // browser calls it from its own frame callback, the desktop loop from run().
    bool frame();
    // The desktop's pacing before a frame: at the animation interval while something moves;
    // otherwise asleep until input or the next timer. A browser paces its frames itself.
    void waitForFrame();

private:
    static Application* s_instance;
    double lastFrame_ = 0.0;
};

}  // namespace kovrat
