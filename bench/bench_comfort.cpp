// The marks a selection brings on a crowded board, as the play screen makes them: the reachable
// cells of the selected ball (one flood fill and the marks shown) and the route of one hovered
// cell (one route search and its dots). Both must stay far below a frame (16.7 ms); the target is
// well under a millisecond each.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "play/BoardMarks.h"
#include "screens/PlayScreen.h"
#include "services/GameOptions.h"
#include "support/PlayProbe.h"

using namespace kovrat;

namespace {

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovrat-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern + "/";
}

// A play screen whose board is crowded: balls everywhere except a winding corridor of free
// cells from the top-left corner to the bottom-right one, so the flood fill and the route both
// walk a long way. The selected ball stands at the corridor's start.
struct CrowdedBoard {
    std::string dir = makeTempDir();
    std::unique_ptr<HeadlessEngine> engine;
    PlayScreen* screen = nullptr;
    ktest::PlayProbe probe{nullptr};
    int target = 80;

    CrowdedBoard() {
        Log::setSink([](const std::string&) {});
        engine = std::make_unique<HeadlessEngine>(720, 1280, dir, KOVRAT_SOURCE_RESOURCES);
        Director::getInstance()->runWithScene(PlayScreen::createScene());
        Director::getInstance()->mainLoop(0.0);
        screen = PlayScreen::gI();
        probe = ktest::PlayProbe(screen);
        GameOptions::setRoutePreview(true);
        GameOptions::setReachableCells(true);
        ktest::BoardText rows(9, std::string(9, '.'));
        for (int i = 0; i < 81; ++i) {
            const int row = i / 9, column = i % 9;
            // Free: the even rows, and one end of each odd row in turn.
            const bool corridor = row % 2 == 0 || (row % 4 == 1 ? column == 8 : column == 0);
            rows[row][column] = corridor ? '.' : static_cast<char>('0' + i % 8);
        }
        rows[0][0] = '3';
        probe.setBoard(rows);
        screen->command(PlayScreen::Command::select(0));
    }
    ~CrowdedBoard() {
        Director::getInstance()->reset();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        Log::setSink(nullptr);
    }
};

}  // namespace

// A new selection's marks: the flood fill and showing its result.
static void BM_ReachableMarks(benchmark::State& state) {
    CrowdedBoard board;
    size_t marked = 0;
    for (auto _ : state) {
        board.probe.refreshMarks();
        marked += board.probe.marks()->reachableShown().size();
        // Shown afresh each time, as for a new selection.
        state.PauseTiming();
        board.probe.marks()->showReachable({});
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(marked);
    state.counters["cells_marked"] =
        static_cast<double>(marked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReachableMarks)->Unit(benchmark::kMicrosecond);

// The flood fill alone, as the rules run it.
static void BM_FloodFill(benchmark::State& state) {
    CrowdedBoard board;
    for (auto _ : state) {
        std::vector<bool> r = board.probe.game().reachable(0);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FloodFill)->Unit(benchmark::kMicrosecond);

// The route search alone, as the rules run it for a move.
static void BM_Route(benchmark::State& state) {
    CrowdedBoard board;
    for (auto _ : state) {
        std::vector<int> r = board.probe.game().route(0, board.target);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Route)->Unit(benchmark::kMicrosecond);

// The pointer moves onto a far reachable cell: one route search and its dots. It alternates with
// a cell off the board (no route) so every step draws the route afresh.
static void BM_HoverRoute(benchmark::State& state) {
    CrowdedBoard board;
    size_t dots = 0;
    for (auto _ : state) {
        board.probe.previewRouteTo(board.target);
        dots = board.probe.marks()->routeShown().size();
        state.PauseTiming();
        board.probe.previewRouteTo(-1);
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.counters["route_cells"] = static_cast<double>(dots);
}
BENCHMARK(BM_HoverRoute)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
