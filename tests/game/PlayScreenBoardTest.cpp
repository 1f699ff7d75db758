// The play screen's board: where it hangs, how its 81 cells are laid out and filled from a record,
// what a rebuild leaves behind, and the skin cycle over the whole board.
#include <set>
#include <string>
#include <utility>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "game/PlayFixture.h"

using namespace kovrat;

namespace {
// The board layer holds the cells and, over them, one node of marks.
size_t cellsOnBoard(const ktest::PlayProbe& probe) {
    // Counting by type leaves the node of marks out: the cast gives null for a child that is not a
    // LineCell, and each successful comparison adds 1.
    size_t n = 0;
    for (const Node* child : probe.boardLayer()->getChildren()) {
        n += dynamic_cast<const LineCell*>(child) != nullptr;
    }
    return n;
}
}  // namespace
using ktest::recordEntry;

namespace {

// The screen enters as a resume of an empty store: an empty board and nothing dealt, so each
// test fills the board from its own record.
class BoardTest : public ktest::PlayFixture {
protected:
    void SetUp() override { enter(true); }
};

}  // namespace

// The scene must hold the play screen as its one child, and the static accessor must return that
// same object. Score 0 and 81 cells show that resuming with nothing stored still builds a complete
// board.
TEST_F(BoardTest, ScreenIsTheCurrentOne) {
    Scene* scene = h.runningScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren()[0], screen);
    EXPECT_EQ(PlayScreen::gI(), screen);
    EXPECT_EQ(probe.visibleSize(), Extent2(720, 1280));
    EXPECT_TRUE(probe.takesInput());
    EXPECT_FALSE(probe.paused());
    EXPECT_EQ(probe.score(), 0);
    EXPECT_EQ(probe.cells().size(), 81u);
}

TEST(PlayScreenLayout, BoardHangsUnderTheTopBar) {
    struct Case {
        int height;
        bool tablet;
        float scale, top;  // the column's, and the board's upper edge
    } cases[] = {{1280, false, 1.0f, 1280 - 158 - 123},
                 {960, true, 960 / 1034.0f, 960 - 158 * 960 / 1034.0f},
                 {1440, false, 1.0f, 1440 - 158 - 203}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ktest::Harness h(720, c.height);
        PlayScreen* screen = PlayScreen::create();
        ktest::PlayProbe probe(screen);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(AppUtil::getInstance()->getIsTable(), c.tablet);

        LayerColor* board = probe.boardLayer();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getParent(), screen);
        EXPECT_EQ(board->getContentSize(), Extent2(702, 702));
        EXPECT_EQ(board->getAnchorPoint(), Point2(0.5f, 1.0f));
        EXPECT_FALSE(board->isIgnoreAnchorPointForPosition());
        Color4B fill = board->getFillColor();
        EXPECT_EQ((std::vector<int>{fill.r, fill.g, fill.b, fill.a}),
                  (std::vector<int>{100, 100, 100, 100}));
        EXPECT_FLOAT_EQ(board->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(board->getScaleY(), c.scale);
        EXPECT_FLOAT_EQ(board->getPositionX(), 360.0f);
        EXPECT_NEAR(board->getPositionY(), c.top, 1e-3);
        // Its top edge sits at its position.
        EXPECT_NEAR(board->getBoundingBox().getMaxY(), board->getPositionY(), 1e-3);
    }
}

