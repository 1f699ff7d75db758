// The random source of one game: a source it is given (the engine's, on the screen), or for a
// seeded game a generator of its own started from the seed, so that its deal and every later draw
// follow from the seed alone. Draws are counted: a resume brings a seeded source back to where the
// stored position left it, and a copy is the source as it stands (undo keeps one from before the
// move).
#pragma once

#include <cstdint>
#include <optional>

#include "game/model/RandomSource.h"

class GameRandom : public RandomSource {
public:
    // More draws than any game makes: a stored count beyond it is damaged.
    static constexpr uint64_t kMaxDraws = 10000000;

    // Without a seed the draws come from `unseeded` (not owned; it outlives every copy), and are
    // 0 when there is none.
    explicit GameRandom(std::optional<uint32_t> seed = std::nullopt,
                        RandomSource* unseeded = nullptr);
    // A seeded source moved on by `draws` numbers (at most kMaxDraws).
    static GameRandom resumed(uint32_t seed, uint64_t draws);

    int32_t next() override;
    const std::optional<uint32_t>& seed() const { return seed_; }
    uint64_t draws() const { return draws_; }

private:
    std::optional<uint32_t> seed_;
    SeededRandom seeded_;
    RandomSource* unseeded_ = nullptr;
    uint64_t draws_ = 0;
};
