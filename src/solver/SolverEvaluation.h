// The solver's judgement of a board whose preview balls have grown and whose next ones are not yet
// known: room, segments of one colour with room to grow into a run, the runs it can surely make
// next turn, and how the free cells hang together.
#pragma once

#include <cstdint>
#include <vector>

#include "solver/SolverBoard.h"
#include "solver/SolverWeights.h"

class SolverEvaluation {
public:
    SolverEvaluation() = default;
    SolverEvaluation(const SolverBoard& shape, const SolverWeights& weights);

    const SolverWeights& weights() const { return weights_; }
    // Higher is better. The board's preview balls are not looked at.
    double evaluate(const SolverBoard& board);

    // The regions of free cells of the last board labelled: the region of a framed cell (−1: not
    // free), and how many there are.
    const std::vector<int>& regions() const { return region_; }
    int regionCount() const { return regionCount_; }
    // Labels the free cells of `board` by region (also done by evaluate).
    void labelRegions(const SolverBoard& board);

private:
    // How many balls of `colour`, not the segment's own, stand beside the region of `gap`: balls
    // that can walk into it.
    int supply(const SolverBoard& board, int segment, int gap, int8_t colour);
    // For each region and colour, the balls of that colour beside the region.
    void countNeighbours(const SolverBoard& board);

    SolverWeights weights_;
    int runLength_ = 0;
    int previews_ = 0;
    // Every line segment of the run length on the board, as runLength_ framed cells each.
    std::vector<int> segments_;
    std::vector<int> region_;
    std::vector<int> stack_;
    std::vector<int> neighbours_;  // region × colour
    bool neighboursCounted_ = false;
    // Cells of a segment that could still become a run, marked with the evaluation's stamp.
    std::vector<uint32_t> alive_;
    uint32_t stamp_ = 0;
    int regionCount_ = 0;
    int freeCells_ = 0;
};
