// A first scene for the desktop program: the screen background, the title picture and a ball
// that breathes, so a window shows the engine at work.
#pragma once

#include "engine/runtime/Application.h"

namespace kovrat {

class DemoApp : public Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace kovrat
