// Runs through a cell that has just become a ball, on the rules alone: which balls go, in which
// order, and what they score.
#include <gtest/gtest.h>

#include <climits>

#include "game/model/GameModel.h"
#include "support/PlayProbe.h"

using ktest::BoardText;

namespace {

GameModel gameOf(const BoardText& board, int score = 0, const Rules& rules = Rules()) {
    GameModel game(rules);
    game.load(ktest::entriesOf(board, rules.boardSize), score, 0);
    return game;
}

struct LineCase {
    const char* name;
    BoardText board;
    int row, column;  // the tested cell
    int points;       // 0: nothing removed
    BoardText after;  // the board when the check is done
};

}  // namespace

TEST(ModelLines, ScoringTableAndScanRules) {
    // Rows left out are empty.
    const LineCase cases[] = {
        {"run of four stays", {"1111....."}, 0, 3, 0, {"1111....."}},
        {"run of five", {".11111..."}, 0, 3, 5, {}},
        {"run of five at the right edge", {"2...33333"}, 0, 8, 5, {"2........"}},
        {"run of six", {"444444.4."}, 0, 0, 12, {".......4."}},
        {"run of seven down a column",
         {"5", "5", "5", "5", "5", "5", "5", "6", "5"},
         3,
         0,
         21,
         {".", ".", ".", ".", ".", ".", ".", "6", "5"}},
        {"a whole row", {"", "", "", "", "777777777"}, 4, 4, 45, {}},
        {"a preview ball of the colour breaks the run", {"1111b...."}, 0, 0, 0, {"1111b...."}},
        {"another colour breaks the run", {"11211111."}, 0, 3, 5, {"112......"}},
        {"the corner cell: the main diagonal",
         {"6........", ".6.......", "..6......", "...6.....", "....6...."},
         0,
         0,
         5,
         {}},
        {"anti-diagonal up to the top-right corner",
         {"........0", ".......0.", "......0..", ".....0...", "....0...."},
         4,
         4,
         5,
         {}},
        {"the first run of a line is kept, a later one stays",
         {"33333.333"},
         0,
         0,
         5,
         {"......333"}},
        {"two crossing runs of five",
         {"....2....", "....2....", "22222....", "....2....", "....2...."},
         2,
         4,
         60,
         {}},
        {"runs of five and six crossing",
         {"", "", "", "", "...1.....", "...1.....", "111111...", "...1.....", "...1....."},
         6,
         3,
         77,
         {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameModel game = gameOf(c.board, 100);
        const Removal r = game.checkEat(c.row * 9 + c.column);
        EXPECT_EQ(r.removed(), c.points > 0);
        EXPECT_EQ(r.points, c.points);
        EXPECT_EQ(r.scoreAfter, 100 + c.points);
        EXPECT_EQ(game.position().score, 100 + c.points);
        // Removed cells are empty at once.
        EXPECT_EQ(ktest::textOf(game.position().cells), ktest::textOf(gameOf(c.after).position().cells));
    }
}

TEST(ModelLines, CrossingRunsListTheSharedCellOncePerRunAndKeepTheColours) {
    GameModel game = gameOf({"....2....", "....2....", "22222....", "....2....", "....2...."});
    const Removal r = game.checkEat(2 * 9 + 4);
    // The row first, from its left end, then the column from the top.
    EXPECT_EQ(r.cells, (std::vector<int>{18, 19, 20, 21, 22, 4, 13, 22, 31, 40}));
    EXPECT_EQ(r.points, 60);
    // An emptied cell keeps the colour it held, as the stored record shows it.
    for (int i : r.cells) {
        EXPECT_EQ(game.position().at(i).type, EMPTY);
        EXPECT_EQ(game.position().at(i).colour, 2);
    }
}

TEST(ModelLines, TheRulesDecideTheRunLengthAndTheBoard) {
    Rules rules;
    rules.boardSize = 7;
    rules.runLength = 4;
    GameModel game = gameOf({"", "", "", "...3333"}, 0, rules);
    ASSERT_EQ(game.position().cells.size(), 49u);
    const Removal r = game.checkEat(3 * 7 + 6);
    EXPECT_EQ(r.cells, (std::vector<int>{24, 25, 26, 27}));
    // j balls score j × (j − (run length − 1)).
    EXPECT_EQ(r.points, 4);
}

TEST(ModelLines, AScoreAtTheTopOfItsRangeStaysThere) {
    GameModel game = gameOf({"11111"}, INT_MAX - 2);
    EXPECT_EQ(game.checkEat(0).scoreAfter, INT_MAX);
    EXPECT_EQ(game.position().score, INT_MAX);
}
