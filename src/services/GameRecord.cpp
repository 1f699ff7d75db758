// Counting the runs of a game.
#include "services/GameRecord.h"

#include <algorithm>

// Tallies runs by length, shortest first: runs under kShortestRun are ignored, and those over
// kLongestRun share its slot, so longestRun never reports more.
void GameRecord::countRun(int length) {
    if (length < kShortestRun) return;
    ++runs[static_cast<size_t>(std::min(length, kLongestRun) - kShortestRun)];
}

int64_t GameRecord::lines() const {
    int64_t n = 0;
    for (int64_t r : runs) n += r;
    return n;
}

int GameRecord::longestRun() const {
    for (int k = kRunLengths - 1; k >= 0; --k) {
        if (runs[static_cast<size_t>(k)] > 0) return kShortestRun + k;
    }
    return 0;
}
