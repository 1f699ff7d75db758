// A player for the game's rules: it picks a move for a position, seeing only what the player sees
// (the balls and the announced preview balls), never the random source. Plain C++ on the model,
// with no engine, so that a hint, a demo, the command line and the benchmarks all run it.
//
// Every move is judged by the board it leaves once the preview balls have grown (SolverEvaluation).
// A run that can be made is made; a move that makes one brings no new balls, so what follows it is
// known and is played on at once. With budget to spare the most promising moves are looked at a
// move further: the best next move on the board they leave, where the next preview balls, which
// never block a route and grow only after it, are taken in expectation (drawing them instead was
// measured and plays worse for the same budget; see SolverWeights).
//
// The budget is a number of boards judged, counted in milliseconds of the development machine's
// time, and the solver never reads a clock: the same position and budget give the same move on
// any machine, under any load.
#pragma once

#include <cstdint>
#include <vector>

#include "game/model/Position.h"
#include "game/model/Rules.h"
#include "solver/SolverBoard.h"
#include "solver/SolverEvaluation.h"
#include "solver/SolverOrdering.h"
#include "solver/SolverWeights.h"

// A move as the game numbers its cells.
struct SolverMove {
    int from = -1;
    int to = -1;
    bool valid() const { return from >= 0 && to >= 0; }
    bool operator==(const SolverMove& o) const { return from == o.from && to == o.to; }
};

class Solver {
public:
    // About 10 ms a move on the development machine: a hint well within a tenth of a second.
    static constexpr int kDefaultBudgetMs = 10;
    // Boards judged per millisecond of budget, as measured on the development machine. Boards
    // judged before the look further (every move once) are spent whatever the budget.
    static constexpr int64_t kBoardsPerMs = 1000;

    explicit Solver(const Rules& rules = Rules(), const SolverWeights& weights = SolverWeights());

    const Rules& rules() const { return rules_; }
    const SolverWeights& weights() const { return weights_; }

    // The move it would play, or an invalid move when no ball can move.
    SolverMove pick(const Position& position, int budgetMs = kDefaultBudgetMs);
    // Every move the rules allow: each ball to each cell it can walk to, in board order.
    std::vector<SolverMove> legalMoves(const Position& position);
    // Boards judged by the last pick.
    int64_t boardsJudged() const { return judged_; }

private:
    struct Move {
        int from, to;  // framed cells
    };
    struct Scored {
        Move move;
        double value;
    };

    void listMoves(const SolverBoard& board, std::vector<Move>& out);
    // Keeps the moves that complete a run and the `keep` others that look best at first sight.
    void narrow(const SolverBoard& board, std::vector<Move>& moves, int keep);
    // The value of playing `move` on `board`: what it scores, then the board after the preview
    // balls grew; a move that completes a run is followed by the best next move, `depth` times.
    double valueOf(SolverBoard& board, const Move& move, int depth);
    // The best value of any move on `board` (the board judged as it is when none can move).
    double bestReply(SolverBoard& board, int depth);
    // The value of a move that completes no run, looked at one move further.
    double lookFurther(SolverBoard& board, const Move& move, uint64_t positionKey);

    Rules rules_;
    SolverWeights weights_;
    SolverBoard shape_;
    SolverEvaluation evaluation_;
    SolverEvaluation labels_;
    SolverOrdering ordering_;
    std::vector<std::pair<double, int>> ranked_;
    std::vector<Move> kept_;
    // Scratch per depth of play: the board before a move, the moves of a position.
    std::vector<SolverBoard> saved_;
    std::vector<std::vector<Move>> moves_;
    int64_t judged_ = 0;
};
