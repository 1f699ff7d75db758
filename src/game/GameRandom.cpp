/*
 * Counts every draw before choosing its source, so even the 0 given when there is neither seed nor
 * source moves the count on.
 */
#include "game/GameRandom.h"

#include <algorithm>

GameRandom::GameRandom(std::optional<uint32_t> seed, RandomSource* unseeded)
    : seed_(seed), seeded_(seed.value_or(0)), unseeded_(unseeded) {}

GameRandom GameRandom::resumed(uint32_t seed, uint64_t draws) {
    GameRandom random(seed);
    for (uint64_t i = std::min(draws, kMaxDraws); i > 0; --i) random.next();
    return random;
}

int32_t GameRandom::next() {
    ++draws_;
    if (seed_) return seeded_.next();
    return unseeded_ ? unseeded_->next() : 0;
}
