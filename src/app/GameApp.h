// The application: display settings, frame rate, the first screen, and the frame loop's stop and
// restart when the application goes to the background and comes back.
#pragma once

#include "engine/runtime/Application.h"

class GameApp : public kovrat::Application {
public:
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
