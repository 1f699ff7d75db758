// Routes of the path finder: the exact cells a ball walks through (the player sees the choice
// among equally short routes), and every way a move is refused.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pathfinding/AStar.h"
#include "pathfinding/ShortestPathStep.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;  // (column, row)

// A board of 9 columns: full balls are walls. Preview balls are walked over as empty cells are;
// the cases list them only to show where they stand. A short board knows its first `count` cells.
struct Board {
    WalkGrid grid;
    explicit Board(const Cells& balls, const Cells& /*previews*/ = {}, size_t count = 81)
        : grid(9, count) {
        for (auto [c, r] : balls) setBall(c, r);
    }
    void setBall(int c, int r) {
        const size_t index = static_cast<size_t>(r * 9 + c);
        if (index < grid.cellCount()) grid.setWalkable(index, false);
    }
};

GridPoint at(std::pair<int, int> p) {
    return GridPoint{p.first, p.second};
}

Cells route(const AStar& finder) {
    Cells out;
    for (const GridPoint& p : finder.getShortestPath()) out.emplace_back(p.x, p.y);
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
    bool IsValidPos(const GridPoint& pos) const override {
        asked.push_back(pos);
        return AStar::IsValidPos(pos);
    }
    // The cells expanded, in order (the first question is about the target).
    Cells expanded() const {
        Cells out;
        for (size_t i = 1; i < asked.size(); i += 4) out.emplace_back(asked[i].x, asked[i].y + 1);
        return out;
    }
    mutable std::vector<GridPoint> asked;
};

// Steps with these F scores (all in G), as the open list holds them.
std::vector<ShortestPathStep> stepsScoring(const std::vector<int>& fScores) {
    std::vector<ShortestPathStep> steps;
    for (size_t i = 0; i < fScores.size(); ++i) {
        steps.push_back(ShortestPathStep{GridPoint{static_cast<int>(i), 0}, fScores[i], 0, -1});
    }
    return steps;
}

}  // namespace

TEST(AStar, Routes) {
    struct Case {
        const char* name;
        Cells balls;
        Cells previews;
        std::pair<int, int> from, to;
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

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.balls, c.previews);
        board.setBall(c.from.first, c.from.second);  // the ball that moves
        AStar finder;
        finder.moveFrom(at(c.from), at(c.to), board.grid);
        EXPECT_EQ(show(route(finder)), show(c.expected));
    }
}

TEST(AStar, RefusedMovesGiveAnEmptyPath) {
    struct Case {
        const char* name;
        Cells balls;
        std::pair<int, int> from, to;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.balls, {}, c.cellCount);
        board.setBall(c.from.first, c.from.second);
        AStar finder;
        finder.moveFrom(at(c.from), at(c.to), board.grid);
        EXPECT_TRUE(finder.getShortestPath().empty()) << show(route(finder));
        EXPECT_TRUE(finder.getSteps().empty());
    }
}

TEST(AStar, ShortBoardLeavesMissingCellsUnwalkable) {
    // Rows 0 to 2, with row 1 walled but for its last cell: the only way round needs (8, 2).
    struct Case {
        size_t cellCount;
        Cells expected;
    } cases[] = {
        {27, join({line(1, 0, 8, 0), {{8, 1}}, line(8, 2, 0, 2)})},
        {26, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellCount);
        Board board(line(0, 1, 7, 1), {}, c.cellCount);
        board.setBall(0, 0);
        AStar finder;
        finder.moveFrom(GridPoint{0, 0}, GridPoint{0, 2}, board.grid);
        EXPECT_EQ(show(route(finder)), show(c.expected));
        EXPECT_EQ(finder.IsValidPos(GridPoint{8, 2}), c.cellCount == 27);
        EXPECT_FALSE(finder.IsValidPos(GridPoint{0, 3}));
    }
}

TEST(AStar, SearchExpandsTheNewestOfEqualNodesFirst) {
    Board board({{4, 5}, {5, 7}});
    RecordingAStar finder;
    finder.moveFrom(GridPoint{5, 7}, GridPoint{4, 4}, board.grid);
    EXPECT_EQ(show(route(finder)), show({{5, 6}, {5, 5}, {5, 4}, {4, 4}}));
    Cells expanded = finder.expanded();
    // The start, then the left turn (the newest of the equal-F nodes), which runs into the ball.
    ASSERT_GE(expanded.size(), 3u) << show(expanded);
    EXPECT_EQ(show(Cells(expanded.begin(), expanded.begin() + 3)), show({{5, 7}, {4, 7}, {4, 6}}));
}

TEST(AStar, ReusedFinderForgetsTheLastRoute) {
    Board board({{1, 0}, {0, 1}});
    AStar finder;
    finder.moveFrom(GridPoint{4, 4}, GridPoint{4, 6}, board.grid);
    EXPECT_EQ(route(finder).size(), 2u);
    finder.moveFrom(GridPoint{4, 4}, GridPoint{0, 0}, board.grid);
    EXPECT_TRUE(finder.getShortestPath().empty());
    EXPECT_TRUE(finder.getSteps().empty());
    finder.moveFrom(GridPoint{4, 4}, GridPoint{4, 5}, board.grid);
    finder.moveFrom(GridPoint{4, 4}, GridPoint{4, 4}, board.grid);
    EXPECT_TRUE(finder.getShortestPath().empty());
}

