// What the rules did, step by step, so that the screen can play it on the cells in the same order:
// the runs a line check removed, the balls a spawn grew and announced, a whole turn.
#pragma once

#include <cstdint>
#include <vector>

// One line check at a cell that has just become a ball.
struct Removal {
    int at = -1;  // the tested cell
    // The removed cells run by run (row, column, diagonal, anti-diagonal), each in scan order;
    // where runs cross, the shared cell is listed once for each run.
    std::vector<int> cells;
    std::vector<int> runs;  // the length of each removed run, in the order of `cells`
    int points = 0;
    int scoreAfter = 0;
    bool removed() const { return !cells.empty(); }
};

// One placed ball: its cell and colour.
struct Placed {
    int cell = -1;
    int colour = 0;
};

// The preview balls growing and new ones announced.
struct SpawnResult {
    std::vector<int> colours;     // the announced colours, one per preview place
    std::vector<int> placed;      // the cell of each announced ball, −1 where no cell was free
    std::vector<Placed> grown;    // the previous preview balls, grown in list order
    std::vector<Removal> checks;  // the line check of each grown ball, in the same order
};

// The opening deal of a new game.
struct Deal {
    std::vector<Placed> balls;
    std::vector<Placed> previews;
};

// A move request and everything it brought about.
struct TurnResult {
    // The cells the ball walks through after its start, ending at the target; empty when the
    // move is refused (nothing else then happened).
    std::vector<int> route;
    int from = -1;
    int to = -1;
    int colour = 0;              // of the moving ball
    bool targetWasNext = false;  // the target held a preview ball, of colour targetColour
    int targetColour = 0;
    Removal arrival;  // the line check at the target
    // A line was removed and the preview ball that stood on the target returns there.
    bool previewReturned = false;
    // No line: where the displaced preview ball went (−1: no free cell, it was dropped), and the
    // spawn of the turn.
    int displacedTo = -1;
    bool spawned = false;
    SpawnResult spawn;
    bool boardFull = false;
    uint64_t draws = 0;  // random numbers drawn

    bool refused() const { return route.empty(); }
};
