// A position of the game as plain data: what every cell holds, the preview balls in the order
// they were placed, the score and the seconds played.
#pragma once

#include <cstddef>
#include <vector>

#include "game/model/Rules.h"
#include "game/model/TypeCell.h"

struct Cell {
    TypeCell type = EMPTY;
    // The ball's colour; an empty cell keeps the colour it held last, as the stored game shows.
    int colour = 0;
    bool operator==(const Cell& o) const { return type == o.type && colour == o.colour; }
};

struct Position {
    std::vector<Cell> cells;    // row-major from the top-left
    std::vector<int> previews;  // indices of the cells holding preview balls, in placing order
    int score = 0;
    int playTime = 0;  // whole seconds

    // An empty board of the rules' size.
    static Position empty(const Rules& rules) {
        Position p;
        p.cells.assign(static_cast<size_t>(rules.cellCount()), Cell());
        return p;
    }
    const Cell& at(int index) const { return cells[static_cast<size_t>(index)]; }
    Cell& at(int index) { return cells[static_cast<size_t>(index)]; }
};
