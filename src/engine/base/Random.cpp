// One generator for the game's draws; the particle systems keep their own so that effects never
// change the game's sequence.
#include "engine/base/Random.h"

#include <chrono>

namespace kovrat {

namespace {
struct State {
    std::mt19937 engine{20261223u};
    std::deque<int32_t> scripted;
    uint64_t draws = 0;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

int32_t Random::next() {
    State& s = state();
    ++s.draws;
    if (!s.scripted.empty()) {
        int32_t v = s.scripted.front();
        s.scripted.pop_front();
        return v;
    }
    // The top 31 bits, as GameModel's SeededRandom draws them: the same numbers from the same seed
    // with any standard library (a uniform_int_distribution is each library's own).
    return static_cast<int32_t>(s.engine() >> 1);
}

void Random::seed(uint32_t value) {
    State& s = state();
    s.engine.seed(value);
    s.scripted.clear();
    s.draws = 0;
}

void Random::seedFromClock() {
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::random_device rd;
    seed(static_cast<uint32_t>(now) ^ rd());
}

void Random::script(const std::vector<int32_t>& values) {
    State& s = state();
    s.scripted.assign(values.begin(), values.end());
    s.draws = 0;
}

size_t Random::scriptedLeft() { return state().scripted.size(); }

uint64_t Random::drawCount() { return state().draws; }

}  // namespace kovrat
