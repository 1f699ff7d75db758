// Runs through a cell that has just become a ball: which balls go, what they score, and what the
// score label and the sound say.
#include <set>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/PlayFixture.h"

using namespace kovrat;
using ktest::BoardText;

namespace {

class Lines : public ktest::PlayFixture {};

struct LineCase {
    const char* name;
    BoardText board;
    int row, column;  // the tested cell
    int points;       // 0: nothing removed
    BoardText after;  // the board when checkEat has returned
};

}  // namespace

TEST_F(Lines, ScoringTableAndScanRules) {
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
        setBoard(c.board);
        probe.setScore(100);
        h.clearSounds();
        bool eaten = screen->checkEat(cell(c.row, c.column));
        EXPECT_EQ(eaten, c.points > 0);
        EXPECT_EQ(probe.score(), 100 + c.points);
        // Removed cells are empty at once; their bursts go on by themselves.
        EXPECT_EQ(board(), ktest::normal(c.after));
        EXPECT_EQ(probe.scoreLabel()->getString(),
                  AppUtil::getInstance()->getFormat00(5, 100 + c.points));
        EXPECT_EQ(h.sounds(), c.points > 0 ? std::vector<std::string>{"sound/destroy.wav"}
                                           : std::vector<std::string>{});
    }
}

TEST_F(Lines, CrossingRunsCountTheSharedCellTwiceButRemoveNineCells) {
    setBoard({"....2....", "....2....", "22222....", "....2....", "....2...."});
    std::set<LineCell*> before;
    for (LineCell* c : probe.cells()) {
        if (c->getType() == BALL) before.insert(c);
    }
    ASSERT_EQ(before.size(), 9u);
    probe.setScore(0);
    ASSERT_TRUE(screen->checkEat(cell(2, 4)));
    EXPECT_EQ(probe.score(), 60);
    for (LineCell* c : before) EXPECT_EQ(c->getType(), EMPTY);
    // The shared cell bursts once per run: two ghost balls over it, one over every other cell.
    auto ghosts = [](LineCell* c) {
        int n = 0;
        for (Node* child : c->getChildren()) {
            if (child != c->getBall() && child->getLocalZOrder() == 5) ++n;
        }
        return n;
    };
    EXPECT_EQ(ghosts(cell(2, 4)), 2);
    EXPECT_EQ(ghosts(cell(0, 4)), 1);
    EXPECT_EQ(ghosts(cell(2, 0)), 1);
}

TEST_F(Lines, NullCellRemovesNothing) {
    int before = probe.score();
    EXPECT_FALSE(screen->checkEat(nullptr));
    EXPECT_EQ(probe.score(), before);
}
