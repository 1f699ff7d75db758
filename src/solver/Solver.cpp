// The solver's search: every move judged, runs played on, the best few looked at a move further.
#include "solver/Solver.h"

#include <algorithm>

namespace {

// A small generator for the drawn preview balls: the same position gives the same draws.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1; n must be above zero, as it is the divisor.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

// Mixes the cells in board order, then the previews, into one number. Equal positions give equal
// keys, which is what makes the draws in lookFurther repeatable.
uint64_t keyOf(const SolverBoard& board) {
    uint64_t h = 1469598103934665603ull;
    // The cast to an unsigned byte keeps a negative cell value from spreading its sign over the
    // upper bits.
    for (int8_t c : board.cells()) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    for (const SolverBoard::Preview& p : board.previews()) {
        // Cell 10 with colour 3 gives 163. Pairs stay distinct as long as colours are between 0
        // and 15.
        h = (h ^ static_cast<uint64_t>(p.cell * 16 + p.colour)) * 1099511628211ull;
    }
    return h;
}

}  // namespace

Solver::Solver(const Rules& rules, const SolverWeights& weights)
    : rules_(rules),
      weights_(weights),
      shape_(rules, Position::empty(rules)),
      evaluation_(shape_, weights),
      labels_(shape_, weights),
      ordering_(shape_, weights) {
    // Each depth of the search has its own saved board and move list, so a nested call cannot
    // overwrite those of its caller. With a lineDepth of 2, valueOf uses the saved boards 2, 1 and
    // 0, and lookFurther uses 3.
    const size_t levels = static_cast<size_t>(std::max(0, weights.lineDepth)) + 3;
    saved_.assign(levels, shape_);
    moves_.resize(levels);
}

// A ball can go to any empty cell of a region that touches it, so one labelling of the regions
// replaces a path search for each pair of cells. Moves come out ordered by from, then by to, and
// later ties are settled by that order.
void Solver::listMoves(const SolverBoard& board, std::vector<Move>& out) {
    out.clear();
    labels_.labelRegions(board);
    const std::vector<int>& region = labels_.regions();
    const int stride = board.stride();
    const int n = board.framedCount();
    // The first and last rows of the framed board are left out, so from - stride and from + stride
    // stay inside the region list.
    for (int from = stride; from < n - stride; ++from) {
        if (!board.isBall(from)) continue;
        int beside[4];
        int k = 0;
        for (int step : {-stride, -1, 1, stride}) {
            const int r = region[static_cast<size_t>(from + step)];
            if (r < 0) continue;
            // A region that touches the ball on several sides is noted once; at most four
            // different ones fit in beside.
            bool again = false;
            for (int j = 0; j < k; ++j) again = again || beside[j] == r;
            if (!again) beside[k++] = r;
        }
        if (k == 0) continue;
        for (int to = stride; to < n - stride; ++to) {
            const int r = region[static_cast<size_t>(to)];
            if (r < 0) continue;
            for (int j = 0; j < k; ++j) {
                if (beside[j] == r) {
                    out.push_back(Move{from, to});
                    break;
                }
            }
        }
    }
}

// Cuts the list to the keep moves with the best estimates, but moves that complete a run stay on
// top of that number: with keep at 10 and 3 such moves, up to 13 remain, those 3 in front. A keep
// of zero or less means no limit.
void Solver::narrow(const SolverBoard& board, std::vector<Move>& moves, int keep) {
    if (keep <= 0 || static_cast<int>(moves.size()) <= keep) return;
    ordering_.prepare(board);
    ranked_.clear();
    std::vector<Move>& kept = kept_;
    kept.clear();
    for (size_t i = 0; i < moves.size(); ++i) {
        const Move& m = moves[i];
        if (board.wouldComplete(m.from, m.to)) {
            kept.push_back(m);
        } else {
            // Negated, so that the ascending sort puts the highest estimate first. Equal estimates
            // fall back on the index, and the earlier move wins.
            ranked_.emplace_back(-ordering_.estimate(m.from, m.to), static_cast<int>(i));
        }
    }
    const size_t n = std::min(ranked_.size(), static_cast<size_t>(keep));
    std::partial_sort(ranked_.begin(), ranked_.begin() + static_cast<std::ptrdiff_t>(n),
                      ranked_.end());
    for (size_t i = 0; i < n; ++i) kept.push_back(moves[static_cast<size_t>(ranked_[i].second)]);
    // The swap leaves the old list's storage in kept_ for the next call to reuse.
    moves.swap(kept);
}

std::vector<SolverMove> Solver::legalMoves(const Position& position) {
    const SolverBoard board(rules_, position);
    std::vector<Move> moves;
    listMoves(board, moves);
    std::vector<SolverMove> out;
    out.reserve(moves.size());
    for (const Move& m : moves)
        out.push_back(SolverMove{board.unframed(m.from), board.unframed(m.to)});
    return out;
}

