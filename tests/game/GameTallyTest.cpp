// The count of a game in progress, made from the rules' results, and its stored form; the random
// source of a seeded game, which a resume moves on to where the game stood.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "engine/base/Random.h"
#include "game/EngineRandom.h"
#include "game/GameRandom.h"
#include "game/GameTally.h"
#include "game/model/GameModel.h"
#include "support/PlayProbe.h"
#include "support/ScriptedRandom.h"

using ktest::entriesOf;

TEST(GameTally, CountsTheRunsOfEveryTurnAndUndoTakesTheLastBack) {
    GameModel game;
    // A run of five made by the move; then a move that makes none, after which the preview ball
    // grows into a run of six.
    game.load(entriesOf({"1111.....", "", "000a00...", "", "....1....", "", "", "", "2........"}),
              0, 0);
    GameTally tally;
    tally.start(7u);
    ktest::ScriptedRandom random;
    const TurnResult five = game.move(4 * 9 + 4, 4, random);
    ASSERT_EQ(five.arrival.runs, std::vector<int>{5});
    tally.countTurn(five);
    const TurnResult six = game.move(8 * 9, 8 * 9 + 1, random);
    ASSERT_FALSE(six.arrival.removed());
    ASSERT_EQ(six.spawn.checks.size(), 1u);
    ASSERT_EQ(six.spawn.checks[0].runs, std::vector<int>{6});
    tally.countTurn(six);
    // A refused move is no move.
    tally.countTurn(game.move(8 * 9 + 1, 8 * 9 + 1, random));

    EXPECT_EQ(tally.record().moves, 2);
    EXPECT_EQ(tally.record().runs, (GameRecord::RunCounts{1, 1, 0, 0, 0}));
    EXPECT_EQ(tally.record().seed, std::optional<uint32_t>(7u));
    tally.countUndo();
    EXPECT_EQ(tally.record().moves, 1);
    EXPECT_EQ(tally.record().runs, (GameRecord::RunCounts{1, 0, 0, 0, 0}));
    EXPECT_EQ(tally.record().undos, 1);
    EXPECT_EQ(tally.record().seed, std::optional<uint32_t>(7u));
}

TEST(GameTally, TheStoredFormReadsBackAndADamagedOneIsRefused) {
    GameTally played;
    played.start(4294967295u);
    TurnResult turn;
    turn.route = {1};
    turn.arrival.runs = {7, 5};
    played.countTurn(turn);
    played.countTurn(turn);
    played.countUndo();
    const std::string text = played.stored(321);
    EXPECT_EQ(text, "1 1 4294967295 321 1 0 1 0 0");

    GameTally read;
    uint64_t draws = 0;
    ASSERT_TRUE(read.restore(text, draws));
    EXPECT_EQ(draws, 321u);
    EXPECT_EQ(read.record().moves, 1);
    EXPECT_EQ(read.record().undos, 1);
    EXPECT_EQ(read.record().seed, std::optional<uint32_t>(4294967295u));
    EXPECT_EQ(read.record().runs, played.record().runs);
    // Without a seed no draws are kept.
    GameTally plain;
    plain.start(std::nullopt);
    EXPECT_EQ(plain.stored(99), "0 0 - 0 0 0 0 0 0");
    ASSERT_TRUE(read.restore(plain.stored(0), draws));
    EXPECT_FALSE(read.record().seed.has_value());

    for (const char* damaged :
         {"", "3 0 - 0 0 0 0 0", "3 0 - 0 0 0 0 0 0 9", "-1 0 - 0 0 0 0 0 0", "3 -2 - 0 0 0 0 0 0",
          "3 0 x7 0 0 0 0 0 0", "3 0 7x 0 0 0 0 0 0", "3 0 4294967296 0 0 0 0 0 0",
          "3 0 7 10000001 0 0 0 0 0", "3 0 7 0 0 -1 0 0 0"}) {
        SCOPED_TRACE(damaged);
        GameTally kept;
        kept.start(5u);
        uint64_t d = 17;
        EXPECT_FALSE(kept.restore(damaged, d));
        EXPECT_EQ(d, 17u);
        EXPECT_EQ(kept.record().seed, std::optional<uint32_t>(5u));
        EXPECT_EQ(kept.record().moves, 0);
    }
}

// A stored count may sit at the top of its range (an edited settings file, a very long game):
// counting on keeps it there, and a number past the range is refused rather than wrapped round.
TEST(GameTally, CountsAtTheTopOfTheirRangeStayThere) {
    GameTally tally;
    uint64_t draws = 0;
    ASSERT_TRUE(tally.restore("2147483647 2147483647 - 0 9223372036854775807 0 0 0 0", draws));
    TurnResult turn;
    turn.route = {1};
    turn.arrival.runs = {5};
    tally.countTurn(turn);
    EXPECT_EQ(tally.record().moves, INT_MAX);
    EXPECT_EQ(tally.record().runs[0], INT64_MAX);
    tally.countUndo();
    EXPECT_EQ(tally.record().undos, INT_MAX);
    // What it stores reads back.
    GameTally again;
    EXPECT_TRUE(again.restore(tally.stored(0), draws));
    EXPECT_EQ(again.record().undos, INT_MAX);

    for (const char* beyond :
         {"2147483648 0 - 0 0 0 0 0 0", "0 2147483648 - 0 0 0 0 0 0",
          "0 0 - 0 9223372036854775808 0 0 0 0", "99999999999999999999 0 - 0 0 0 0 0 0"}) {
        SCOPED_TRACE(beyond);
        GameTally kept;
        kept.start(5u);
        EXPECT_FALSE(kept.restore(beyond, draws));
        EXPECT_EQ(kept.record().moves, 0);
    }
}

TEST(GameRandom, ASeededSourceIsItsSeedAloneAndAResumeGoesOnWhereItStood) {
    kovrat::Random::seed(1);
    GameRandom seeded(2026u);
    SeededRandom same(2026u);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 40; ++i) {
        drawn.push_back(seeded.next());
        EXPECT_EQ(drawn.back(), same.next());
    }
    EXPECT_EQ(seeded.draws(), 40u);
    // The engine's source is left alone.
    kovrat::Random::seed(1);
    const int32_t engineFirst = kovrat::Random::next();
    kovrat::Random::seed(1);
    GameRandom resumed = GameRandom::resumed(2026u, 25);
    EXPECT_EQ(resumed.draws(), 25u);
    for (size_t i = 25; i < drawn.size(); ++i) EXPECT_EQ(resumed.next(), drawn[i]);
    EXPECT_EQ(kovrat::Random::next(), engineFirst);
    // A copy is the source as it stands: undo goes back to one.
    GameRandom copy = resumed;
    EXPECT_EQ(copy.next(), resumed.next());

    // Without a seed the source it was given (on the screen, the engine's) is drawn from, and
    // counted; a copy draws from the same source, where it stands.
    kovrat::Random::seed(1);
    kovrat::Random::next();
    const int32_t engineSecond = kovrat::Random::next();
    kovrat::Random::seed(1);
    EngineRandom engine;
    GameRandom plain(std::nullopt, &engine);
    EXPECT_FALSE(plain.seed().has_value());
    EXPECT_EQ(plain.next(), engineFirst);
    EXPECT_EQ(plain.draws(), 1u);
    GameRandom later = plain;
    EXPECT_EQ(later.next(), engineSecond);
    EXPECT_EQ(later.draws(), 2u);
}
