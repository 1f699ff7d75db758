// Routes of the path finder: the exact cells a ball walks through (the player sees the choice
// among equally short routes), and every way a move is refused.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/RefVector.h"
#include "game/LineCell.h"
#include "pathfinding/AStar.h"
#include "support/Harness.h"

using namespace kovrat;

namespace {

using Cells = std::vector<std::pair<int, int>>;  // (column, row)

// Lays out a board nine cells wide in row order: cell k stands at column k % 9, row k / 9, so k =
// 20 is (2,2). A count below 81 leaves out the last cells; 70 cells end at (6,7). Balls and
// previews must lie within count, because they are placed through at().
struct Board {
    RefVector<LineCell> cells;
    explicit Board(const Cells& balls, const Cells& previews = {}, size_t count = 81) {
        for (size_t k = 0; k < count; ++k) {
            LineCell* cell = LineCell::create();
            cell->setPos(Point2(static_cast<float>(k % 9), static_cast<float>(k / 9)));
            cells.pushBack(cell);
        }
        // Previews go on after the balls, so a cell named in both lists ends up as NEXT.
        for (auto [c, r] : balls) at(c, r)->setType(BALL);
        for (auto [c, r] : previews) at(c, r)->setType(NEXT);
    }
    // The reverse of the constructor's numbering: (4,5) is index 49. Nothing here checks the
    // range, and a column of 9 would quietly name the first cell of the next row.
    LineCell* at(int c, int r) const { return cells[static_cast<size_t>(r * 9 + c)]; }
};

// Reads the path in walking order. The start is not part of it and the target is: a step from
// (4,4) to (5,4) gives just (5,4).
Cells route(const AStar* finder) {
    Cells out;
    for (ShortestPathStep* s : finder->getShortestPath()) {
        out.emplace_back(static_cast<int>(s->getPos().x), static_cast<int>(s->getPos().y));
    }
    return out;
}

// Routes are compared as text so that a failed check prints the cells. An empty route reads
// "none", which makes a refusal visible in the message too.
std::string show(const Cells& cells) {
    std::string text;
    for (auto [c, r] : cells) text += "(" + std::to_string(c) + "," + std::to_string(r) + ")";
    return text.empty() ? "none" : text;
}

// Both ends are included, and the step is the sign of each difference: (7,8) to (0,8) steps by
// (-1,0) and gives eight cells. The ends must share a row, a column or an exact diagonal, since
// the loop stops only on meeting the end cell; from (0,0) to (2,1) it would pass by and run on.
Cells line(int c0, int r0, int c1, int r1) {
    Cells out;
    int dc = (c1 > c0) - (c1 < c0), dr = (r1 > r0) - (r1 < r0);
    for (int c = c0, r = r0;; c += dc, r += dr) {
        out.emplace_back(c, r);
        if (c == c1 && r == r1) break;
    }
    return out;
}

// Parts are put end to end with nothing dropped, so a corner may stand in only one of them:
// line(7, 8, 0, 8) ends on (0,8) and the next part starts on (0,7).
Cells join(std::initializer_list<Cells> parts) {
    Cells out;
    for (const Cells& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes down every walkability question; each expansion asks about its four neighbours, the
// first of them being the cell above it.
class RecordingAStar : public AStar {
public:
    // autorelease() leaves the release to the engine, so a test uses the raw pointer and never
    // deletes it.
    static RecordingAStar* create() {
        auto* f = new RecordingAStar();
        f->init();
        f->autorelease();
        return f;
    }
    // Notes the question and passes on the base class's answer unchanged, so the search runs as it
    // would in a plain AStar.
    bool IsValidPos(const Point2& pos) override {
        asked.push_back(pos);
        return AStar::IsValidPos(pos);
    }
    // The cells expanded, in order (the first question is about the target).
    Cells expanded() const {
        // Index 0 is the question about the target; after it come groups of four, starting at 1,
        // 5, 9 and so on. The first of a group is the cell above the expanded one, hence the + 1
        // on the row: a question about (5,6) means (5,7) was expanded. This holds only while an
        // expansion asks about all four neighbours, even those off the board.
        Cells out;
        for (size_t i = 1; i < asked.size(); i += 4) {
            out.emplace_back(static_cast<int>(asked[i].x), static_cast<int>(asked[i].y) + 1);
        }
        return out;
    }
    // Grows with every question and is never cleared, so expanded() makes sense only for a finder
    // that has run a single search.
    std::vector<Point2> asked;
};

}  // namespace

TEST(AStar, Routes) {
    struct Case {
        const char* name;
        Cells balls;
        Cells previews;
        std::pair<int, int> from, to;
        // The cells after the start, up to and including the target. Where several routes are
        // equally short, this is the one the finder has to pick.
        Cells expected;
    } cases[] = {
        {"next to the start", {}, {}, {4, 4}, {5, 4}, {{5, 4}}},
        {"next to the start, above", {}, {}, {4, 4}, {4, 3}, {{4, 3}}},
        {"empty board, down the diagonal",
         {},
         {},
         {0, 0},
         {2, 2},
         {{1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        {"empty board, one left and down", {}, {}, {1, 0}, {0, 1}, {{1, 1}, {0, 1}}},
        {"empty board, corner to corner",
         {},
         {},
         {8, 8},
         {0, 0},
         join({line(7, 8, 0, 8), line(0, 7, 0, 0)})},
        {"around a wall of eight",
         line(4, 0, 4, 7),
         {},
         {0, 4},
         {8, 4},
         join({line(1, 4, 3, 4), line(3, 5, 3, 8), line(4, 8, 8, 8), line(8, 7, 8, 4)})},
        {"around one ball", {{4, 5}}, {}, {5, 7}, {4, 4}, {{5, 6}, {5, 5}, {5, 4}, {4, 4}}},
        {"through the one gap, which holds a preview ball",
         join({line(0, 1, 3, 1), line(5, 1, 8, 1)}),
         {{4, 1}},
         {4, 0},
         {4, 2},
         {{4, 1}, {4, 2}}},
        {"onto a preview ball", {}, {{3, 0}}, {0, 0}, {3, 0}, line(1, 0, 3, 0)},
        // The start is never tested, so a ball of the wall may step into the corner.
        {"a wall ball into its corner", {{0, 1}}, {}, {1, 0}, {0, 0}, {{0, 0}}},
    };

    ktest::Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.balls, c.previews);
        // Set after the walls, so the start always holds a ball, as it does in play; the search
        // has to leave from an occupied cell.
        board.at(c.from.first, c.from.second)->setType(BALL);  // the ball that moves
        AStar* finder = AStar::create();
        finder->moveFrom(Point2(c.from.first, c.from.second), Point2(c.to.first, c.to.second),
                         board.cells);
        EXPECT_EQ(show(route(finder)), show(c.expected));
        // A search that reaches its target can still have nodes waiting; both lists must be empty
        // afterwards all the same.
        EXPECT_TRUE(finder->getOpenArray().empty());
        EXPECT_TRUE(finder->getCloseArray().empty());
    }
}

// A refusal shows only as an empty path. Some targets are ruled out by themselves (off the board,
// occupied, the start), others only because no route leads there. From (1,1) the corner (0,0) is
// one diagonal away, yet with (1,0) and (0,1) taken it stays out of reach, as balls do not move
// diagonally.
TEST(AStar, RefusedMovesGiveAnEmptyPath) {
    struct Case {
        const char* name;
        Cells balls;
        std::pair<int, int> from, to;
        // With 70 cells the board ends at (6,7), so the target (4,8), index 76, has no cell
        // although its coordinates fit a full board.
        size_t cellCount;
    } cases[] = {
        {"target is the start", {}, {3, 3}, {3, 3}, 81},
        {"target holds a ball", {{6, 6}}, {3, 3}, {6, 6}, 81},
        {"target right of the board", {}, {8, 0}, {9, 0}, 81},
        {"target left of the board", {}, {0, 0}, {-1, 0}, 81},
        {"target above the board", {}, {0, 0}, {0, -1}, 81},
        {"target below the board", {}, {0, 8}, {0, 9}, 81},
        {"corner walled in, from afar", {{1, 0}, {0, 1}}, {5, 5}, {0, 0}, 81},
        {"corner walled in, from next to it", {{1, 0}, {0, 1}}, {1, 1}, {0, 0}, 81},
        {"start walled in", {{3, 2}, {2, 3}, {4, 3}, {3, 4}}, {3, 3}, {0, 0}, 81},
        {"target beyond a short board", {}, {0, 0}, {4, 8}, 70},
    };
    ktest::Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.balls, {}, c.cellCount);
        // Keeps at() inside the cells that exist: a start at (0,8) is index 72, which fits 81
        // cells but would not fit 70.
        if (c.from.second * 9 + c.from.first < static_cast<int>(c.cellCount)) {
            board.at(c.from.first, c.from.second)->setType(BALL);
        }
        AStar* finder = AStar::create();
        finder->moveFrom(Point2(c.from.first, c.from.second), Point2(c.to.first, c.to.second),
                         board.cells);
        EXPECT_TRUE(finder->getShortestPath().empty()) << show(route(finder));
        EXPECT_TRUE(finder->getOpenArray().empty());
        EXPECT_TRUE(finder->getCloseArray().empty());
    }
}

TEST(AStar, ShortBoardLeavesMissingCellsUnwalkable) {
    ktest::Harness h;
    // Rows 0 to 2, with row 1 walled but for its last cell: the only way round needs (8, 2).
    struct Case {
        // 27 cells are three full rows, and the route takes 8 + 1 + 9 = 18 steps. With 26 the
        // missing cell is index 26, (8,2), and the way round is cut.
        size_t cellCount;
        Cells expected;
    } cases[] = {
        {27, join({line(1, 0, 8, 0), {{8, 1}}, line(8, 2, 0, 2)})},
        {26, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellCount);
        Board board(line(0, 1, 7, 1), {}, c.cellCount);
        board.at(0, 0)->setType(BALL);
        AStar* finder = AStar::create();
        finder->moveFrom(Point2(0, 0), Point2(0, 2), board.cells);
        EXPECT_EQ(show(route(finder)), show(c.expected));
        // The finder still answers for the board of its last search. (0,3) would be index 27, past
        // the end in both cases.
        EXPECT_EQ(finder->IsValidPos(Point2(8, 2)), c.cellCount == 27);
        EXPECT_FALSE(finder->IsValidPos(Point2(0, 3)));
    }
}

// From (5,7) the cells above and to the left, (5,6) and (4,7), both score F = 1 + 3 = 4. The left
// one is queued later, so it is expanded first, then (4,6) with F = 2 + 2. The ball on (4,5)
// blocks that way, and the search falls back to (5,6).
TEST(AStar, SearchExpandsTheNewestOfEqualNodesFirst) {
    ktest::Harness h;
    Board board({{4, 5}, {5, 7}});
    RecordingAStar* finder = RecordingAStar::create();
    finder->moveFrom(Point2(5, 7), Point2(4, 4), board.cells);
    EXPECT_EQ(show(route(finder)), show({{5, 6}, {5, 5}, {5, 4}, {4, 4}}));
    Cells expanded = finder->expanded();
    // The start, then the left turn (the newest of the equal-F nodes), which runs into the ball.
    ASSERT_GE(expanded.size(), 3u) << show(expanded);
    EXPECT_EQ(show(Cells(expanded.begin(), expanded.begin() + 3)), show({{5, 7}, {4, 7}, {4, 6}}));
}

// Each refusal follows a search that found a route, so a path left over from before would show.
// One refusal comes from a walled-in corner, the other from a target equal to the start.
TEST(AStar, ReusedFinderForgetsTheLastRoute) {
    ktest::Harness h;
    Board board({{1, 0}, {0, 1}});
    AStar* finder = AStar::create();
    finder->moveFrom(Point2(4, 4), Point2(4, 6), board.cells);
    EXPECT_EQ(route(finder).size(), 2u);
    finder->moveFrom(Point2(4, 4), Point2(0, 0), board.cells);
    EXPECT_TRUE(finder->getShortestPath().empty());
    finder->moveFrom(Point2(4, 4), Point2(4, 5), board.cells);
    finder->moveFrom(Point2(4, 4), Point2(4, 4), board.cells);
    EXPECT_TRUE(finder->getShortestPath().empty());
}

// The start is missing from the path but stays reachable as the parent of the first step, and its
// own null parent ends the chain. For the first step, (3,2), one step is walked and one remains,
// so G and H are both 1.
TEST(AStar, PathLinksBackToTheStart) {
    ktest::Harness h;
    Board board({});
    AStar* finder = AStar::create();
    finder->moveFrom(Point2(2, 2), Point2(4, 2), board.cells);
    ASSERT_EQ(route(finder).size(), 2u);
    ShortestPathStep* first = finder->getShortestPath()[0];
    EXPECT_EQ(finder->getShortestPath()[1]->getParent(), first);
    ASSERT_NE(first->getParent(), nullptr);
    EXPECT_TRUE(first->getParent()->getPos().equals(Point2(2, 2)));
    EXPECT_EQ(first->getParent()->getParent(), nullptr);
    EXPECT_EQ(first->getGScore(), 1.0f);
    EXPECT_EQ(first->getHScore(), 1.0f);
}

// The open list stays in ascending order of F, compared by whole part only: 2.5 counts as 2, ties
// with the 2 already there and, being newer, goes in front of it.
TEST(AStar, OpenListOrder) {
    ktest::Harness h;
    struct Case {
        const char* name;
        std::vector<float> fScores;  // inserted in this order
        std::vector<float> expected;
    } cases[] = {
        {"ascending", {3, 1, 2}, {1, 2, 3}},
        {"equal scores: newest first", {2, 2, 2}, {2, 2, 2}},
        {"fraction cut before comparing", {2, 2.5f}, {2.5f, 2}},
        {"fraction after a larger whole", {3, 2.5f}, {2.5f, 3}},
        {"at the end", {1, 5}, {1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AStar* finder = AStar::create();
        for (size_t i = 0; i < c.fScores.size(); ++i) {
            ShortestPathStep* s = ShortestPathStep::createWithPosition(Point2(i, 0));
            // Only G is set; H is still 0 on a new step, so F equals the value from the table.
            s->setGScore(c.fScores[i]);
            finder->InsertInOpenArrays(s);
        }
        std::vector<float> got;
        for (ShortestPathStep* s : finder->getOpenArray()) got.push_back(s->getFScore());
        EXPECT_EQ(got, c.expected);
    }
}

// Equal scores cannot show their order by value, so this test compares the steps themselves. Older
// has F = 0 + 2 and newer 1 + 1: the tie is on the sum, however it is made up. Newer goes in last
// and must land between low and older.
TEST(AStar, OpenListPutsTheNewestOfEqualScoresFirst) {
    ktest::Harness h;
    AStar* finder = AStar::create();
    ShortestPathStep* older = ShortestPathStep::createWithPosition(Point2(1, 0));
    ShortestPathStep* newer = ShortestPathStep::createWithPosition(Point2(2, 0));
    ShortestPathStep* low = ShortestPathStep::createWithPosition(Point2(3, 0));
    older->setHScore(2);
    newer->setGScore(1);
    newer->setHScore(1);
    low->setHScore(1);
    finder->InsertInOpenArrays(older);
    finder->InsertInOpenArrays(low);
    finder->InsertInOpenArrays(newer);
    ASSERT_EQ(finder->getOpenArray().size(), 3u);
    EXPECT_EQ(finder->getOpenArray()[0], low);
    EXPECT_EQ(finder->getOpenArray()[1], newer);
    EXPECT_EQ(finder->getOpenArray()[2], older);
}

// The probe is never in the list itself; a step with the same position is enough. (3,2) must not
// pass for (2,3), and of two equal positions the first index counts. No match and a null step both
// give -1.
TEST(AStar, ListLookupsGoByPosition) {
    ktest::Harness h;
    AStar* finder = AStar::create();
    AStar::StepList steps;
    ShortestPathStep* probe = ShortestPathStep::createWithPosition(Point2(2, 3));
    EXPECT_EQ(finder->indexOfObject(steps, probe), -1);
    EXPECT_FALSE(finder->ContainObject(steps, probe));
    steps.pushBack(ShortestPathStep::createWithPosition(Point2(3, 2)));
    steps.pushBack(ShortestPathStep::createWithPosition(Point2(2, 3)));
    steps.pushBack(ShortestPathStep::createWithPosition(Point2(2, 3)));
    EXPECT_EQ(finder->indexOfObject(steps, probe), 1);
    EXPECT_TRUE(finder->ContainObject(steps, probe));
    EXPECT_EQ(finder->indexOfObject(steps, nullptr), -1);
}

// H is the column distance plus the row distance, cut to a whole number: (3,5) to (5,3) is 2 + 2 =
// 4. The cut comes after adding: 2.5 + 0.75 = 3.25 gives 3, where cutting each part first would
// give 2.
TEST(AStar, Scores) {
    ktest::Harness h;
    AStar* finder = AStar::create();
    struct Case {
        Point2 a, b;
        int h;
    } cases[] = {{{0, 0}, {0, 0}, 0}, {{0, 0}, {8, 8}, 16},   {{8, 8}, {0, 0}, 16},
                 {{3, 5}, {5, 3}, 4}, {{1, 1}, {1.5f, 1}, 0}, {{0, 0}, {2.5f, 0.75f}, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(finder->computeHScoreFromCoord(c.a, c.b), c.h) << c.a.x << "," << c.a.y;
    }
    EXPECT_EQ(finder->costToMoveFromStep(nullptr, nullptr), 1);
    ShortestPathStep* s = ShortestPathStep::createWithPosition(Point2(4, 5));
    s->setGScore(3);
    s->setHScore(4);
    // Any parent will do here, even the step itself: it only has to be set, so that
    // InitWithPosition can be seen to clear it along with both scores.
    s->setParent(s);
    EXPECT_EQ(s->getFScore(), 7.0f);
    EXPECT_TRUE(s->InitWithPosition(Point2(1, 2)));
    EXPECT_EQ(s->getFScore(), 0.0f);
    EXPECT_EQ(s->getParent(), nullptr);
    EXPECT_TRUE(s->getPos().equals(Point2(1, 2)));
}

// The order matters beyond this list: neighbours are queued in it, and the newest of equal nodes
// is expanded first, so changing it changes which of several equally short routes the ball takes.
TEST(AStar, NeighboursInOrderAboveLeftBelowRight) {
    ktest::Harness h;
    struct Case {
        const char* name;
        Cells balls;
        std::pair<int, int> at;
        Cells expected;
    } cases[] = {
        {"middle", {}, {4, 4}, {{4, 3}, {3, 4}, {4, 5}, {5, 4}}},
        {"top-left corner", {}, {0, 0}, {{0, 1}, {1, 0}}},
        {"bottom-right corner", {}, {8, 8}, {{8, 7}, {7, 8}}},
        {"balls left and below", {{3, 4}, {4, 5}}, {4, 4}, {{4, 3}, {5, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.balls);
        AStar* finder = AStar::create();
        // The board snapshot comes with a search; an impossible one is enough.
        finder->moveFrom(Point2(0, 0), Point2(0, 0), board.cells);
        // The entry already in the vector shows that the call appends. The loop below starts at 1
        // to pass over it; if the call emptied the vector first, the first neighbour would be lost
        // from the result and the comparison would fail.
        std::vector<Point2> out{Point2(-5, -5)};
        finder->walkableAdjacentTilesCoordForTileCoord(Point2(c.at.first, c.at.second), out);
        Cells got;
        for (size_t i = 1; i < out.size(); ++i) {
            got.emplace_back(static_cast<int>(out[i].x), static_cast<int>(out[i].y));
        }
        EXPECT_EQ(show(got), show(c.expected));
    }
}