// Plays the move on the caller's board, values what follows and puts the board back, so callers
// can try one move after another on the same board. The depth counts the replies that may still
// follow runs: at depth 1 a run is followed by the best reply, and a run made by that reply is
// evaluated without another.
double Solver::valueOf(SolverBoard& board, const Move& move, int depth) {
    SolverBoard& saved = saved_[static_cast<size_t>(depth)];
    saved.restore(board);
    const SolverBoard::Outcome o = board.play(move.from, move.to);
    double value = weights_.points * o.points;
    if (o.line && depth > 0) {
        value += bestReply(board, depth - 1);
    } else {
        // Reached with a run only when no depth is left. The balls that the run held back are then
        // grown before the board is evaluated, and the points this brings are counted.
        if (o.line) value += weights_.points * board.grow();
        if (o.displaced) value -= weights_.displaced;
        ++judged_;
        value += evaluation_.evaluate(board);
    }
    board.restore(saved);
    return value;
}

double Solver::bestReply(SolverBoard& board, int depth) {
    // The reference stays good through the loop below, as the nested calls use the lists of lower
    // depths.
    std::vector<Move>& moves = moves_[static_cast<size_t>(depth)];
    listMoves(board, moves);
    narrow(board, moves, weights_.breadth);
    if (moves.empty()) {
        ++judged_;
        return evaluation_.evaluate(board);
    }
    double best = -1e300;
    for (const Move& m : moves) best = std::max(best, valueOf(board, m, depth));
    return best;
}

// The value of a move with the best reply to it, averaged over the samples. With samples at 0
// there is a single pass through play, without drawn balls, and the penalty for a displaced ball
// applies in that case alone.
double Solver::lookFurther(SolverBoard& board, const Move& move, uint64_t positionKey) {
    const int depth = std::max(0, weights_.lineDepth);
    // One slot above those that valueOf uses under bestReply; sharing one would lose the board to
    // return to between samples.
    SolverBoard& saved = saved_[static_cast<size_t>(depth) + 1];
    saved.restore(board);
    double total = 0.0;
    const int samples = std::max(1, weights_.samples);
    for (int s = 0; s < samples; ++s) {
        SolverBoard::Outcome o;
        if (weights_.samples > 0) {
            // The same draws for every move compared, so that they differ by the move alone.
            SplitMix random(positionKey + static_cast<uint64_t>(s) * 0x632BE59BD9B4E019ull);
            o = board.playDrawn(move.from, move.to, [&random](int n) { return random.below(n); });
        } else {
            o = board.play(move.from, move.to);
        }
        double value = weights_.points * o.points;
        if (o.displaced && weights_.samples == 0) value -= weights_.displaced;
        value += bestReply(board, depth);
        total += value;
        board.restore(saved);
    }
    return total / samples;
}

SolverMove Solver::pick(const Position& position, int budgetMs) {
    // Counts the boards evaluated during this call. The budget is measured in these and not by a
    // clock, so the choice does not depend on the machine's speed.
    judged_ = 0;
    SolverBoard board(rules_, position);
    std::vector<Move> moves;
    listMoves(board, moves);
    if (moves.empty()) return SolverMove{};
    const int depth = std::max(0, weights_.lineDepth);
    auto framedMove = [&board](const Move& m) {
        return SolverMove{board.unframed(m.from), board.unframed(m.to)};
    };

    // A run that can be made is made: it scores, frees its cells and brings no new balls. Which
    // one is for what follows it to say.
    std::vector<Move> runs;
    for (const Move& m : moves) {
        if (board.wouldComplete(m.from, m.to)) runs.push_back(m);
    }
    if (!runs.empty()) {
        Move best = runs.front();
        double bestValue = -1e300;
        for (const Move& m : runs) {
            const double v = valueOf(board, m, depth);
            // Strictly greater, so the first of equal runs is kept.
            if (v > bestValue) {
                bestValue = v;
                best = m;
            }
        }
        return framedMove(best);
    }

    // No move here completes a run, so a rootBreadth above zero is a true upper limit on what
    // remains.
    narrow(board, moves, weights_.rootBreadth);
    std::vector<Scored> scored;
    scored.reserve(moves.size());
    for (const Move& m : moves) scored.push_back(Scored{m, valueOf(board, m, depth)});
    // Best first; among equals the earlier in board order, so that the choice is repeatable.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.value > b.value; });

    // The most promising moves are looked at a move further, best first, while the budget lasts;
    // once any is, only moves looked at that far are compared.
    const int64_t budget = static_cast<int64_t>(std::max(0, budgetMs)) * kBoardsPerMs;
    const uint64_t key = keyOf(board);
    Scored best = scored.front();
    bool further = false;
    // A first guess at what one further look costs: the boards judged so far, once for each
    // sample. With 60 boards and 4 samples that is 240, so a budget under 300 ends the loop before
    // its first look. After each look the real cost of that move takes its place.
    int64_t cost = judged_ * std::max(1, weights_.samples);
    for (const Scored& s : scored) {
        if (judged_ + cost > budget) break;
        const int64_t before = judged_;
        const double v = lookFurther(board, s.move, key);
        cost = judged_ - before;
        // The first value found by looking further replaces the best even when it is lower, since
        // the two were not measured alike. If the front move had 50 and now gets 30, then 30 is
        // what the next one has to beat.
        if (!further || v > best.value) best = Scored{s.move, v};
        further = true;
    }
    return framedMove(best.move);
}
