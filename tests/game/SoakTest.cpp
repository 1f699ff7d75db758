// Whole games played through the screen by a bot that taps random legal moves, with the frames a
// real run would have: after every turn the cells show the rules' position, and the stored game is
// the one before the move. The rules' own soak of two hundred games runs on the model alone.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/runtime/Director.h"
#include "game/PlayFixture.h"
#include "services/GameOptions.h"
#include "support/Bot.h"

using namespace kovrat;
using ktest::BoardText;

namespace {
// Played in two slices, which the test runner can run side by side.
constexpr int kGames = 40;
constexpr int kSlices = 2;
// A small window: the same frames are drawn, with far fewer pixels each.
constexpr int kWindowWidth = 90, kWindowHeight = 160;

struct GameStats {
    int turns = 0;
    bool full = false;   // ended with a full board
    bool stuck = false;  // no ball could move, with free cells left
};

class SoakBase : public ktest::PlayFixture {
protected:
    SoakBase() : PlayFixture(kWindowWidth, kWindowHeight, 1) {}
    // Every game enters a play screen of its own.
    void SetUp() override {}

    void tapIndex(int index) { tapCell(index / 9, index % 9); }

    GameStats play(uint32_t seed) {
        GameStats stats;
        Random::seed(seed);
        enter(false);
        ktest::Bot bot(seed);
        const double frame = Director::getInstance()->getAnimationInterval();
        int lastScore = 0;
        for (;;) {
            if (probe.boardFull()) {
                stats.full = true;
                break;
            }
            ktest::BotMove m = bot.pick(probe.game());
            if (m.steps == 0) {
                stats.stuck = true;
                break;
            }
            const BoardText before = board();
            const int scoreBefore = probe.score();
            tapIndex(m.from);
            // The clock may tick in the frame of the first tap; the move starts in the next one.
            const int timeBefore = probe.playTime();
            tapIndex(m.to);
            // Just past the move: the second tap's frame already counts.
            h.frames(static_cast<int>(std::ceil(m.steps * GameOptions::getStepSeconds() / frame)));
            ++stats.turns;

            SCOPED_TRACE(::testing::Message() << "seed " << seed << " turn " << stats.turns);
            EXPECT_TRUE(probe.takesInput());
            EXPECT_EQ(probe.phase(), probe.boardFull() ? PlayScreen::Phase::Over
                                                       : PlayScreen::Phase::Idle);
            EXPECT_EQ(probe.cells().size(), 81u);
            EXPECT_EQ(shown(), board());
            EXPECT_LE(probe.nextCells().size(), 3u);
            for (LineCell* c : probe.nextCells()) EXPECT_EQ(c->getType(), NEXT);
            EXPECT_EQ(probe.selectedCell(), nullptr);
            EXPECT_GE(probe.score(), lastScore);
            lastScore = probe.score();
            if (probe.boardFull()) {
                // A finished game is no longer offered for resume.
                EXPECT_EQ(store()->getStringForKey("KEY_LOAD", "?"), "");
            } else {
                Variant v =
                    JSONUtils::gI()->valueFromString(store()->getStringForKey("KEY_LOAD", ""));
                EXPECT_EQ(v.getType(), Variant::Type::VECTOR);
                if (v.getType() == Variant::Type::VECTOR) {
                    EXPECT_EQ(ktest::textOfRecord(v.asVector()), before);
                }
                EXPECT_EQ(store()->getIntegerForKey("KEY_LOAD_TIME", -1), timeBefore);
                EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_CURSCORE", -1), scoreBefore);
            }
            if (::testing::Test::HasFailure()) break;
        }
        return stats;
    }
};

class Soak : public SoakBase, public ::testing::WithParamInterface<int> {};
class SoakReplay : public SoakBase {};

}  // namespace

TEST_P(Soak, SeededGamesToTheEnd) {
    auto start = std::chrono::steady_clock::now();
    int full = 0, stuck = 0, turns = 0;
    const int games = kGames / kSlices;
    const uint32_t first = static_cast<uint32_t>(GetParam() * games + 1);
    for (uint32_t seed = first; seed < first + games; ++seed) {
        GameStats s = play(seed);
        full += s.full;
        stuck += s.stuck;
        turns += s.turns;
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
    }
    EXPECT_EQ(full + stuck, games);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seeds %u-%u: %d turns, %d full boards, %d without a legal move, %.1f s\n", first,
                first + games - 1, turns, full, stuck, seconds);
}

INSTANTIATE_TEST_SUITE_P(FortyGames, Soak, ::testing::Range(0, kSlices));

TEST_F(SoakReplay, ASeededGameReplaysMoveForMove) {
    std::vector<BoardText> runs[2];
    for (auto& run : runs) {
        Random::seed(77);
        enter(false);
        ktest::Bot bot(77);
        const double frame = Director::getInstance()->getAnimationInterval();
        for (int turn = 0; turn < 15 && !probe.boardFull(); ++turn) {
            ktest::BotMove m = bot.pick(probe.game());
            if (!m.steps) break;
            tapIndex(m.from);
            tapIndex(m.to);
            h.frames(static_cast<int>(std::ceil(m.steps * 0.01 / frame)));
            run.push_back(board());
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0].size(), 15u);
}
