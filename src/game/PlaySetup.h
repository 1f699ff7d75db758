// How a play screen starts its first game: a new game under these rules, dealt from the seed (or
// from the unseeded source without one), or the stored game resumed instead. Later new games on
// the same screen (from its panels) are dealt without a seed.
#pragma once

#include <cstdint>
#include <optional>

#include "game/model/Rules.h"

struct PlaySetup {
    Rules rules;
    std::optional<uint32_t> seed;
    bool resume = false;

    static PlaySetup resumed() {
        PlaySetup setup;
        setup.resume = true;
        return setup;
    }
    static PlaySetup seeded(uint32_t seed) {
        PlaySetup setup;
        setup.seed = seed;
        return setup;
    }
};
