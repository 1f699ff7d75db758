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
// value, so a game played on the rules alone replays a game played on the screen.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed) : engine_(seed) {}
    int32_t next() override { return dist_(engine_); }

private:
    std::mt19937 engine_;
    std::uniform_int_distribution<int32_t> dist_{0, kMax};
};
