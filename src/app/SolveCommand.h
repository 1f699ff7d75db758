// `kovrat --solve`: seeded games played to their end by the solver, on the rules alone (no window,
// no data directory), printed as text or as one JSON object, for players and researchers who
// measure the solver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "solver/SolverGames.h"

namespace kovrat {

struct CommandLine;

class SolveCommand {
public:
    // The games of seeds first, first + 1, ..., first + count − 1 (stopping at the largest seed)
    // on a board of these rules, each handed to `ended` as it ends.
    static std::vector<SolvedGame> play(uint32_t first, int count, int budgetMs,
                                        const Rules& rules = Rules(),
                                        const std::function<void(const SolvedGame&)>& ended = {});
    // One line per game: "seed 7  score 312  moves 140".
    static std::string gameLine(const SolvedGame& game);
    static std::string summaryText(const SolvedSummary& summary, size_t games);
    // {"games": [{"seed", "score", "moves"}, ...], "summary": {"mean", "median", "best",
    //  "movesPerSecond"}}
    static std::string json(const std::vector<SolvedGame>& games);

    // Plays and prints as the options say; returns the exit status (1 when a move the solver
    // chose was refused by the rules, which is then said on the error output).
    static int run(const CommandLine& options);
};

}  // namespace kovrat
