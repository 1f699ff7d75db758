// How much the solver makes of each thing it sees on a board, and how it looks ahead. The defaults
// were chosen by playing seeded games with one setting changed at a time (the numbers are in
// src/solver/README.md; bench/bench_solver.cpp measures the result).
#pragma once

struct SolverWeights {
    // Room: each free cell.
    double freeCell = 0.625;

    // A line segment of the run length holding balls of one colour and nothing else, by how many
    // balls it lacks: 1, 2, 3 short (more short counts nothing).
    double shortBy[3] = {1.6, 0.75, 0.1};
    // One short, and a ball of its colour (not one of its own) can walk into the gap: a run next
    // turn for sure, as preview balls do not block the way.
    double completable = 3.75;
    // Two or three short, and as many balls of its colour can walk into its gaps: worth that
    // much more (a fraction of its value).
    double supplied = 0.2;
    // Each region of free cells beyond the first.
    double region = 0.257;
    // Each ball that no segment of its colour alone passes through: it cannot become part of a
    // run where it stands.
    double dead = 0.214;

    // Points scored by the move, and a preview ball it displaces (which lands somewhere unknown).
    double points = 0.8;
    double displaced = 1.0;
    // Expectation over the next preview balls: a segment's free cells are each taken by a ball of
    // another colour with a chance of previews / free cells; its value is discounted by the chance
    // that none is. Off, the segments count as they stand.
    bool discountSpawn = true;

    // How many runs in a row are played on (each one brings no new balls, so it is known).
    int lineDepth = 2;
    // Looking a move further: with `samples` 0, the next move is chosen on the board as it stands
    // after the growth (the next preview balls, which never block a route, are taken in
    // expectation as above); with `samples` > 0 the next preview balls are drawn that many times
    // and the values averaged.
    int samples = 0;
    // How many moves are played out in full, of those that complete no run (0: all): at the
    // position itself, and on the boards looked at further.
    int rootBreadth = 60;
    int breadth = 120;
};
