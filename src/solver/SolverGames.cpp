// One seeded game after another, the solver's moves checked by the rules.
#include "solver/SolverGames.h"

#include <algorithm>
#include <chrono>

#include "game/model/GameModel.h"

// Plays whole games by letting the solver choose and the model carry out each move, then condenses
// many results into one summary. The random source made from the seed deals the board and is
// passed on to every move, so its draws form one sequence. The solver is handed only the position,
// never that source. A game ends on a full board, at the move limit, when no move is found or when
// one is refused.
SolvedGame SolverGames::play(Solver& solver, uint32_t seed, int budgetMs) {
    SolvedGame game;
    game.seed = seed;
    GameModel model(solver.rules());
    SeededRandom random(seed);
    model.deal(random);
    std::chrono::steady_clock::duration thinking{};
    while (!model.isBoardFull() && game.moves < kMaxMoves) {
        const auto started = std::chrono::steady_clock::now();
        const SolverMove move = solver.pick(model.position(), budgetMs);
        // Only the choice is timed; dealing and the model's own work stay out.
        thinking += std::chrono::steady_clock::now() - started;
        if (!move.valid()) break;
        if (model.move(move.from, move.to, random).refused()) {
            game.refused = true;
            // The refused move is not counted, but the score so far is still reported.
            break;
        }
        ++game.moves;
    }
    game.score = model.position().score;
    game.seconds = std::chrono::duration<double>(thinking).count();
    return game;
}

namespace {

// The value at `fraction` of the way through the sorted list, read between neighbours.
double quantile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // For 10, 20, 30, 40 and 0.9 this is 2.7, giving 30 + 10 * 0.7 = 37.
    const double at = fraction * static_cast<double>(values.size() - 1);
    const size_t low = static_cast<size_t>(at);
    // Clamped for a single value or a fraction of 1, where there is no upper neighbour.
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

}  // namespace

SolvedSummary SolverGames::summarize(const std::vector<SolvedGame>& games) {
    SolvedSummary s;
    // An empty list gives all zeros and avoids dividing by zero below.
    if (games.empty()) return s;
    std::vector<double> scores, moves;
    double seconds = 0.0, total = 0.0, length = 0.0;
    for (const SolvedGame& g : games) {
        scores.push_back(g.score);
        moves.push_back(g.moves);
        total += g.score;
        length += g.moves;
        seconds += g.seconds;
        s.bestScore = std::max(s.bestScore, g.score);
        s.bestMoves = std::max(s.bestMoves, g.moves);
        // Refused games still weigh in the means and quantiles with what they reached.
        s.refused += g.refused ? 1 : 0;
    }
    const double n = static_cast<double>(games.size());
    s.meanScore = total / n;
    s.medianScore = quantile(scores, 0.5);
    s.p90Score = quantile(scores, 0.9);
    s.meanMoves = length / n;
    s.medianMoves = quantile(moves, 0.5);
    s.p90Moves = quantile(moves, 0.9);
    // Total moves over total time, so long games weigh more than in a mean of each game's rate.
    s.movesPerSecond = seconds > 0.0 ? length / seconds : 0.0;
    return s;
}
