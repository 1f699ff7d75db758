// Seeded games and the count kept of every game: the same seed with the same moves gives the same
// game, through undo and through a restart; moves, runs and undos are counted as played.
#include <vector>

#include "PlayFixture.h"
#include "support/Bot.h"

using namespace ktest;
using kovrat::Random;

namespace {

struct Played {
    std::vector<BotMove> moves;
    std::vector<BoardText> boards;  // the deal, then the board after each move
    std::vector<int> scores;
};

class SeededGame : public PlayFixture {
protected:
    void SetUp() override {}

    void newSeededGame(uint32_t seed) {
        enter(PlaySetup::seeded(seed));
    }

    // The wait is the walk's own length and a frame or two more.
    void play(const BotMove& m) {
        move(m.from / 9, m.from % 9, m.to / 9, m.to % 9, m.steps * LineCell::stepSeconds() + 0.04);
    }

    // A seeded game played by a bot; its moves come out of the boards, so the same boards give
    // the same moves.
    Played playSeeded(uint32_t seed, int moves) {
        newSeededGame(seed);
        Played p;
        p.boards.push_back(board());
        Bot bot(7);
        for (int i = 0; i < moves && !screen->isBoardFull(); ++i) {
            BotMove m = bot.pick(probe.game());
            if (m.steps == 0) break;
            play(m);
            p.moves.push_back(m);
            p.boards.push_back(board());
            p.scores.push_back(probe.score());
        }
        return p;
    }
};

}  // namespace

TEST_F(SeededGame, TheSameSeedAndMovesGiveTheSameGame) {
    const Played first = playSeeded(20261224, 20);
    ASSERT_EQ(first.moves.size(), 20u);
    // The random source in between is whatever it is: the seed decides.
    Random::seed(12345);
    const Played again = playSeeded(20261224, 20);
    EXPECT_EQ(again.boards, first.boards);
    EXPECT_EQ(again.scores, first.scores);
    EXPECT_EQ(probe.tally().seed, std::optional<uint32_t>(20261224u));
    // Another seed, another deal.
    newSeededGame(20261225);
    EXPECT_NE(board(), first.boards[0]);
}

TEST_F(SeededGame, UndoIsCountedAndTheMoveMadeAgainGivesTheSameTurn) {
    const Played first = playSeeded(99, 12);
    ASSERT_EQ(first.moves.size(), 12u);
    newSeededGame(99);
    for (size_t i = 0; i + 1 < first.moves.size(); ++i) play(first.moves[i]);
    // A different last move, taken back, then the game's own last move.
    const BotMove last = first.moves.back();
    Bot other(1234);
    BotMove detour = other.pick(probe.game());
    ASSERT_NE(detour.steps, 0);
    play(detour);
    screen->clickUndo(nullptr);
    EXPECT_EQ(board(), first.boards[first.boards.size() - 2]);
    play(last);
    EXPECT_EQ(board(), first.boards.back());
    EXPECT_EQ(probe.score(), first.scores.back());
    EXPECT_EQ(probe.tally().undos, 1);
    EXPECT_EQ(probe.tally().moves, 12);
}

TEST_F(SeededGame, AResumedSeededGameGoesOnAsIfNeverLeft) {
    const Played first = playSeeded(4242, 16);
    ASSERT_EQ(first.moves.size(), 16u);
    for (bool undoFirst : {false, true}) {
        SCOPED_TRACE(undoFirst ? "undo after the resume" : "played on at once");
        newSeededGame(4242);
        for (size_t i = 0; i < 8; ++i) play(first.moves[i]);
        // The program ends and starts again with another random source; the game resumes where
        // it was left, and undo goes back to the position before the last move, source and all.
        h.restart();
        Random::seed(777);
        enter(true);
        ASSERT_EQ(board(), first.boards[8]);
        EXPECT_EQ(probe.tally().seed, std::optional<uint32_t>(4242u));
        EXPECT_EQ(probe.tally().moves, 8);
        size_t next = 8;
        if (undoFirst) {
            screen->clickUndo(nullptr);
            ASSERT_EQ(board(), first.boards[7]);
            EXPECT_EQ(probe.tally().moves, 7);
            EXPECT_EQ(probe.tally().undos, 1);
            next = 7;
        }
        for (size_t i = next; i < first.moves.size(); ++i) {
            play(first.moves[i]);
            EXPECT_EQ(board(), first.boards[i + 1]) << "after move " << i + 1;
        }
    }
}

TEST_F(SeededGame, MovesAndRunsAreCountedAsPlayed) {
    enter(false);
    EXPECT_FALSE(probe.tally().seed.has_value());
    // A run of five, then a run of six crossing nothing, then a move that removes nothing.
    setBoard({"2222.2...", "", "", "333.33..1"});
    move(0, 5, 0, 4);
    EXPECT_EQ(probe.tally().runs, (GameRecord::RunCounts{1, 0, 0, 0, 0}));
    move(3, 8, 2, 8);
    setBoard({"", "", "", "333.33..3"});
    move(3, 8, 3, 3);
    EXPECT_EQ(probe.tally().runs, (GameRecord::RunCounts{1, 1, 0, 0, 0}));
    EXPECT_EQ(probe.tally().moves, 3);
    EXPECT_EQ(probe.tally().lines(), 2);
    EXPECT_EQ(probe.tally().longestRun(), 6);
    EXPECT_EQ(probe.tally().undos, 0);
    // Undo takes the move's count back and counts itself.
    setBoard({"1"});
    move(0, 0, 1, 0);
    EXPECT_EQ(probe.tally().moves, 4);
    screen->clickUndo(nullptr);
    EXPECT_EQ(probe.tally().moves, 3);
    EXPECT_EQ(probe.tally().undos, 1);
}
