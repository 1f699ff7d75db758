// The segments' counts once per board, then each cell's change from them.
#include "solver/SolverOrdering.h"

// Estimates cheaply what a move changes by keeping two tables: the change when the ball on a cell
// leaves, and the change when a ball of each colour arrives there. The constructor lists the
// segments through each cell once; prepare then counts every segment's balls and colours and sums
// the differences cell by cell. The tables describe the last board prepared, so prepare must run
// again after the board changes, and that board must have the shape given at construction.
SolverOrdering::SolverOrdering(const SolverBoard& shape, const SolverWeights& weights)
    : runLength_(shape.runLength()), colours_(shape.colours()), segments_(shape.segments()) {
    // A full segment is a run the move makes; one short, a run next turn.
    byMissing_[0] = weights.completable * 3.0;
    // Indexed by balls missing, while shortBy starts at one missing: byMissing_[2] is shortBy[1].
    for (int k = 1; k < 4; ++k) byMissing_[k] = weights.shortBy[k - 1];
    through_.resize(static_cast<size_t>(shape.framedCount()));
    const int count = static_cast<int>(segments_.size()) / runLength_;
    for (int s = 0; s < count; ++s) {
        for (int k = 0; k < runLength_; ++k) {
            through_[static_cast<size_t>(segments_[static_cast<size_t>(s * runLength_ + k)])]
                .push_back(s);
        }
    }
    view_.assign(static_cast<size_t>(shape.framedCount()), 0);
    counts_.assign(static_cast<size_t>(count * colours_), 0);
    balls_.assign(static_cast<size_t>(count), 0);
    distinct_.assign(static_cast<size_t>(count), 0);
    leaving_.assign(static_cast<size_t>(shape.framedCount()), 0.0);
    arriving_.assign(static_cast<size_t>(shape.framedCount() * colours_), 0.0);
}

void SolverOrdering::prepare(const SolverBoard& board) {
    const int n = board.framedCount();
    for (int i = 0; i < n; ++i) view_[static_cast<size_t>(i)] = board.at(i) > 0 ? board.at(i) : 0;
    for (const SolverBoard::Preview& p : board.previews()) {
        // Preview balls count as already grown, since that is the board a move without a run
        // leaves behind.
        view_[static_cast<size_t>(p.cell)] = p.colour + 1;
    }
    const int count = static_cast<int>(balls_.size());
    for (int s = 0; s < count; ++s) {
        int* c = &counts_[static_cast<size_t>(s * colours_)];
        for (int k = 0; k < colours_; ++k) c[k] = 0;
        int balls = 0, distinct = 0;
        for (int k = 0; k < runLength_; ++k) {
            const int v =
                view_[static_cast<size_t>(segments_[static_cast<size_t>(s * runLength_ + k)])];
            if (v <= 0) continue;
            ++balls;
            // The count is still 0 only at a colour's first ball, so each colour raises distinct
            // once.
            if (c[v - 1]++ == 0) ++distinct;
        }
        balls_[static_cast<size_t>(s)] = balls;
        distinct_[static_cast<size_t>(s)] = distinct;
    }
    for (int i = 0; i < n; ++i) {
        if (board.at(i) == SolverBoard::kWall) continue;
        const int here = view_[static_cast<size_t>(i)];
        const bool ball = board.at(i) > 0;
        double leaving = 0.0;
        double* arriving = &arriving_[static_cast<size_t>(i * colours_)];
        for (int k = 0; k < colours_; ++k) arriving[k] = 0.0;
        for (int s : through_[static_cast<size_t>(i)]) {
            const int* c = &counts_[static_cast<size_t>(s * colours_)];
            const int balls = balls_[static_cast<size_t>(s)];
            const int distinct = distinct_[static_cast<size_t>(s)];
            const double before = value(distinct, balls);
            if (ball) {
                // If this was the segment's only ball of its colour, the colour goes too: two
                // colours over 4 balls become one over 3, and the segment opens up for a run.
                leaving += value(distinct - (c[here - 1] == 1 ? 1 : 0), balls - 1) - before;
                continue;
            }
            // A free cell, or one a preview ball stands on (which the arriving ball displaces).
            for (int k = 0; k < colours_; ++k) {
                // On an empty cell the ball count rises by one, and the colour count only if the
                // colour is new to the segment.
                int d = distinct + (c[k] == 0 ? 1 : 0);
                int b = balls + 1;
                if (here > 0) {
                    --b;
                    // The preview ball gives way to the arriving one, so the ball count stays.
                    // With one ball of colour 1 and a preview of colour 2, colour 1 arriving
                    // leaves 2 balls of a single colour.
                    if (here - 1 != k && c[here - 1] == 1) --d;
                    if (here - 1 == k) d = distinct;
                }
                // Arriving on a preview ball of the same colour adds 0, as the segment looks
                // unchanged.
                arriving[k] += value(d, b) - before;
            }
        }
        // Both tables start from the same unmoved board, so in a segment holding both ends of a
        // move neither change takes the other into account.
        leaving_[static_cast<size_t>(i)] = leaving;
    }
}
