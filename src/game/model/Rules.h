// The parameters of the game's rules; every rule reads them here instead of writing the numbers
// itself. The defaults are the classic board, the game as it has always been played; the presets
// are the boards a player can choose for a new game, each known by its id in the stored game, the
// history and on the command line.
#pragma once

#include <string>
#include <vector>

struct Rules {
    std::string id = "classic";
    int boardSize = 9;     // cells along a side
    int colours = 8;       // ball colours, numbered 0..colours − 1
    int runLength = 5;     // balls of one colour in a line that are removed
    int openingBalls = 6;  // full balls of a new game
    int previews = 3;      // preview balls announced each turn

    int cellCount() const { return boardSize * boardSize; }
    // Cells are numbered row-major from the top-left; rows count from the top.
    int index(int column, int row) const { return row * boardSize + column; }
    int column(int index) const { return index % boardSize; }
    int row(int index) const { return index / boardSize; }
    bool onBoard(int column, int row) const {
        return column >= 0 && row >= 0 && column < boardSize && row < boardSize;
    }

    // The boards to choose from, the classic one first.
    static const std::vector<Rules>& presets();
    // The preset of that id, or null for an id that names none.
    static const Rules* preset(const std::string& id);
    // The same, with the classic board for an id that names none.
    static const Rules& presetOrClassic(const std::string& id);
    // The board after that one in the presets, and the first after the last (or an id that names
    // none): classic → small → large → classic.
    static const Rules& nextPreset(const std::string& id);
};
