// A seed deals the same game wherever it is played (the game of the day is the same for every
// player): the draws of a seed are fixed numbers, not whatever a standard library's
// distribution makes of the generator. The web build runs this under another library.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Random.h"
#include "game/model/GameModel.h"
#include "support/PlayProbe.h"

TEST(Seed, DrawsAreTheSameNumbersWithEveryLibrary) {
    // The numbers the desktop program has always drawn from this seed (its recorded games and
    // the golden traces were made with them).
    const std::vector<int32_t> expected = {688697707, 846273005, 1740094710, 1709483572};
    SeededRandom seeded(20261224u);
    kovrat::Random::seed(20261224u);
    for (int32_t value : expected) {
        EXPECT_EQ(seeded.next(), value);
        EXPECT_EQ(kovrat::Random::next(), value);
    }
}

TEST(Seed, TheSameSeedDealsTheSameBoard) {
    GameModel game;
    SeededRandom random(20261224u);
    game.deal(random);
    std::string board;
    for (const std::string& row : ktest::textOf(game.position().cells)) board += row + "/";
    EXPECT_EQ(board,
              ".......7a/6.....4../...0..g../........./........./.e......./........./....5...4/"
              "........./")
        << "the deal the desktop program has always made of this seed";
}
