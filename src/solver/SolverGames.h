// Seeded games played to their end by the solver, on the rules alone: what `kovrat --solve` and
// the benchmarks measure. A game of seed N is dealt as `kovrat --seed N` deals it.
#pragma once

#include <cstdint>
#include <vector>

#include "solver/Solver.h"

struct SolvedGame {
    uint32_t seed = 0;
    int score = 0;
    int moves = 0;
    double seconds = 0.0;  // the solver's thinking time over the game
    // A move the rules refused (the solver and the rules disagreed): the game stopped there.
    bool refused = false;
};

// Mean, median, 90th percentile and best of the scores and of the lengths of some games.
struct SolvedSummary {
    double meanScore = 0, medianScore = 0, p90Score = 0;
    int bestScore = 0;
    double meanMoves = 0, medianMoves = 0, p90Moves = 0;
    int bestMoves = 0;
    double movesPerSecond = 0;
    int refused = 0;
};

class SolverGames {
public:
    // Longest game played: far beyond what the solver reaches, so that a game always ends.
    static constexpr int kMaxMoves = 1000000;

    static SolvedGame play(Solver& solver, uint32_t seed, int budgetMs);
    static SolvedSummary summarize(const std::vector<SolvedGame>& games);
};