TEST_F(BoardTest, CellsAreLaidOutRowMajorFromTheTop) {
    screen->initPlay();
    ASSERT_EQ(probe.cells().size(), 81u);
    EXPECT_EQ(cellsOnBoard(probe), 81u);
    for (size_t k = 0; k < 81; ++k) {
        LineCell* cell = probe.cells()[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(cell->getParent(), probe.boardLayer());
        // The point is (column, row), not (row, column): index 9, the first cell of the second
        // row, gives (0, 1).
        EXPECT_EQ(cell->getPos(), Point2(k % 9, k / 9));
        EXPECT_EQ(cell->getType(), EMPTY);
        EXPECT_EQ(cell->getSkin(), 1);
        EXPECT_EQ(cell->getBackground()->getFileName(), "res/bg_cell.png");
    }
    // A cell is 702 / 9 = 78 wide, so its centre is x = 39 + 78 * column and y = 663 - 78 * row,
    // since y grows upwards while rows count down from the top. Index 9 gives (39, 585) and index
    // 40 gives (351, 351).
    struct Case {
        size_t index;
        Point2 pos, centre;
    } cases[] = {{0, {0, 0}, {39, 663}},   {8, {8, 0}, {663, 663}}, {9, {0, 1}, {39, 585}},
                 {40, {4, 4}, {351, 351}}, {72, {0, 8}, {39, 39}},  {80, {8, 8}, {663, 39}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        LineCell* cell = probe.cells()[c.index];
        EXPECT_EQ(cell->getPos(), c.pos);
        EXPECT_EQ(cell->getPosition(), c.centre);
        EXPECT_FLOAT_EQ(cell->getBoundingBox().getMidX(), c.centre.x);
        EXPECT_FLOAT_EQ(cell->getBoundingBox().getMidY(), c.centre.y);
    }
    EXPECT_TRUE(probe.nextCells().empty());
}

TEST_F(BoardTest, RecordFillsTheCells) {
    VariantVector record(81, Variant(recordEntry(EMPTY, 0)));
    // Only four entries differ from empty with colour 0. Entry 3 is empty but carries a colour,
    // which must not make its ball visible.
    record[40] = recordEntry(NEXT, 6);
    record[0] = recordEntry(BALL, 2);
    record[80] = recordEntry(NEXT, 1);
    record[3] = recordEntry(EMPTY, 5);
    probe.setRecord(record);
    ASSERT_EQ(probe.cells().size(), 81u);
    LineCell* centre = probe.cells()[40];
    EXPECT_EQ(centre->getType(), NEXT);
    EXPECT_EQ(centre->getValue(), 6);
    EXPECT_EQ(centre->getBall()->getFileName(), "res/skin1/6.png");
    EXPECT_TRUE(centre->getBall()->isVisible());
    EXPECT_EQ(probe.cells()[0]->getType(), BALL);
    // The picture depends on the state as well as the colour: a full ball uses the "-hd" file, a
    // preview the plain one.
    EXPECT_EQ(probe.cells()[0]->getBall()->getFileName(), "res/skin1/2-hd.png");
    EXPECT_EQ(probe.cells()[3]->getType(), EMPTY);
    EXPECT_FALSE(probe.cells()[3]->getBall()->isVisible());
    // Listed in board order, as they were placed.
    ASSERT_EQ(probe.nextCells().size(), 2u);
    EXPECT_EQ(probe.nextCells()[0], centre);
    EXPECT_EQ(probe.nextCells()[1], probe.cells()[80]);
}

// One bad entry must not spoil its neighbours or shorten the board. The record has 11 entries, so
// cells 11 to 80 have none and must come out empty.
TEST_F(BoardTest, ShortOrDamagedRecord) {
    VariantMap noType;
    noType["NUM"] = 4;
    VariantMap noNum;
    noNum["TYPE"] = BALL;
    VariantMap asText;
    asText["TYPE"] = "1";
    asText["NUM"] = "3";
    VariantVector record = {
        recordEntry(BALL, 3),                            // 0: a ball
        Variant(5),                                      // 1: not a map
        Variant("broken"),                               // 2: not a map
        noType,                                          // 3: no TYPE: empty
        noNum,                                           // 4: no NUM: a ball of colour 0
        recordEntry(9, 2),                               // 5: no such state
        recordEntry(BALL, 12),                           // 6: no such colour
        asText,                                          // 7: numbers as text still read
        Variant(VariantVector{Variant(1), Variant(2)}),  // 8: a list, not a map
        recordEntry(-1, 0),                              // 9: no such state
        recordEntry(NEXT, 7),                            // 10
    };
    probe.setRecord(record);
    ASSERT_EQ(probe.cells().size(), 81u);
    // A missing TYPE still keeps the colour, so entry 3 is empty with value 4. An entry whose
    // state or colour is out of range loses both: entry 5 has colour 2 but reads as 0. Colour 7 in
    // entry 10 is still accepted, 12 in entry 6 is not.
    struct Expect {
        size_t index;
        TypeCell type;
        int value;
    } expected[] = {{0, BALL, 3},  {1, EMPTY, 0},  {2, EMPTY, 0}, {3, EMPTY, 4}, {4, BALL, 0},
                    {5, EMPTY, 0}, {6, EMPTY, 0},  {7, NEXT, 3},  {8, EMPTY, 0}, {9, EMPTY, 0},
                    {10, NEXT, 7}, {11, EMPTY, 0}, {80, EMPTY, 0}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(probe.cells()[e.index]->getType(), e.type);
        EXPECT_EQ(probe.cells()[e.index]->getValue(), e.value);
        EXPECT_EQ(probe.cells()[e.index]->getBall()->isVisible(), e.type != EMPTY);
    }
    // Only entries 7 and 10 end up as previews, so a rejected entry must not leave its cell in
    // this list.
    ASSERT_EQ(probe.nextCells().size(), 2u);
    EXPECT_EQ(probe.nextCells()[0], probe.cells()[7]);
    EXPECT_EQ(probe.nextCells()[1], probe.cells()[10]);
    // A record longer than the board: the extra entries are ignored.
    probe.setRecord(VariantVector(100, Variant(recordEntry(BALL, 1))));
    EXPECT_EQ(probe.cells().size(), 81u);
    // Counting the layer's children as well shows that the second record replaced the earlier
    // cells rather than adding to them.
    EXPECT_EQ(cellsOnBoard(probe), 81u);
}

TEST_F(BoardTest, RebuildLeavesNothingOfTheOldBoard) {
    setBoard({"", ".c", "", "..4"});
    std::set<LineCell*> old(probe.cells().begin(), probe.cells().end());
    // Holding the old cells keeps their memory from being reused. Otherwise a new cell could get
    // an old address and the comparisons below would mean nothing, and reading the parent of a
    // freed cell would be invalid.
    for (LineCell* c : old) c->retain();
    // A ball on its way when the board is rebuilt.
    ASSERT_TRUE(screen->command(PlayScreen::Command::select(29)));
    // Index 29 is row 3, column 2, where the 4 stands, and 31 is two cells to its right. No frame
    // runs before the rebuild, so the end of the move is still pending.
    ASSERT_TRUE(screen->command(PlayScreen::Command::moveTo(31)));
    ASSERT_TRUE(probe.moveEndPending());

    screen->initPlay();
    EXPECT_EQ(probe.cells().size(), 81u);
    EXPECT_EQ(cellsOnBoard(probe), 81u);
    EXPECT_EQ(probe.selectedCell(), nullptr);
    EXPECT_FALSE(probe.moveEndPending());
    EXPECT_FALSE(probe.moving());
    // Without this, the loop over the previews could pass on an empty list.
    EXPECT_FALSE(probe.nextCells().empty());
    for (LineCell* c : probe.nextCells()) EXPECT_EQ(old.count(c), 0u);
    for (LineCell* c : probe.cells()) EXPECT_EQ(old.count(c), 0u);
    for (LineCell* c : old) {
        // The parent is read before the release, which may drop the last reference to the cell.
        EXPECT_EQ(c->getParent(), nullptr);
        c->release();
    }
    // The dropped turn never plays on the new board.
    const ktest::BoardText rebuilt = shown();
    h.advance(0.2);
    EXPECT_EQ(shown(), rebuilt);
    EXPECT_EQ(board(), rebuilt);
}

// The skins cycle 1 → 2 → 3 → 1 on every cell; the tiles stay as they are (they once turned darker,
// with every other ring dimmed, on every second cycle).
TEST_F(BoardTest, SkinCycleKeepsTheTilesAsTheyAre) {
    setBoard({"5g"});
    auto press = [&] {
        for (LineCell* c : probe.cells()) c->reloadSkin();
        h.advance(0.4);
    };
    struct Stage {
        int presses;  // in total
        int skin;
    } stages[] = {{1, 2}, {2, 3}, {3, 1}, {4, 2}, {5, 3}, {6, 1}};
    int done = 0;
    for (const Stage& st : stages) {
        while (done < st.presses) {
            press();
            ++done;
        }
        SCOPED_TRACE(st.presses);
        for (size_t k = 0; k < 81; ++k) {
            LineCell* cell = probe.cells()[k];
            EXPECT_EQ(cell->getSkin(), st.skin);
            EXPECT_EQ(cell->getBackground()->getFileName(), "res/bg_cell.png") << k;
            EXPECT_EQ(cell->getBackground()->getOpacity(), 255) << k;
        }
        std::string n = std::to_string(st.skin);
        EXPECT_EQ(probe.cells()[0]->getBall()->getFileName(), "res/skin" + n + "/5-hd.png");
        EXPECT_EQ(probe.cells()[1]->getBall()->getFileName(), "res/skin" + n + "/6.png");
        EXPECT_EQ(probe.cells()[0]->getBall()->getOpacity(), 255);
        EXPECT_FALSE(probe.cells()[2]->getBall()->isVisible());
    }
}

TEST(PlayScreenLifetime, GoneScreenIsNotReachable) {
    ktest::Harness h;
    PlayScreen* screen = PlayScreen::create();
    ktest::PlayProbe probe(screen);
    screen->retain();
    h.frames(1);  // the autorelease pool lets go
    EXPECT_EQ(PlayScreen::gI(), screen);
    screen->release();
    EXPECT_EQ(PlayScreen::gI(), nullptr);
}
