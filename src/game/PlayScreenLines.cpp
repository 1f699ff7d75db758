// Runs of five or more balls of one colour through a cell: found along its row, column and both
// diagonals, removed, and scored j × (j − 4) for j balls in all.
#include <algorithm>
#include <climits>
#include <vector>

#include "game/PlayScreen.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
constexpr int kRun = 5;
}  // namespace

bool PlayScreen::checkEat(LineCell* cell) {
    if (!cell || cells.size() != static_cast<size_t>(kBoardSize * kBoardSize)) return false;
    const int x = static_cast<int>(cell->getPos().x);
    const int y = static_cast<int>(cell->getPos().y);
    const int colour = cell->getValue();
    const int m = std::min(x, y);
    const int a = std::min(x, kBoardSize - 1 - y);

    // Row, column, diagonal (down-right), anti-diagonal (up-right), each from one edge to the
    // other. A line keeps the first run of five or more that the scan meets.
    std::vector<LineCell*> runs[4];
    bool collecting[4] = {true, true, true, true};
    for (int i = 0; i < kBoardSize; ++i) {
        const int at[4][2] = {{i, y}, {x, i}, {x - m + i, y - m + i}, {x - a + i, y + a - i}};
        for (int line = 0; line < 4; ++line) {
            const int c = at[line][0], r = at[line][1];
            if (c < 0 || c >= kBoardSize || r < 0 || r >= kBoardSize) continue;
            LineCell* other = cells[static_cast<size_t>(r * kBoardSize + c)];
            std::vector<LineCell*>& run = runs[line];
            if (other->getType() == BALL && other->getValue() == colour) {
                if (collecting[line]) run.push_back(other);
            } else if (run.size() >= static_cast<size_t>(kRun)) {
                collecting[line] = false;
            } else {
                run.clear();
            }
        }
    }

    // Where runs cross, the shared cell counts (and bursts) once for each run.
    int j = 0;
    for (const std::vector<LineCell*>& run : runs) {
        if (run.size() < static_cast<size_t>(kRun)) continue;
        for (LineCell* removed : run) {
            ++j;
            removed->effectDestroy();
        }
    }
    // A score resumed from a stored value stays at the top of its range.
    const int gain = j * (j - 4);
    score = score > INT_MAX - gain ? INT_MAX : score + gain;
    showScore();
    if (j >= kRun) {
        SoundManager::gI()->playSound("sound/destroy.wav");
        return true;
    }
    return false;
}
