// Where the rules get their random numbers: uniform integers in 0..2147483647, one per draw. The
// game passes the engine's source; tests, bots and benchmarks pass a seeded or scripted one.
#pragma once

#include <cstdint>
#include <random>

class RandomSource {
public:
    static constexpr int32_t kMax = 2147483647;
    virtual ~RandomSource() = default;
    virtual int32_t next() = 0;
};

// A seeded source that draws the same numbers as the engine's generator seeded with the same
// value, so a game played on the rules alone replays a game played on the screen. A draw is the
// generator's top 31 bits: std::uniform_int_distribution would be each standard library's own
// (the browser build's gives other numbers), and a seed must deal the same game everywhere.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed) : engine_(seed) {}
    int32_t next() override { return static_cast<int32_t>(engine_() >> 1); }

private:
    std::mt19937 engine_;
};
