// New balls: the opening deal of a new game, the preview balls that grow at the end of a turn,
// and the top bar's preview pictures.
#include <set>
#include <utility>

#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "game/PlayFixture.h"

using namespace kovrat;
using ktest::BoardText;

namespace {

class Spawn : public ktest::PlayFixture {
protected:
    // Each test enters the screen itself, after scripting the draws.
    void SetUp() override {}
    void storeRecord(const BoardText& rows) {
        store()->setStringForKey("KEY_LOAD",
                                 JSONUtils::gI()->JSONStringFromArray(ktest::recordOf(rows)));
    }
};

}  // namespace

TEST_F(Spawn, DealOfANewGame) {
    // Pairs of draws: the pick among the empty cells (in board order), then the colour.
    Random::script({80, 2147483647, 0, 9, 40, 2, 79, 3, 0, 12, 5, 5,  // six balls
                    0, 6, 70, 0, 1, 15});                             // three previews
    uint64_t before = Random::drawCount();
    enter(false);
    EXPECT_EQ(Random::drawCount() - before, 18u);
    EXPECT_EQ(board(),
              ktest::normal({"143g.h..5", "", "", "", ".....2...", "", "", "", "....a...7"}));
    ASSERT_EQ(probe.nextCells().size(), 3u);
    EXPECT_EQ(probe.nextCells()[0], cell(0, 3));
    EXPECT_EQ(probe.nextCells()[1], cell(8, 4));
    EXPECT_EQ(probe.nextCells()[2], cell(0, 5));

    // The top bar shows the dealt preview colours, in the order they were dealt.
    struct Shown {
        Sprite* sprite;
        int colour;
        const char* picture;
    } shown[] = {{probe.previewBall(1), 6, "res/skin3/6-hd.png"},
                 {probe.previewBall(2), 0, "res/skin3/0-hd.png"},
                 {probe.previewBall(3), 7, "res/skin3/7-hd.png"}};
    for (const Shown& s : shown) {
        EXPECT_EQ(s.sprite->getTag(), s.colour);
        EXPECT_EQ(s.sprite->getFileName(), s.picture);
    }

    // The dealt game is stored at once, with a clock and a score of zero.
    EXPECT_EQ(storedBoard(), board());
    EXPECT_EQ(store()->getIntegerForKey("KEY_LOAD_TIME", -1), 0);
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_CURSCORE", -1), 0);
    EXPECT_EQ(probe.record(), board());
}

TEST_F(Spawn, DealIsStoredOnDiskOverAnEarlierGame) {
    enter(false);
    BoardText first = board();
    probe.setScore(0);
    // A new game from the panel, then the program ends before any move.
    Random::seed(99);
    screen->clickNewGame(nullptr);
    BoardText second = board();
    ASSERT_NE(first, second);
    h.restart();
    EXPECT_EQ(storedBoard(), second);
    EXPECT_EQ(store()->getIntegerForKey("KEY_LOAD_TIME", -1), 0);
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_CURSCORE", -1), 0);
}

TEST_F(Spawn, SeededDealsRepeatAndUseEveryColourOnly0To7) {
    std::set<int> colours;
    std::vector<BoardText> deals;
    for (uint32_t seed : {1u, 2u, 3u, 1u}) {
        Random::seed(seed);
        enter(false);
        int balls = 0, previews = 0;
        for (LineCell* c : probe.cells()) {
            balls += c->getType() == BALL;
            previews += c->getType() == NEXT;
            if (c->getType() != EMPTY) {
                EXPECT_GE(c->getValue(), 0);
                EXPECT_LE(c->getValue(), 7);
                colours.insert(c->getValue());
            }
        }
        EXPECT_EQ(balls, 6);
        EXPECT_EQ(previews, 3);
        EXPECT_EQ(probe.nextCells().size(), 3u);
        deals.push_back(board());
    }
    EXPECT_EQ(deals[3], deals[0]);
    EXPECT_NE(deals[1], deals[0]);
}

