// Cost of one route search as the game makes it, against a plain breadth-first search over the
// same cells: the BFS is about the least any search of this board can cost, so the ratio says
// how much the search's linear lists and the finder's steps add.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "pathfinding/AStar.h"

namespace {

struct BoardSetup {
    WalkGrid cells;
    GridPoint from, to;
};

WalkGrid makeCells(const std::vector<int>& walls) {
    WalkGrid cells(9);
    for (int k : walls) cells.setWalkable(static_cast<size_t>(k), false);
    return cells;
}

// Only the moving ball, in the bottom-right corner; the target is the top-left corner.
const BoardSetup& emptyBoard() {
    static BoardSetup setup{makeCells({80}), GridPoint{8, 8}, GridPoint{0, 0}};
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
        return BoardSetup{makeCells(walls), GridPoint{0, 0}, GridPoint{8, 8}};
    }();
    return setup;
}

// The same question answered with a grid, a queue and predecessor indices; it reads the cells'
// states through the same grid, as the finder does.
size_t breadthFirst(const WalkGrid& cells, GridPoint from, GridPoint to,
                    std::vector<GridPoint>& path) {
    path.clear();
    int start = from.y * 9 + from.x;
    int goal = to.y * 9 + to.x;
    if (start == goal || !cells.isWalkable(to.x, to.y)) return 0;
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
            if (previous[n] != -1 || !cells.isWalkable(nx, ny)) continue;
            previous[n] = at;
            queue[tail++] = n;
        }
    }
    if (previous[goal] == -1) return 0;
    for (int at = goal; at != start; at = previous[at]) {
        path.insert(path.begin(), GridPoint{at % 9, at / 9});
    }
    return path.size();
}

void runAStar(benchmark::State& state, const BoardSetup& board) {
    AStar finder;
    size_t length = 0;
    for (auto _ : state) {
        finder.moveFrom(board.from, board.to, board.cells);
        length = finder.getSteps().size();
        if (length > 0) --length;  // the start is not a move
        benchmark::DoNotOptimize(length);
    }
    std::vector<GridPoint> check;
    if (length != breadthFirst(board.cells, board.from, board.to, check)) {
        state.SkipWithError("the finder's route is not a shortest one");
    }
    state.counters["moves"] = static_cast<double>(length);
}

void runBreadthFirst(benchmark::State& state, const BoardSetup& board) {
    std::vector<GridPoint> path;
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

BENCHMARK_MAIN();
