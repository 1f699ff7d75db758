// A board in the middle of a game, and a move on it that completes no line (so the turn grows the
// preview balls and announces new ones), for benchmarks that time one turn.
#pragma once

#include "support/PlayProbe.h"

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
// The ball in the top-left corner walks to the far bottom-right, past the preview balls.
constexpr int kMidGameFrom = 0;
constexpr int kMidGameTo = 80;

}  // namespace ktest
