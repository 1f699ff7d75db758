// The board's value: one pass to label the free regions, one over the line segments.
#include "solver/SolverEvaluation.h"

#include <algorithm>
#include <cmath>

// Scores a board by adding weighted terms for free cells and one-coloured segments, and
// subtracting for split regions and dead balls. The constructor takes the segments and buffer
// sizes from a sample board, so boards judged later must share its shape. Each evaluation first
// labels the free regions; the counts of balls beside them are made only when a segment first
// asks, and last until the next labelling. The buffers are reused between calls, so one object
// serves one evaluation at a time.
SolverEvaluation::SolverEvaluation(const SolverBoard& shape, const SolverWeights& weights)
    : weights_(weights), runLength_(shape.runLength()), previews_(shape.previewCount()) {
    segments_ = shape.segments();
    region_.assign(static_cast<size_t>(shape.framedCount()), -1);
    stack_.reserve(static_cast<size_t>(shape.framedCount()));
    alive_.assign(static_cast<size_t>(shape.framedCount()), 0u);
}

void SolverEvaluation::labelRegions(const SolverBoard& board) {
    const std::vector<int8_t>& cells = board.cells();
    const int stride = board.stride();
    const int n = board.framedCount();
    regionCount_ = 0;
    freeCells_ = 0;
    for (int i = 0; i < n; ++i) region_[static_cast<size_t>(i)] = -1;
    // Each unlabelled free cell starts a flood fill over its four side neighbours; the wall ring
    // ends it at the edge without a bounds check.
    for (int i = 0; i < n; ++i) {
        if (cells[static_cast<size_t>(i)] != SolverBoard::kFree ||
            region_[static_cast<size_t>(i)] >= 0)
            continue;
        const int label = regionCount_++;
        region_[static_cast<size_t>(i)] = label;
        stack_.clear();
        stack_.push_back(i);
        while (!stack_.empty()) {
            const int at = stack_.back();
            stack_.pop_back();
            ++freeCells_;
            for (int step : {1, -1, stride, -stride}) {
                const int next = at + step;
                if (cells[static_cast<size_t>(next)] != SolverBoard::kFree) continue;
                int& r = region_[static_cast<size_t>(next)];
                if (r >= 0) continue;
                // Labelled when pushed, not when popped, so a cell enters the stack only once and
                // the reserved space is enough.
                r = label;
                stack_.push_back(next);
            }
        }
    }
    // Region numbers have changed meaning, so the old neighbour counts must not be read again.
    neighboursCounted_ = false;
}

void SolverEvaluation::countNeighbours(const SolverBoard& board) {
    const int colours = board.colours();
    neighbours_.assign(static_cast<size_t>(regionCount_ * colours), 0);
    const std::vector<int8_t>& cells = board.cells();
    const int stride = board.stride();
    for (int i = 0; i < board.framedCount(); ++i) {
        const int8_t c = cells[static_cast<size_t>(i)];
        // Skipping walls also keeps the neighbour lookups below inside the array.
        if (c <= 0) continue;
        // Each ball counts once for each distinct region beside it.
        int seen[4];
        int k = 0;
        for (int step : {1, -1, stride, -stride}) {
            const int r = region_[static_cast<size_t>(i + step)];
            if (r < 0) continue;
            bool again = false;
            for (int j = 0; j < k; ++j) again = again || seen[j] == r;
            if (again) continue;
            seen[k++] = r;
            // Rows are regions, columns colours from 0: with 7 colours, a cell value of 3 beside
            // region 2 adds to entry 2 * 7 + 2 = 16.
            ++neighbours_[static_cast<size_t>(r * colours + c - 1)];
        }
    }
    neighboursCounted_ = true;
}

