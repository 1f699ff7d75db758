// The solver's own copy of a position, made for trying thousands of moves: the board framed by a
// ring of wall cells, so that a walk or a line scan stops at the edge without a bounds check, and
// a move played and taken back without allocating. It follows the rules of the game's model; the
// model stays the judge of what is legal (the tests hold the two together).
#pragma once

#include <cstdint>
#include <vector>

#include "game/model/Position.h"
#include "game/model/Rules.h"

class SolverBoard {
public:
    // A cell holds a wall, nothing (a free cell, which a preview ball may stand on) or a ball,
    // written as its colour + 1.
    static constexpr int8_t kWall = -1;
    static constexpr int8_t kFree = 0;

    // A preview ball: its framed cell and its colour.
    struct Preview {
        int cell = 0;
        int colour = 0;
    };

    // What playing a move did.
    struct Outcome {
        int points = 0;          // of the moved ball's runs, or of the grown balls' runs
        bool line = false;       // the moved ball completed a run: nothing grew
        bool displaced = false;  // it stopped on a preview ball, which went elsewhere
    };

    SolverBoard() = default;
    SolverBoard(const Rules& rules, const Position& position);

    int size() const { return size_; }
    int stride() const { return stride_; }
    int colours() const { return colours_; }
    int runLength() const { return runLength_; }
    int previewCount() const { return previewCount_; }
    int framedCount() const { return static_cast<int>(cells_.size()); }
    // Between the game's cell numbers (row-major, no frame) and the framed ones.
    int framed(int index) const { return (index / size_ + 1) * stride_ + index % size_ + 1; }
    int unframed(int framed) const { return (framed / stride_ - 1) * size_ + framed % stride_ - 1; }

    int8_t at(int framed) const { return cells_[static_cast<size_t>(framed)]; }
    bool isBall(int framed) const { return at(framed) > 0; }
    bool isFree(int framed) const { return at(framed) == kFree; }
    const std::vector<int8_t>& cells() const { return cells_; }
    const std::vector<Preview>& previews() const { return previews_; }
    // The four line directions (row, column, both diagonals) as steps between framed cells.
    const int* directions() const { return directions_; }
    bool hasPreviewOn(int framed) const;
    // Whether the ball on `from`, sent to `to`, would complete a run there.
    bool wouldComplete(int from, int to) const;
    // Every line segment of the run length on the board (in the four directions), as runLength()
    // framed cells each, one segment after the other.
    std::vector<int> segments() const;

    // Sends the ball on `from` to `to` (a free cell the caller knows it can reach) and plays the
    // rest of the turn as far as it is known: its runs, or else the preview balls growing, each
    // checked for runs. A preview ball that the move displaced is left out: where it lands is the
    // next draw's to say.
    Outcome play(int from, int to);
    // The same turn with the unknown drawn from `draw` (a number in 0..n−1 for a choice among
    // n): the displaced preview ball's new cell, then the colours and cells of the next preview
    // balls, in the order the game draws them, so that the board stands as the next turn sees it.
    template <class Draw>
    Outcome playDrawn(int from, int to, Draw&& draw);

    // Grows the preview balls in their order, each checked for runs; returns their points.
    int grow();
    // Removes the runs of at least the run length through `at` and returns their points (0 when
    // there is none).
    int removeRuns(int at);

    // Takes back everything since `saved` was copied from this board (no allocation).
    void restore(const SolverBoard& saved);

private:
    void moveBall(int from, int to) {
        cells_[static_cast<size_t>(to)] = cells_[static_cast<size_t>(from)];
        cells_[static_cast<size_t>(from)] = kFree;
    }
    // Drops the preview ball on `framed`, if any; true when there was one.
    bool dropPreview(int framed);
    // A free cell without a preview ball, the `k`-th in board order.
    int emptyCell(int k) const;
    int emptyCount() const;

    int size_ = 0, stride_ = 0, colours_ = 0, runLength_ = 0, previewCount_ = 0;
    int directions_[4] = {1, 0, 0, 0};
    std::vector<int8_t> cells_;
    std::vector<Preview> previews_;
};

template <class Draw>
SolverBoard::Outcome SolverBoard::playDrawn(int from, int to, Draw&& draw) {
    Outcome outcome;
    moveBall(from, to);
    outcome.points = removeRuns(to);
    outcome.line = outcome.points > 0;
    if (outcome.line) return outcome;
    std::vector<Preview> growing;
    growing.reserve(previews_.size() + 1);
    int displacedColour = -1;
    for (const Preview& p : previews_) {
        if (p.cell == to) {
            displacedColour = p.colour;
        } else {
            growing.push_back(p);
        }
    }
    outcome.displaced = displacedColour >= 0;
    // Drawn cells must avoid the preview balls still waiting, which the game counts as taken.
    previews_ = growing;
    if (outcome.displaced) {
        const int n = emptyCount();
        if (n > 0) {
            const int cell = emptyCell(draw(n));
            previews_.push_back(Preview{cell, displacedColour});
            growing.push_back(Preview{cell, displacedColour});
        }
    }
    std::vector<Preview> next;
    std::vector<int> colours;
    for (int k = 0; k < previewCount_; ++k) colours.push_back(draw(colours_));
    for (int k = 0; k < previewCount_; ++k) {
        const int n = emptyCount();
        if (n == 0) break;
        const Preview p{emptyCell(draw(n)), colours[static_cast<size_t>(k)]};
        next.push_back(p);
        previews_.push_back(p);
    }
    previews_ = growing;
    outcome.points = grow();
    previews_ = next;
    return outcome;
}
