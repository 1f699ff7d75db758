// A board in the middle of a game, and a move on it that completes no line (so the turn grows the
// preview balls and announces new ones), for benchmarks that time one turn.
#pragma once

#include "support/BoardText.h"

namespace ktest {

const BoardText kMidGame = {
    "1.3.b.7.2",  //
    ".6..4...5",  //
    "2..0.a.1.",  //
    "..5..3..6",  //
    "4.1.7..0.",  //
    ".2...6.c3",  //
    "7..4.0..1",  //
    "..6.2..5.",  //
    "3...1.4..",  //
};
// The ball at the left end of the middle row takes the longest way the board allows (24 cells)
// to a cell in the bottom rows.
constexpr int kMidGameFrom = 36;
constexpr int kMidGameTo = 66;

}  // namespace ktest
