// A whole turn on the rules alone: the deal, a move and its route, the displaced preview ball,
// spawning, the record and undo, each with the random numbers it draws.
#include <gtest/gtest.h>

#include <climits>

#include "game/model/GameModel.h"
#include "support/PlayProbe.h"
#include "support/ScriptedRandom.h"

using ktest::BoardText;
using ktest::ScriptedRandom;

namespace {

GameModel gameOf(const BoardText& board, int score = 0, int playTime = 0) {
    GameModel game;
    game.load(ktest::entriesOf(board), score, playTime);
    return game;
}

BoardText text(const Position& p) {
    return ktest::textOf(p.cells);
}

BoardText normal(const BoardText& rows) {
    return ktest::textOf(gameOf(rows).position().cells);
}

}  // namespace

TEST(ModelDeal, EachBallDrawsItsCellThenItsColourAndTheDealIsTheRecord) {
    GameModel game;
    // Cell draws are taken modulo the empty cells left, colours modulo 8.
    ScriptedRandom random({10, 3, 10, 12, 0, 5, 80, 6, 1, 7, 2, 1, 40, 2, 77, 3, 0, 4});
    const Deal deal = game.deal(random);
    EXPECT_EQ(random.draws, 18u);
    ASSERT_EQ(deal.balls.size(), 6u);
    ASSERT_EQ(deal.previews.size(), 3u);
    // The tenth cell, then the tenth of those left (cell 11, 10 being taken), ...
    EXPECT_EQ(deal.balls[0].cell, 10);
    EXPECT_EQ(deal.balls[0].colour, 3);
    EXPECT_EQ(deal.balls[1].cell, 11);
    EXPECT_EQ(deal.balls[1].colour, 4);
    EXPECT_EQ(deal.balls[2].cell, 0);
    EXPECT_EQ(deal.previews[2].cell, 1);
    EXPECT_EQ(deal.previews[2].colour, 4);
    const Position& p = game.position();
    EXPECT_EQ(p.previews, (std::vector<int>{deal.previews[0].cell, deal.previews[1].cell, 1}));
    for (const Placed& b : deal.balls) EXPECT_EQ(p.at(b.cell), (Cell{BALL, b.colour}));
    for (const Placed& b : deal.previews) EXPECT_EQ(p.at(b.cell), (Cell{NEXT, b.colour}));
    EXPECT_EQ(text(game.record()), text(p));
    EXPECT_FALSE(game.canUndo());
}

