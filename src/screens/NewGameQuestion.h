// A new game where a game is stored asks first, with the keys' focus on keeping that game: one
// key must never lose a game. Yes puts the game left into the history as unfinished.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace kovrat {
class Node;
}
class ConfirmPanel;
struct PlaySetup;

class NewGameQuestion {
public:
    // The question; yes runs onYes once the panel has closed. Null when it cannot be built.
    static ConfirmPanel* create(std::function<void()> onYes);
    // A new game from a screen where none is in play (the menu, the scores, a seed given at the
    // start), dealt from `seed` when one is given: the play screen opens at once when no game is
    // stored, or after a yes to the question shown over `screen`. It slides in, or with
    // slideIn false simply appears, as the first screen of a run does.
    // The game is on the board chosen in the options.
    static void openPlayScreen(kovrat::Node* screen, std::optional<uint32_t> seed,
                               bool slideIn = true);
    // The same for a new game as the setup says (another board: the scores' game of the day).
    static void openPlayScreen(kovrat::Node* screen, const PlaySetup& setup, bool slideIn = true);
};
