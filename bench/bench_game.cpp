// The game itself, headless: a whole seeded game played by the bot with the frames a real run
// draws, one turn and one soak game through the screen, and one move's own work (route, record,
// stored game with its flush, animation set-up) beside the bare atomic file write it contains.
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
#include "screens/PlayScreen.h"
#include "support/Bot.h"
#include "support/MidGame.h"
#include "support/PlayProbe.h"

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
        LineCell* c = ktest::PlayProbe(screen).cell(index);
        engine->tap(c->getParent()->convertToWorldSpace(c->getPosition()));
    }
    PlayScreen* enterNewGame(uint32_t seed) {
        Random::seed(seed);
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
            ktest::BotMove m = bot.pick(screen->game());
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

// A board of scattered balls with a long way between the two ends of the move.
const ktest::BoardText kScattered = {"3",         ".2.4.6.0.", "",          ".4.6.0.2.", "",
                                     ".6.0.2.4.", "",          ".0.2.4.6.", ""};

// touchCell on a selected ball and a free cell: the route search, the record of the board, the
// stored game with its flush to disk, the whole turn played by the rules, the trail and arrival
// set-up. The board is set back between moves, outside the timing, so that every move is the same
// one; a ball in the bottom-left corner comes and goes, so that each move stores a different
// position (an unchanged store is not written again).
static void BM_MoveWork(benchmark::State& state) {
    Headless engine(90, 160);
    PlayScreen* screen = engine.enterNewGame(5);
    ktest::PlayProbe probe(screen);
    ktest::BoardText other = kScattered;
    other[8][0] = '5';
    long path = 0, moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        probe.setBoard(++moves % 2 ? kScattered : other);
        screen->command(PlayScreen::Command::select(0));
        state.ResumeTiming();
        screen->touchCell(probe.cell(80));
        state.PauseTiming();
        path += static_cast<long>(screen->getNumberOfRunningActions());
        for (int i = 0; i < kSettleFrames; ++i) engine.frame();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(path);
}
BENCHMARK(BM_MoveWork)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One whole turn through the play screen on a mid-game board, as the game played it before the
// rules had a model of their own: the two taps, and the frames until the ball has arrived and
// the turn is shown. Its counterpart on the model alone is BM_ModelTurn in bench_model.
static void BM_ScreenTurn(benchmark::State& state) {
    Headless engine(90, 160);
    PlayScreen* screen = engine.enterNewGame(5);
    ktest::PlayProbe probe(screen);
    for (auto _ : state) {
        state.PauseTiming();
        probe.setBoard(ktest::kMidGame);
        Random::seed(9);
        engine.frame();
        state.ResumeTiming();
        engine.tap(screen, ktest::kMidGameFrom);
        engine.tap(screen, ktest::kMidGameTo);
        while (probe.moving()) engine.frame();
    }
}
BENCHMARK(BM_ScreenTurn)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One game of the soak, through the screen in its small window: the frames of every move as a
// real run has them. The two hundred games of the soak on the model alone are BM_ModelSoak.
static void BM_ScreenSoakGame(benchmark::State& state) {
    Headless engine(90, 160);
    uint32_t seed = 1;
    const double frame = Director::getInstance()->getAnimationInterval();
    for (auto _ : state) {
        PlayScreen* screen = engine.enterNewGame(seed);
        ktest::Bot bot(seed++);
        while (!screen->isBoardFull()) {
            ktest::BotMove m = bot.pick(screen->game());
            if (!m.steps) break;
            engine.tap(screen, m.from);
            engine.tap(screen, m.to);
            const int wait = static_cast<int>(std::ceil(m.steps * 0.01 / frame));
            for (int i = 0; i < wait; ++i) engine.frame();
        }
    }
}
BENCHMARK(BM_ScreenSoakGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two other parts of a move's start, each alone: the route from corner to corner around the
// balls, and one trail particle system as a passed cell shows it (a move of n cells makes n + 1).
static void BM_MoveParts(benchmark::State& state) {
    Headless engine(90, 160);
    PlayScreen* screen = engine.enterNewGame(5);
    ktest::PlayProbe probe(screen);
    probe.setBoard(kScattered);
    const bool route = state.range(0) == 0;
    for (auto _ : state) {
        if (route) {
            benchmark::DoNotOptimize(ktest::Bot::route(screen->game(), 0, 80));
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

// Only the stored game of that move: the record taken from the position, its JSON text, the
// score, and the settings file replaced on disk. The board alternates between two positions, set
// outside the timing, so that every store writes the file.
static void BM_StoreGameOnly(benchmark::State& state) {
    Headless engine(90, 160);
    PlayScreen* screen = engine.enterNewGame(5);
    ktest::PlayProbe probe(screen);
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        probe.setBoard((flip ^= 1) ? ktest::kMidGame : kScattered);
        state.ResumeTiming();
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
