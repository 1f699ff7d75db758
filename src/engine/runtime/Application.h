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
    // launch(), then frames until the director ends. Frames are paced at the animation interval
    // while something moves; otherwise the loop sleeps until input or the next timer.
    int run();

private:
    static Application* s_instance;
};

}  // namespace kovrat
