// The engine's random source: uniform integers in 0..2147483647. Seedable, and scriptable by tests
// (a scripted sequence is served first, then the seeded generator takes over).
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace kovrat {

class Random {
public:
    static constexpr int32_t kMax = 2147483647;

    static int32_t next();
    static void seed(uint32_t value);
    static void seedFromClock();
    // The next draws return these values in order (each must lie in 0..kMax).
    static void script(const std::vector<int32_t>& values);
    static size_t scriptedLeft();
    // Number of draws since the last seed or script: lets tests check how many numbers a step used.
    static uint64_t drawCount();
};

}  // namespace kovrat
