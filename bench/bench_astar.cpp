// Cost of one route search as the game makes it, against a plain breadth-first search over the
// same cells: the BFS is about the least any search of this board can cost, so the ratio says
// how much the finder's linear lists and node objects add.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefVector.h"
#include "game/LineCell.h"
#include "pathfinding/AStar.h"

using namespace kovrat;

namespace {

struct BoardSetup {
    RefVector<LineCell> cells;
    Point2 from, to;
};

RefVector<LineCell> makeCells(const std::vector<int>& walls) {
    RefVector<LineCell> cells;
    for (int k = 0; k < 81; ++k) {
        LineCell* cell = LineCell::create();
        cell->setPos(Point2(static_cast<float>(k % 9), static_cast<float>(k / 9)));
        cells.pushBack(cell);
    }
    for (int k : walls) cells[static_cast<size_t>(k)]->setType(BALL);
    return cells;
}

// Only the moving ball, in the bottom-right corner; the target is the top-left corner.
const BoardSetup& emptyBoard() {
    static BoardSetup setup{makeCells({80}), Point2(8, 8), Point2(0, 0)};
    return setup;
}

// Walls in columns 1, 3, 5 and 7 with the gap alternately at the bottom and the top, so the
// only route snakes through every column: 48 moves from (0, 0) to (8, 8).
const BoardSetup& mazeBoard() {
    static BoardSetup setup = [] {
        std::vector<int> walls{0};
        for (int col : {1, 3, 5, 7}) {
            bool gapBelow = (col == 1 || col == 5);
            for (int row = 0; row < 9; ++row) {
                if ((gapBelow && row == 8) || (!gapBelow && row == 0)) continue;
                walls.push_back(row * 9 + col);
            }
        }
        return BoardSetup{makeCells(walls), Point2(0, 0), Point2(8, 8)};
    }();
    return setup;
}

// The same question answered with a grid, a queue and predecessor indices; it reads the cells'
// states through the same list, as the finder does.
size_t breadthFirst(const RefVector<LineCell>& cells, Point2 from, Point2 to,
                    std::vector<Point2>& path) {
    path.clear();
    int start = static_cast<int>(from.y) * 9 + static_cast<int>(from.x);
    int goal = static_cast<int>(to.y) * 9 + static_cast<int>(to.x);
    if (start == goal || cells[static_cast<size_t>(goal)]->getType() == BALL) return 0;
    std::array<int, 81> previous;
    previous.fill(-1);
    std::array<int, 81> queue;
    int head = 0, tail = 0;
    queue[tail++] = start;
    previous[start] = start;
    static const int dx[4] = {0, -1, 0, 1}, dy[4] = {-1, 0, 1, 0};
    while (head < tail) {
        int at = queue[head++];
        if (at == goal) break;
        int x = at % 9, y = at / 9;
        for (int d = 0; d < 4; ++d) {
            int nx = x + dx[d], ny = y + dy[d];
            if (nx < 0 || ny < 0 || nx >= 9 || ny >= 9) continue;
            int n = ny * 9 + nx;
            if (previous[n] != -1 || cells[static_cast<size_t>(n)]->getType() == BALL) continue;
            previous[n] = at;
            queue[tail++] = n;
        }
    }
    if (previous[goal] == -1) return 0;
    for (int at = goal; at != start; at = previous[at]) {
        path.insert(path.begin(), Point2(static_cast<float>(at % 9), static_cast<float>(at / 9)));
    }
    return path.size();
}

void runAStar(benchmark::State& state, const BoardSetup& board) {
    AStar* finder = AStar::create();
    finder->retain();
    size_t length = 0;
    for (auto _ : state) {
        finder->moveFrom(board.from, board.to, board.cells);
        length = finder->getShortestPath().size();
        benchmark::DoNotOptimize(length);
    }
    std::vector<Point2> check;
    if (length != breadthFirst(board.cells, board.from, board.to, check)) {
        state.SkipWithError("the finder's route is not a shortest one");
    }
    state.counters["moves"] = static_cast<double>(length);
    finder->release();
}

void runBreadthFirst(benchmark::State& state, const BoardSetup& board) {
    std::vector<Point2> path;
    path.reserve(81);
    size_t length = 0;
    for (auto _ : state) {
        length = breadthFirst(board.cells, board.from, board.to, path);
        benchmark::DoNotOptimize(length);
    }
    state.counters["moves"] = static_cast<double>(length);
}

void BM_AStar_EmptyBoardCornerToCorner(benchmark::State& s) {
    runAStar(s, emptyBoard());
}
void BM_BFS_EmptyBoardCornerToCorner(benchmark::State& s) {
    runBreadthFirst(s, emptyBoard());
}
void BM_AStar_Maze(benchmark::State& s) {
    runAStar(s, mazeBoard());
}
void BM_BFS_Maze(benchmark::State& s) {
    runBreadthFirst(s, mazeBoard());
}

}  // namespace

BENCHMARK(BM_AStar_EmptyBoardCornerToCorner);
BENCHMARK(BM_BFS_EmptyBoardCornerToCorner);
BENCHMARK(BM_AStar_Maze);
BENCHMARK(BM_BFS_Maze);

int main(int argc, char** argv) {
    // Cells look for their pictures, which a benchmark run does without.
    Log::setSink([](const std::string&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AutoreleasePool::getInstance().drain();
    return 0;
}
