// The panels over the board: the pause panel (resume, new game, share, rate, sound, back) and the
// game-over panel (the final and best scores, new game, back, and the board button that moves the
// panel aside to show the final board). One panel at most is shown; its buttons send their clicks
// to the handlers they were given, and the screen decides what they do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Extent2.h"
#include "engine/ui/CheckBox.h"

namespace kovrat {
class Button;
class Layer;
class Node;
class Ref;
class Widget;
}  // namespace kovrat

class PlayPanels {
public:
    using Click = std::function<void(kovrat::Ref*)>;
    struct PauseButtons {
        Click resume, newGame, rate, share, back;
        std::function<void(kovrat::Ref*, kovrat::CheckBox::EventType)> sound;
    };
    struct GameOverButtons {
        Click newGame, back, board;
    };
    // What the game-over panel tells.
    struct Result {
        int score = 0;
        int best = 0;
        std::optional<uint32_t> seed;  // a seeded game's, shown under the buttons
        bool newBest = false;          // the caption and its sparks
    };

    // Panels are centred in the visible area of this screen.
    void attach(kovrat::Node* screen, const kovrat::Extent2& visible);

    // Each shows its panel and returns its buttons in the order the keys walk them.
    std::vector<kovrat::Widget*> showPause(bool soundOn, const PauseButtons& buttons);
    std::vector<kovrat::Widget*> showGameOver(const Result& result, const GameOverButtons& buttons);
    // The panel shown goes.
    void close();
    // The game-over panel moves aside, leaving its top strip in sight, or back.
    void moveAside();

    // The panel shown, or null; not owned.
    kovrat::Layer* layer() const { return layer_; }
    bool aside() const { return aside_; }
    kovrat::Button* boardButton() const { return boardButton_; }
    // The pause panel's sound switch, or null.
    kovrat::CheckBox* soundSwitch() const { return soundSwitch_; }

private:
    kovrat::Layer* createFrame();

    kovrat::Node* screen_ = nullptr;
    kovrat::Extent2 visible_;
    kovrat::Layer* layer_ = nullptr;           // child of the screen while shown
    kovrat::Button* boardButton_ = nullptr;    // the game-over panel's
    kovrat::CheckBox* soundSwitch_ = nullptr;  // the pause panel's
    bool aside_ = false;
};
