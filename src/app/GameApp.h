// The application: display settings, frame rate, the first screen, and the frame loop's stop and
// restart when the application goes to the background and comes back.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/runtime/Application.h"

class GameApp : public kovrat::Application {
public:
    GameApp() = default;
    // Opens straight on a new game dealt from the seed, over the menu (back leads to the menu).
    explicit GameApp(std::optional<uint32_t> startSeed) : startSeed_(startSeed) {}

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    std::optional<uint32_t> startSeed_;
};
