// The game itself, headless: a whole seeded game played by the bot with the frames a real run
// draws, and one move's own work (route, record, stored game with its flush, animation set-up)
// beside the bare atomic file write that it contains.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/PlayScreen.h"
#include "support/Bot.h"

using namespace kovrat;

namespace {

// Frames run between two measured moves, outside the timing, so that trails and particles end.
constexpr int kSettleFrames = 3;

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovrat-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern + "/";
}

// The engine without a window, as the tests boot it, on a fresh data directory.
struct Headless {
    std::string dir = makeTempDir();
    std::unique_ptr<HeadlessEngine> engine;
    HeadlessPlatform& platform;

    Headless(int width, int height)
        : engine(startQuietly(width, height, dir)), platform(engine->platform()) {}
    ~Headless() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        Log::setSink(nullptr);
    }
    static std::unique_ptr<HeadlessEngine> startQuietly(int width, int height,
                                                        const std::string& dir) {
        Log::setSink([](const std::string&) {});
        return std::make_unique<HeadlessEngine>(width, height, dir, KOVRAT_SOURCE_RESOURCES);
    }

    void frame() { engine->frames(1); }
    void tap(PlayScreen* screen, int index) {
        LineCell* c = screen->cells[static_cast<size_t>(index)];
        engine->tap(c->getParent()->convertToWorldSpace(c->getPosition()));
    }
    PlayScreen* enterNewGame(uint32_t seed) {
        Random::seed(seed);
        PlayScreen::isLoad = false;
        Director::getInstance()->runWithScene(PlayScreen::createScene());
        Director::getInstance()->mainLoop(0.0);
        return PlayScreen::gI();
    }
};

}  // namespace

// Whole games at the phone's own size: taps, the frames of each move, the clock, the drawing.
// The bot's choice of move is not counted.
static void BM_WholeGame(benchmark::State& state) {
    Headless engine(720, 1280);
    uint32_t seed = 1;
    double cpu = 0;
    long moves = 0, frames = 0;
    for (auto _ : state) {
        PlayScreen* screen = engine.enterNewGame(seed);
        ktest::Bot bot(seed++);
        while (!screen->isBoardFull()) {
            state.PauseTiming();
            ktest::BotMove m = bot.pick(screen);
            state.ResumeTiming();
            if (!m.steps) break;
            double start = cpuSeconds();
            engine.tap(screen, m.from);
            engine.tap(screen, m.to);
            int wait = static_cast<int>(std::ceil(m.steps * 0.01 * 60));
            for (int i = 0; i < wait; ++i) engine.frame();
            cpu += cpuSeconds() - start;
            ++moves;
            frames += 2 + wait;
        }
    }
    state.counters["moves_per_game"] = static_cast<double>(moves) / state.iterations();
    state.counters["cpu_us_per_move"] = cpu * 1e6 / static_cast<double>(moves);
    state.counters["cpu_us_per_frame"] = cpu * 1e6 / static_cast<double>(frames);
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// touchCell on a selected ball and a free cell: the route search, the record of the board, the
// stored game with its flush to disk, the trail and arrival set-up. The ball goes back and forth
// so that each move stores a different position (an unchanged store is not written again).
static void BM_MoveWork(benchmark::State& state) {
    Headless engine(90, 160);
    PlayScreen* screen = engine.enterNewGame(5);
    // A board of scattered balls with a long way between the two ends of the move.
    for (LineCell* c : screen->cells) c->setLineCell(0, EMPTY);
    screen->nextCells.clear();
    for (int i : {10, 12, 14, 16, 28, 30, 32, 34, 46, 48, 50, 52, 64, 66, 68, 70}) {
        screen->cells[static_cast<size_t>(i)]->setLineCell(i % 8, BALL);
    }
    int from = 0, to = 80;
    screen->cells[0]->setLineCell(3, BALL);
    long path = 0;
    for (auto _ : state) {
        screen->selectedCell = screen->cells[static_cast<size_t>(from)];
        screen->touchCell(screen->cells[static_cast<size_t>(to)]);
        state.PauseTiming();
        path += static_cast<long>(screen->getNumberOfRunningActions());
        // The move's end is not part of its start; let the pictures settle and go back.
        screen->stopAction(screen->pendingMoveEnd);
        screen->pendingMoveEnd = nullptr;
        screen->isPlaying = true;
        for (int i = 0; i < kSettleFrames; ++i) engine.frame();
        std::swap(from, to);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(path);
}
BENCHMARK(BM_MoveWork)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The two other parts of a move's start, each alone: the route from corner to corner around the
// balls, and one trail particle system as a passed cell shows it (a move of n cells makes n + 1).
static void BM_MoveParts(benchmark::State& state) {
    Headless engine(90, 160);
    PlayScreen* screen = engine.enterNewGame(5);
    for (LineCell* c : screen->cells) c->setLineCell(0, EMPTY);
    for (int i : {10, 12, 14, 16, 28, 30, 32, 34, 46, 48, 50, 52, 64, 66, 68, 70}) {
        screen->cells[static_cast<size_t>(i)]->setLineCell(i % 8, BALL);
    }
    const bool route = state.range(0) == 0;
    for (auto _ : state) {
        if (route) {
            benchmark::DoNotOptimize(ktest::Bot::route(screen, 0, 80));
        } else {
            ParticleSystem* p = ParticleSystem::create("effect/effect_move.plist");
            benchmark::DoNotOptimize(p);
        }
        state.PauseTiming();
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.SetLabel(route ? "route" : "trail particle system");
}
BENCHMARK(BM_MoveParts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Only the stored game of that move: the record refreshed from the board, its JSON text, the
// score, and the settings file replaced on disk.
static void BM_StoreGameOnly(benchmark::State& state) {
    Headless engine(90, 160);
    PlayScreen* screen = engine.enterNewGame(5);
    int flip = 0;
    for (auto _ : state) {
        screen->cells[40]->setType((flip ^= 1) ? BALL : EMPTY);
        screen->storeGame();
    }
}
BENCHMARK(BM_StoreGameOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the stored game's flush amounts to at the bottom: a 5 KB file written, synced and renamed
// over the old one. With argument 1 the folder is synced after the rename as well, which the
// settings store does so that the rename itself survives a crash.
static void BM_BareAtomicWrite(benchmark::State& state) {
    const bool syncFolder = state.range(0) != 0;
    std::string dir = makeTempDir();
    std::string path = dir + "settings.txt", tmp = path + ".tmp";
    std::string data(5 * 1024, 'x');
    for (auto _ : state) {
        data[static_cast<size_t>(state.iterations() % 5000)] ^= 1;
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        ::close(fd);
        ::rename(tmp.c_str(), path.c_str());
        if (syncFolder) {
            int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_BareAtomicWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
