// The engine's random source as the rules take it: the game's draws all come from there, so a
// seeded engine replays a game.
#pragma once

#include "engine/base/Random.h"
#include "game/model/RandomSource.h"

class EngineRandom : public RandomSource {
public:
    int32_t next() override { return kovrat::Random::next(); }
};