TEST(AStar, PathLinksBackToTheStart) {
    Board board({});
    AStar finder;
    finder.moveFrom(GridPoint{2, 2}, GridPoint{4, 2}, board.grid);
    ASSERT_EQ(route(finder).size(), 2u);
    const std::vector<ShortestPathStep>& steps = finder.getSteps();
    ASSERT_EQ(steps.size(), 3u);
    const ShortestPathStep& first = steps[1];
    EXPECT_EQ(steps[2].parent, 1);
    ASSERT_EQ(first.parent, 0);
    EXPECT_EQ(steps[0].pos, (GridPoint{2, 2}));
    EXPECT_EQ(steps[0].parent, -1);
    EXPECT_EQ(first.gScore, 1);
    EXPECT_EQ(first.hScore, 1);
    EXPECT_EQ(steps[2].gScore, 2);
    EXPECT_EQ(steps[2].hScore, 0);
}

// The search's open list, in the order the search takes its steps from it.
TEST(AStar, OpenListOrder) {
    struct Case {
        const char* name;
        std::vector<int> fScores;  // inserted in this order
        std::vector<int> expected;
    } cases[] = {
        {"ascending", {3, 1, 2}, {1, 2, 3}},
        {"equal scores: newest first", {2, 2, 2}, {2, 2, 2}},
        {"at the end", {1, 5}, {1, 5}},
        {"before the first of a higher score", {1, 3, 2}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ShortestPathStep> steps = stepsScoring(c.fScores);
        std::vector<int> open;
        for (size_t i = 0; i < steps.size(); ++i) insertOpenStep(steps, open, static_cast<int>(i));
        std::vector<int> got;
        for (int i : open) got.push_back(steps[static_cast<size_t>(i)].fScore());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(AStar, OpenListPutsTheNewestOfEqualScoresFirst) {
    // The older step scores 2 by its estimate alone, the newer 1 + 1; the third scores 1.
    std::vector<ShortestPathStep> steps = {
        {GridPoint{1, 0}, 0, 2, -1}, {GridPoint{2, 0}, 1, 1, -1}, {GridPoint{3, 0}, 0, 1, -1}};
    const int older = 0, newer = 1, low = 2;
    std::vector<int> open;
    insertOpenStep(steps, open, older);
    insertOpenStep(steps, open, low);
    insertOpenStep(steps, open, newer);
    EXPECT_EQ(open, (std::vector<int>{low, newer, older}));
}

TEST(AStar, ListLookupsGoByPosition) {
    const std::vector<ShortestPathStep> steps = {
        {GridPoint{3, 2}, 0, 0, -1}, {GridPoint{2, 3}, 0, 0, -1}, {GridPoint{2, 3}, 4, 0, -1}};
    EXPECT_EQ(indexOfStep(steps, {}, GridPoint{2, 3}), -1);
    // The first list entry on that cell, whichever step it is.
    EXPECT_EQ(indexOfStep(steps, {0, 2, 1}, GridPoint{2, 3}), 1);
    EXPECT_EQ(indexOfStep(steps, {0}, GridPoint{2, 3}), -1);
}

TEST(AStar, Scores) {
    struct Case {
        GridPoint a, b;
        int h;
    } cases[] = {
        {{0, 0}, {0, 0}, 0}, {{0, 0}, {8, 8}, 16}, {{8, 8}, {0, 0}, 16}, {{3, 5}, {5, 3}, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(AStar::computeHScoreFromCoord(c.a, c.b), c.h) << c.a.x << "," << c.a.y;
    }
    EXPECT_EQ(AStar::costToMoveFromStep(ShortestPathStep(), ShortestPathStep()), 1);
    const ShortestPathStep s{GridPoint{4, 5}, 3, 4, 0};
    EXPECT_EQ(s.fScore(), 7);
    const ShortestPathStep fresh;
    EXPECT_EQ(fresh.fScore(), 0);
    EXPECT_EQ(fresh.parent, -1);
}

TEST(AStar, NeighboursInOrderAboveLeftBelowRight) {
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
        AStar finder;
        // The board snapshot comes with a search; an impossible one is enough.
        finder.moveFrom(GridPoint{0, 0}, GridPoint{0, 0}, board.grid);
        std::vector<GridPoint> out{GridPoint{-5, -5}};
        finder.walkableAdjacentTilesCoordForTileCoord(at(c.at), out);
        Cells got;
        for (size_t i = 1; i < out.size(); ++i) got.emplace_back(out[i].x, out[i].y);
        EXPECT_EQ(show(got), show(c.expected));
    }
}
