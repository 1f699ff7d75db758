// Counting the runs of a game.
#include "services/GameRecord.h"

#include <algorithm>
#include <limits>

int64_t GameRecord::capped(int64_t a, int64_t b) {
    int64_t sum = 0;
    // The builtin returns true when the sum does not fit. With counts of zero or more that happens
    // only upwards, so the largest number is the right bound.
    if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<int64_t>::max();
    return sum;
}

void GameRecord::countRun(int length) {
    if (length < kShortestRun) return;
    // A run of 7 goes to index 2; one of 12 is cut to 9 and goes to index 4.
    int64_t& count = runs[static_cast<size_t>(std::min(length, kLongestRun) - kShortestRun)];
    count = capped(count, 1);
}

int64_t GameRecord::lines() const {
    int64_t n = 0;
    for (int64_t r : runs) n = capped(n, r);
    return n;
}

int GameRecord::longestRun() const {
    for (int k = kRunLengths - 1; k >= 0; --k) {
        if (runs[static_cast<size_t>(k)] > 0) return kShortestRun + k;
    }
    return 0;
}
