// The solver's board: the turn as the model plays it, on framed cells.
#include "solver/SolverBoard.h"

#include <algorithm>

// Copies a position into a walled array and plays turns on it in place. The ball is shifted and
// the runs through its new cell are removed; only if there are none is a preview ball under it
// dropped and the rest grown, each followed by the same run removal. Preview balls live in a list
// beside the cells, so the cells under them read as free. To take a turn back, the caller hands
// restore a copy made beforehand.
SolverBoard::SolverBoard(const Rules& rules, const Position& position)
    : size_(rules.boardSize),
      stride_(rules.boardSize + 2),
      colours_(rules.colours),
      runLength_(rules.runLength),
      previewCount_(rules.previews) {
    directions_[0] = 1;
    directions_[1] = stride_;
    directions_[2] = stride_ + 1;
    directions_[3] = stride_ - 1;
    cells_.assign(static_cast<size_t>(stride_ * stride_), kWall);
    // A position with fewer cells than the rules ask for leaves the remainder free.
    const int n = std::min(rules.cellCount(), static_cast<int>(position.cells.size()));
    for (int i = 0; i < rules.cellCount(); ++i) {
        cells_[static_cast<size_t>(framed(i))] = kFree;
    }
    for (int i = 0; i < n; ++i) {
        const Cell& c = position.at(i);
        if (c.type == BALL)
            cells_[static_cast<size_t>(framed(i))] = static_cast<int8_t>(c.colour + 1);
    }
    previews_.reserve(static_cast<size_t>(rules.previews) + 1);
    for (int index : position.previews) {
        if (index < 0 || index >= n || position.at(index).type != NEXT) continue;
        previews_.push_back(Preview{framed(index), position.at(index).colour});
    }
}

bool SolverBoard::hasPreviewOn(int framed) const {
    for (const Preview& p : previews_) {
        if (p.cell == framed) return true;
    }
    return false;
}

bool SolverBoard::wouldComplete(int from, int to) const {
    const int8_t colour = cells_[static_cast<size_t>(from)];
    // The ball's old cell must not count: with runs of 5 and balls on columns 1 to 4, sending the
    // one on 1 to 5 leaves columns 2 to 5, a length of 4.
    auto same = [&](int c) { return c != from && cells_[static_cast<size_t>(c)] == colour; };
    for (int step : directions_) {
        int length = 1;
        for (int c = to - step; same(c); c -= step) ++length;
        for (int c = to + step; same(c); c += step) ++length;
        if (length >= runLength_) return true;
    }
    return false;
}

std::vector<int> SolverBoard::segments() const {
    std::vector<int> out;
    // Column and row steps of the four directions, to find the segments that fit on the board.
    const int dc[4] = {1, 0, 1, -1}, dr[4] = {0, 1, 1, 1};
    // Entry d of dc and dr must describe the same direction as directions_[d]: the bounds are
    // tested with the former, the cells listed with the latter.
    for (int d = 0; d < 4; ++d) {
        for (int row = 0; row < size_; ++row) {
            for (int column = 0; column < size_; ++column) {
                const int lastColumn = column + dc[d] * (runLength_ - 1);
                const int lastRow = row + dr[d] * (runLength_ - 1);
                if (lastColumn < 0 || lastColumn >= size_ || lastRow >= size_) continue;
                const int start = framed(row * size_ + column);
                for (int k = 0; k < runLength_; ++k) out.push_back(start + k * directions_[d]);
            }
        }
    }
    return out;
}

bool SolverBoard::dropPreview(int framed) {
    for (size_t i = 0; i < previews_.size(); ++i) {
        if (previews_[i].cell == framed) {
            // Erasing in place keeps the others in order, which decides the order they grow in.
            previews_.erase(previews_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

int SolverBoard::emptyCount() const {
    int n = 0;
    for (size_t i = 0; i < cells_.size(); ++i) n += cells_[i] == kFree;
    // Right only while each preview ball stands on a free cell of its own.
    return n - static_cast<int>(previews_.size());
}

int SolverBoard::emptyCell(int k) const {
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i] != kFree || hasPreviewOn(static_cast<int>(i))) continue;
        if (k-- == 0) return static_cast<int>(i);
    }
    return -1;
}

SolverBoard::Outcome SolverBoard::play(int from, int to) {
    Outcome outcome;
    moveBall(from, to);
    outcome.points = removeRuns(to);
    outcome.line = outcome.points > 0;
    // The preview balls stay, even one on `to`: removing the run has freed that cell again.
    if (outcome.line) return outcome;
    outcome.displaced = dropPreview(to);
    outcome.points = grow();
    return outcome;
}

int SolverBoard::grow() {
    int points = 0;
    for (const Preview& p : previews_) {
        int8_t& cell = cells_[static_cast<size_t>(p.cell)];
        if (cell != kFree) continue;
        cell = static_cast<int8_t>(p.colour + 1);
        // Runs go at once, so the next preview ball grows on a board already cleared of them.
        points += removeRuns(p.cell);
    }
    previews_.clear();
    return points;
}

int SolverBoard::removeRuns(int at) {
    const int8_t colour = cells_[static_cast<size_t>(at)];
    // Scanning for walls would run past the array, as nothing in the frame would stop it.
    if (colour <= 0) return 0;
    int removed = 0;
    int ends[4][2];
    bool found[4] = {false, false, false, false};
    // All four directions are measured before any cell is cleared; otherwise the first run removed
    // would take the shared cell from a crossing one.
    for (int d = 0; d < 4; ++d) {
        const int step = directions_[d];
        int back = at, ahead = at;
        while (cells_[static_cast<size_t>(back - step)] == colour) back -= step;
        while (cells_[static_cast<size_t>(ahead + step)] == colour) ahead += step;
        const int length = (ahead - back) / step + 1;
        if (length < runLength_) continue;
        found[d] = true;
        ends[d][0] = back;
        ends[d][1] = ahead;
        removed += length;
    }
    if (removed == 0) return 0;
    // Where runs cross, the shared cell counts once for each run, as the game scores it.
    for (int d = 0; d < 4; ++d) {
        if (!found[d]) continue;
        for (int c = ends[d][0]; c <= ends[d][1]; c += directions_[d]) {
            cells_[static_cast<size_t>(c)] = kFree;
        }
    }
    // With runs of 5, five balls give 5 * 1 = 5, six give 6 * 2 = 12, and two crossing fives 10 *
    // 6 = 60. The result is above 0 for any run, which play relies on to tell that one was made.
    return removed * (removed - (runLength_ - 1));
}

void SolverBoard::restore(const SolverBoard& saved) {
    // Only cells and preview balls are copied back, so both boards must have the same size.
    std::copy(saved.cells_.begin(), saved.cells_.end(), cells_.begin());
    previews_.assign(saved.previews_.begin(), saved.previews_.end());
}
