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

}  // namespace

// Which balls go and what they score is the rules' (tests/model); here, what the player sees of
// it: the cells emptied, the score label, the sound.
TEST_F(Lines, TheScreenShowsWhatTheRulesRemoved) {
    const struct {
        const char* name;
        BoardText board;
        int row, column;
        int points;
        BoardText after;
    } cases[] = {
        {"run of four stays", {"1111....."}, 0, 3, 0, {"1111....."}},
        {"run of six", {"444444.4."}, 0, 0, 12, {".......4."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setBoard(c.board);
        probe.setScore(100);
        h.clearSounds();
        bool eaten = screen->checkEat(cell(c.row, c.column));
        EXPECT_EQ(eaten, c.points > 0);
        EXPECT_EQ(probe.score(), 100 + c.points);
        // Removed cells are empty at once; their bursts go on by themselves.
        EXPECT_EQ(shown(), ktest::normal(c.after));
        EXPECT_EQ(board(), ktest::normal(c.after));
        EXPECT_EQ(probe.scoreText(), AppUtil::getInstance()->getFormat00(5, 100 + c.points));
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