TEST(ModelMove, RefusedMovesChangeNothingAndDrawNothing) {
    const BoardText board = {"12.", "3a."};
    struct Case {
        const char* name;
        int from, to;
    } cases[] = {
        {"from an empty cell", 2, 11}, {"from a preview ball", 10, 11}, {"onto a ball", 0, 1},
        {"onto its own cell", 0, 0},   {"walled in", 0, 2},             {"off the board", 0, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameModel game = gameOf(board, 7);
        ScriptedRandom random;
        const TurnResult turn = game.move(c.from, c.to, random);
        EXPECT_TRUE(turn.refused());
        EXPECT_EQ(random.draws, 0u);
        EXPECT_EQ(text(game.position()), normal(board));
        EXPECT_EQ(game.position().score, 7);
        EXPECT_FALSE(game.canUndo());
    }
}

TEST(ModelMove, AMoveWithoutALineGrowsThePreviewsAndAnnouncesNewOnes) {
    GameModel game = gameOf({"1.......a", "", "....b", "", "", "", "", "", "c"}, 12, 30);
    const Position before = game.position();
    // Three colours, then three cells (each taken among the empty cells left).
    ScriptedRandom random({5, 6, 7, 0, 0, 0});
    const TurnResult turn = game.move(0, 2, random);
    EXPECT_EQ(turn.route, (std::vector<int>{1, 2}));
    EXPECT_EQ(turn.colour, 1);
    EXPECT_FALSE(turn.arrival.removed());
    EXPECT_TRUE(turn.spawned);
    EXPECT_EQ(turn.spawn.colours, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(turn.spawn.placed, (std::vector<int>{0, 1, 3}));
    ASSERT_EQ(turn.spawn.grown.size(), 3u);
    EXPECT_EQ(turn.spawn.grown[0].cell, 8);
    EXPECT_EQ(turn.spawn.grown[2].cell, 72);
    EXPECT_EQ(turn.draws, 6u);
    EXPECT_FALSE(turn.boardFull);
    EXPECT_EQ(text(game.position()),
              normal({"fg1h....0", "", "....1", "", "", "", "", "", "2"}));
    EXPECT_EQ(game.position().previews, (std::vector<int>{0, 1, 3}));
    // The position before the move is the record, with its score and clock.
    EXPECT_EQ(text(game.record()), text(before));
    EXPECT_EQ(game.record().score, 12);
    EXPECT_EQ(game.record().playTime, 30);
    EXPECT_TRUE(game.canUndo());
}

TEST(ModelMove, OntoAPreviewBall) {
    // A line: the preview ball comes back, nothing grows, nothing is drawn.
    {
        GameModel game = gameOf({"1111c", "", "", "", "1"}, 0);
        ScriptedRandom random;
        const TurnResult turn = game.move(36, 4, random);
        EXPECT_EQ(turn.arrival.points, 5);
        EXPECT_TRUE(turn.previewReturned);
        EXPECT_FALSE(turn.spawned);
        EXPECT_EQ(random.draws, 0u);
        EXPECT_EQ(text(game.position()), normal({"....c"}));
        EXPECT_EQ(game.position().previews, (std::vector<int>{4}));
        EXPECT_EQ(game.position().score, 5);
    }
    // No line: the displaced preview ball goes to a random empty cell first, then grows with
    // the others.
    {
        GameModel game = gameOf({"1.c", "", "", "", "", "", "", "", "....d"}, 0);
        ScriptedRandom random({0, 4, 5, 6, 0, 0, 0});
        const TurnResult turn = game.move(0, 2, random);
        EXPECT_TRUE(turn.targetWasNext);
        EXPECT_EQ(turn.targetColour, 2);
        EXPECT_EQ(turn.displacedTo, 0);
        EXPECT_EQ(turn.draws, 7u);
        ASSERT_EQ(turn.spawn.grown.size(), 2u);
        EXPECT_EQ(turn.spawn.grown[0].cell, 76);
        EXPECT_EQ(turn.spawn.grown[1].cell, 0);
        EXPECT_EQ(text(game.position()),
                  normal({"2e1fg", "", "", "", "", "", "", "", "....3"}));
    }
}

TEST(ModelSpawn, FewEmptyCellsPlaceFewPreviewsAndAFullBoardEndsTheGame) {
    // Two empty cells: two preview balls, for the first two colours.
    // No runs anywhere: no colour comes twice in a row along any line.
    const BoardText board = {"01a345..0", "234567012", "456701234", "670123456", "012345670",
             "234567012", "456701234", "670123456", "012345670"};
    GameModel game = gameOf(board);
    ScriptedRandom random({1, 2, 3, 0, 0});
    SpawnResult spawn = game.randomNewBall(random);
    EXPECT_EQ(random.draws, 5u);
    EXPECT_EQ(spawn.placed, (std::vector<int>{6, 7, -1}));
    EXPECT_EQ(spawn.grown.size(), 1u);
    EXPECT_EQ(game.position().previews, (std::vector<int>{6, 7}));
    EXPECT_FALSE(game.isBoardFull());
    // No empty cell: none placed, the old ones grow, and the board is full.
    ScriptedRandom more({4, 5, 6});
    spawn = game.randomNewBall(more);
    EXPECT_EQ(more.draws, 3u);
    EXPECT_EQ(spawn.placed, (std::vector<int>{-1, -1, -1}));
    EXPECT_TRUE(game.position().previews.empty());
    EXPECT_TRUE(game.isBoardFull());
}

TEST(ModelSpawn, AGrowingBallMayCompleteALineWhoseCellsWaitForTheNextTurn) {
    GameModel game = gameOf({"2222c"}, 0);
    ScriptedRandom random({0, 0, 0, 0, 0, 0});
    const SpawnResult spawn = game.randomNewBall(random);
    // The new places were drawn before the line went.
    EXPECT_EQ(spawn.placed, (std::vector<int>{5, 6, 7}));
    ASSERT_EQ(spawn.checks.size(), 1u);
    EXPECT_EQ(spawn.checks[0].points, 5);
    EXPECT_EQ(text(game.position()), normal({".....aaa"}));
}

TEST(ModelUndo, BackToTheRecordOnceWithTheClockRunningOn) {
    GameModel game = gameOf({"1.a", "", "", "", "....b"}, 9, 5);
    EXPECT_FALSE(game.undo());  // nothing to take back after a load
    ScriptedRandom random({1, 2, 3, 0, 0, 0});
    const Position before = game.position();
    ASSERT_FALSE(game.move(0, 1, random).refused());
    game.tick();
    ASSERT_TRUE(game.undo());
    EXPECT_EQ(text(game.position()), text(before));
    EXPECT_EQ(game.position().score, 9);
    EXPECT_EQ(game.position().playTime, 6);
    // The preview balls as a rebuilt board lists them: in board order.
    EXPECT_EQ(game.position().previews, (std::vector<int>{2, 40}));
    EXPECT_FALSE(game.canUndo());
    EXPECT_FALSE(game.undo());
    game.newGame();
    EXPECT_FALSE(game.canUndo());
}

TEST(ModelRecord, RoundTripAndTolerance) {
    // A game in play reads back from its record as it was.
    GameModel game;
    ScriptedRandom random({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3});
    game.deal(random);
    GameModel copy;
    copy.load(game.recordEntries(), 0, 0);
    EXPECT_EQ(copy.position().cells, game.position().cells);

    // A short record fills the first cells; entries that cannot be read, or hold a state or a
    // colour the game cannot have, are empty; entries beyond the board are ignored.
    std::vector<RecordEntry> record = {
        {BALL, 3, true}, {BALL, 3, false}, {9, 2, true}, {-1, 0, true}, {BALL, 8, true},
        {NEXT, -1, true}, {NEXT, 7, true}, {EMPTY, 5, true},
    };
    copy.load(record, 4, 8);
    const Position& p = copy.position();
    ASSERT_EQ(p.cells.size(), 81u);
    const Cell expected[] = {{BALL, 3}, {EMPTY, 0}, {EMPTY, 0}, {EMPTY, 0}, {EMPTY, 0},
                             {EMPTY, 0}, {NEXT, 7},  {EMPTY, 5}, {EMPTY, 0}};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(p.cells[i], expected[i]) << i;
    EXPECT_EQ(p.previews, (std::vector<int>{6}));
    EXPECT_EQ(p.score, 4);
    EXPECT_EQ(p.playTime, 8);
    EXPECT_EQ(copy.recordEntries().size(), 81u);
    copy.load(std::vector<RecordEntry>(100, RecordEntry{BALL, 1, true}), 0, 0);
    EXPECT_EQ(copy.position().cells.size(), 81u);
    EXPECT_TRUE(copy.isBoardFull());
}

// A resume shows the position the player left on top of the loaded record, which stays the undo
// point; the preview balls grow in the stored order as far as it names them.
TEST(ModelResume, ThePositionLeftGoesOnTheBoardAndUndoGoesBackToTheRecord) {
    const BoardText record = {"1.a", "", "", "", "....b"};
    const BoardText left = {".1a", "", "c", "", "....b"};  // previews at 2, 18, 40
    struct Case {
        const char* what;
        std::vector<int> stored;
        std::vector<int> previews;
    } cases[] = {
        {"the stored order", {40, 2, 18}, {40, 2, 18}},
        {"none stored: board order", {}, {2, 18, 40}},
        {"cells left out follow in board order", {18}, {18, 2, 40}},
        {"twice, out of range, or not a preview cell: skipped",
         {40, 40, -1, 81, 1, 0, 2},
         {40, 2, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool canUndo : {true, false}) {
            GameModel game = gameOf(record, 9, 5);
            game.resumeAt(ktest::entriesOf(left), c.stored, 14, 30, canUndo);
            EXPECT_EQ(text(game.position()), normal(left));
            EXPECT_EQ(game.position().previews, c.previews);
            EXPECT_EQ(game.position().score, 14);
            EXPECT_EQ(game.position().playTime, 30);
            EXPECT_EQ(text(game.record()), normal(record));
            ASSERT_EQ(game.canUndo(), canUndo);
            if (!canUndo) continue;
            ASSERT_TRUE(game.undo());
            EXPECT_EQ(text(game.position()), normal(record));
            EXPECT_EQ(game.position().score, 9);
            EXPECT_EQ(game.position().playTime, 30) << "the clock runs on";
        }
    }
}

TEST(ModelClock, CountsSecondsAndStopsAtTheEndOfItsRange) {
    GameModel game;
    game.tick();
    EXPECT_EQ(game.position().playTime, 1);
    game.setPlayTime(INT_MAX);
    game.tick();
    EXPECT_EQ(game.position().playTime, INT_MAX);
}