TEST_F(Spawn, ResumeShowsTheStoredPreviewColoursWithoutDrawing) {
    enter(false);
    BoardText rows = ktest::normal({"1.c", "", "", "", "....f", "", "", "", "a"});
    storeRecord(rows);
    enter(true);
    EXPECT_EQ(board(), rows);
    // In board order, as the board was built from the record.
    EXPECT_EQ(probe.previewBall(1)->getTag(), 2);
    EXPECT_EQ(probe.previewBall(2)->getTag(), 5);
    EXPECT_EQ(probe.previewBall(3)->getTag(), 0);
    EXPECT_EQ(probe.previewBall(2)->getFileName(), "res/skin3/5-hd.png");

    // Fewer preview balls than pictures: the others keep what they showed.
    storeRecord({"1.d"});
    uint64_t before = Random::drawCount();
    enter(true);
    EXPECT_EQ(Random::drawCount(), before);
    EXPECT_EQ(probe.previewBall(1)->getTag(), 3);
    EXPECT_EQ(probe.previewBall(2)->getFileName(), "res/skin3/3-hd.png");
    EXPECT_EQ(probe.previewBall(3)->getFileName(), "res/skin3/5-hd.png");
}

TEST_F(Spawn, RandomNewBallWithTwoEmptyCells) {
    enter(false);
    BoardText rows = ktest::patternBoard();
    rows[0][0] = '.';
    rows[4][4] = '.';
    for (auto [r, c] : {std::pair{2, 2}, {2, 6}, {7, 1}}) rows[r][c] = ktest::preview(rows[r][c]);
    setBoard(rows);
    // Three colours, then one pick per preview ball that finds a cell.
    Random::script({0, 1, 2, 1, 0});
    uint64_t before = Random::drawCount();
    screen->randomNewBall();
    EXPECT_EQ(Random::drawCount() - before, 5u);

    BoardText expected = ktest::patternBoard();
    expected[4][4] = 'a';  // second of the two empty cells
    expected[0][0] = 'b';  // the one left
    EXPECT_EQ(board(), expected);
    ASSERT_EQ(probe.nextCells().size(), 2u);
    EXPECT_EQ(probe.nextCells()[0], cell(4, 4));
    EXPECT_EQ(probe.nextCells()[1], cell(0, 0));
    EXPECT_EQ(probe.previewBall(1)->getTag(), 0);
    EXPECT_EQ(probe.previewBall(2)->getTag(), 1);
    EXPECT_EQ(probe.previewBall(3)->getTag(), 2);
    EXPECT_EQ(probe.previewBall(3)->getFileName(), "res/skin3/2-hd.png");
    EXPECT_FALSE(probe.boardFull());
}

TEST_F(Spawn, RandomNewBallWithNoEmptyCellFillsTheBoard) {
    enter(false);
    BoardText rows = ktest::patternBoard();
    for (auto [r, c] : {std::pair{0, 0}, {4, 4}, {8, 8}}) rows[r][c] = ktest::preview(rows[r][c]);
    setBoard(rows);
    EXPECT_FALSE(probe.boardFull());
    uint64_t before = Random::drawCount();
    screen->randomNewBall();
    EXPECT_EQ(Random::drawCount() - before, 3u);
    EXPECT_EQ(board(), ktest::patternBoard());
    EXPECT_TRUE(probe.nextCells().empty());
    EXPECT_TRUE(probe.boardFull());
}

TEST_F(Spawn, AGrowingPreviewBallCompletesItsRunInTheSameTurn) {
    enter(false);
    setBoard({"3333d...."});
    probe.setScore(0);
    Random::script({0, 0, 0, 0, 0, 0});
    screen->randomNewBall();
    EXPECT_EQ(probe.score(), 5);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(cell(0, c)->getType(), EMPTY);
}
