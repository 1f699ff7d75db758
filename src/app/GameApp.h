// The application: display settings, frame rate, the first screen, and the frame loop's stop and
// restart when the application goes to the background and comes back.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/runtime/Application.h"

namespace kovrat {
class Director;
}

class GameApp : public kovrat::Application {
public:
    GameApp() = default;
    // Opens straight on a new game dealt from the seed, over the menu (back leads to the menu);
    // with `demo`, on the demo instead (of that seed's game, when there is one).
    explicit GameApp(std::optional<uint32_t> startSeed, bool demo = false)
        : startSeed_(startSeed), demo_(demo) {}

    // The first start of the program on its data folder opens the help on how to play, over the
    // menu, once (the settings remember it); a start with a seed goes straight to the game
    // instead. Off unless asked for: the desktop program asks, the tests' games do not.
    void setRulesOnFirstStart(bool on) { rulesOnFirstStart_ = on; }
    static constexpr const char* kRulesShownKey = "KEY_RULES_SHOWN";

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // Leaving the window pauses a game in play, as the pause panel does, unless the player
    // switched that off.
    void applicationFocusChanged(bool focused) override;

    // The screens are laid out for a portrait view 720 units wide and between these heights
    // tall: squarer, the bottom bar would leave the screen; taller, the board and its bars fill
    // less than two thirds of the height.
    static constexpr float kSquarestHeight = 960.0f;
    static constexpr float kTallestHeight = 1280.0f;
    // Just above the tablet proportions (1.4) the bars are drawn at full size while the height
    // still shrinks, and the bottom bar does not fit: these heights take the tablet layout of
    // kTabletHeight instead.
    static constexpr float kTabletHeight = 1008.0f;
    static constexpr float kFullBarsHeight = 1040.0f;

    // The narrowest window, in pixels: its height follows from the layout's shape. The play
    // screen's smallest texts (the captions and the clock) are 14 pixels tall there in the
    // squarest layout, where the column is smallest.
    static constexpr int kNarrowestWindow = 460;

    // The visible height the screens are laid out for, for a window whose fixed-width height
    // would be fittedHeight.
    static float visibleHeightFor(float fittedHeight);
    // Design resolution, the layout's heights, the backdrop around it and the frame interval.
    static void setUpDisplay(kovrat::Director* director);

private:
    std::optional<uint32_t> startSeed_;
    bool demo_ = false;
    bool rulesOnFirstStart_ = false;
};