int SolverEvaluation::supply(const SolverBoard& board, int segment, int gap, int8_t colour) {
    if (!neighboursCounted_) countNeighbours(board);
    // `gap` must be a free cell of the board last labelled; any other has region -1 and would give
    // an index outside its row.
    const int r = region_[static_cast<size_t>(gap)];
    int beside = neighbours_[static_cast<size_t>(r * board.colours() + colour - 1)];
    const int stride = board.stride();
    const int* cells = &segments_[static_cast<size_t>(segment)];
    for (int k = 0; k < runLength_ && beside > 0; ++k) {
        const int c = cells[k];
        if (c == gap) continue;
        for (int step : {1, -1, stride, -stride}) {
            if (region_[static_cast<size_t>(c + step)] == r) {
                --beside;
                // One deduction per cell at most, however many of its sides touch the region, to
                // match the way balls were counted.
                break;
            }
        }
    }
    return beside;
}

double SolverEvaluation::evaluate(const SolverBoard& board) {
    labelRegions(board);
    const SolverWeights& w = weights_;
    const std::vector<int8_t>& cells = board.cells();
    double value = w.freeCell * freeCells_;
    // The test keeps a full board, with no region at all, from gaining a bonus through a count of
    // -1.
    if (regionCount_ > 1) value -= w.region * (regionCount_ - 1);

    // The chance that a free cell is spared by the next preview balls (of another colour).
    double spared = 1.0;
    if (w.discountSpawn && freeCells_ > 0) {
        // With 3 preview balls, 30 free cells and 6 colours, taken is 0.1 and spared 1 - 0.1 * 5 /
        // 6, about 0.917; two missing cells are then both spared with about 0.84. The cap covers
        // boards with fewer free cells than preview balls.
        const double taken = std::fmin(1.0, static_cast<double>(previews_) / freeCells_);
        spared = 1.0 - taken * (board.colours() - 1) / board.colours();
    }
    double sparedBy[4] = {1.0, spared, spared * spared, spared * spared * spared};

    // Balls in some segment of their colour alone, that could still be part of a run where they
    // stand.
    const bool countDead = w.dead != 0.0;
    if (countDead) {
        // A new stamp makes all older marks stale without clearing the array. When the counter
        // wraps to 0 the marks are wiped, so that none from long ago can match.
        ++stamp_;
        if (stamp_ == 0) {
            std::fill(alive_.begin(), alive_.end(), 0u);
            stamp_ = 1;
        }
    }
    const int total = static_cast<int>(segments_.size());
    for (int s = 0; s < total; s += runLength_) {
        int8_t colour = 0;
        int balls = 0, gap = -1;
        bool mixed = false;
        for (int k = 0; k < runLength_; ++k) {
            const int cell = segments_[static_cast<size_t>(s + k)];
            const int8_t c = cells[static_cast<size_t>(cell)];
            if (c == SolverBoard::kFree) {
                gap = cell;
                continue;
            }
            if (colour == 0) {
                colour = c;
            } else if (c != colour) {
                mixed = true;
                break;
            }
            ++balls;
        }
        if (mixed || balls == 0) continue;
        // Marked before the limit on missing balls below: with runs of 5, a lone ball in an
        // otherwise free segment earns nothing here, yet is not dead.
        if (countDead) {
            for (int k = 0; k < runLength_; ++k)
                alive_[static_cast<size_t>(segments_[static_cast<size_t>(s + k)])] = stamp_;
        }
        const int missing = runLength_ - balls;
        // A full segment has no gap to ask supply about, and sparedBy ends at three missing.
        if (missing > 3 || missing < 1) continue;
        if (missing == 1) {
            // One ball beside the gap's region, outside the segment, can walk in next turn, so the
            // full weight applies without the discount for spawning.
            value += supply(board, s, gap, colour) > 0 ? w.completable : w.shortBy[0] * spared;
        } else if (w.supplied != 0.0 && supply(board, s, gap, colour) >= missing) {
            value += w.shortBy[missing - 1] * sparedBy[missing] * (1.0 + w.supplied);
        } else {
            value += w.shortBy[missing - 1] * sparedBy[missing];
        }
    }

    if (countDead) {
        int dead = 0;
        for (int i = 0; i < board.framedCount(); ++i) {
            dead += cells[static_cast<size_t>(i)] > 0 && alive_[static_cast<size_t>(i)] != stamp_;
        }
        value -= w.dead * dead;
    }

    return value;
}
