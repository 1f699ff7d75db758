// A quick first look at every move, so that only the promising ones are played out in full: how
// the line segments through the ball's old and new cells change, counted apart (the preview balls
// taken as grown). Playing out a move costs about a hundred times more.
#pragma once

#include <vector>

#include "solver/SolverBoard.h"
#include "solver/SolverWeights.h"

class SolverOrdering {
public:
    SolverOrdering() = default;
    SolverOrdering(const SolverBoard& shape, const SolverWeights& weights);

    // Takes in the board that the moves to be looked at start from.
    void prepare(const SolverBoard& board);
    // Higher for a more promising move of the ball on `from` to `to`.
    double estimate(int from, int to) const {
        const int colour = view_[static_cast<size_t>(from)];
        return leaving_[static_cast<size_t>(from)] +
               arriving_[static_cast<size_t>(to * colours_ + colour - 1)];
    }

private:
    double value(int distinct, int balls) const {
        if (distinct != 1) return 0.0;
        const int missing = runLength_ - balls;
        return missing >= 0 && missing < 4 ? byMissing_[missing] : 0.0;
    }

    int runLength_ = 0, colours_ = 0;
    double byMissing_[4] = {0, 0, 0, 0};
    std::vector<int> segments_;
    // For each framed cell, the segments through it.
    std::vector<std::vector<int>> through_;
    // The board as the ordering sees it: balls, and preview balls as balls of their colour.
    std::vector<int> view_;
    // Per segment: balls of each colour (segment × colour), all balls, colours present.
    std::vector<int> counts_, balls_, distinct_;
    // The change to the segments' value when a ball leaves a cell, or arrives on one in a colour.
    std::vector<double> leaving_, arriving_;
};
