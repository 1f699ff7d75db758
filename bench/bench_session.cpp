// One turn on a mid-game board through the play session alone (the two touches as commands, and
// the arrival: command to result, no engine) against the same turn through the play screen (the
// two taps, and the frames until the ball has arrived and the turn is shown), both in one run and
// in turn, so the ratio is the session's share of what a turn costs on the screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/PlaySession.h"
#include "screens/PlayScreen.h"
#include "support/MidGame.h"
#include "support/PlayProbe.h"

using namespace kovrat;

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovrat-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern + "/";
}

// The turn on a session: the board set (not timed), then the commands and the arrival.
class SessionTurn {
public:
    double play() {
        random_ = SeededRandom(9);
        session_.loadBoard(ktest::entriesOf(ktest::kMidGame), 120, 300);
        session_.startBoard();
        const double start = threadSeconds();
        session_.command(PlaySession::Command::touch(ktest::kMidGameFrom));
        const PlaySession::Outcome out =
            session_.command(PlaySession::Command::touch(ktest::kMidGameTo));
        std::unique_ptr<TurnResult> turn = session_.arrive();
        const double seconds = threadSeconds() - start;
        benchmark::DoNotOptimize(turn);
        if (out.kind != PlaySession::Outcome::Kind::MoveStarted) ok = false;
        return seconds;
    }
    bool ok = true;

private:
    SeededRandom random_{9};
    PlaySession session_{random_};
};

// The same turn on the play screen, headless, as BM_ScreenTurn in bench_game plays it.
class ScreenTurn {
public:
    ScreenTurn() {
        Log::setSink([](const std::string&) {});
        engine_ = std::make_unique<HeadlessEngine>(90, 160, dir_, KOVRAT_SOURCE_RESOURCES);
        Random::seed(5);
        Director::getInstance()->runWithScene(PlayScreen::createScene());
        Director::getInstance()->mainLoop(0.0);
        screen_ = PlayScreen::gI();
    }
    ~ScreenTurn() {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        Log::setSink(nullptr);
    }
    double play() {
        ktest::PlayProbe probe(screen_);
        probe.setBoard(ktest::kMidGame);
        Random::seed(9);
        engine_->frames(1);
        const double start = threadSeconds();
        tap(probe, ktest::kMidGameFrom);
        tap(probe, ktest::kMidGameTo);
        while (probe.moving()) engine_->frames(1);
        return threadSeconds() - start;
    }

private:
    void tap(const ktest::PlayProbe& probe, int index) {
        LineCell* c = probe.cell(index);
        engine_->tap(c->getParent()->convertToWorldSpace(c->getPosition()));
    }
    std::string dir_ = makeTempDir();
    std::unique_ptr<HeadlessEngine> engine_;
    PlayScreen* screen_ = nullptr;
};

}  // namespace

// The session's turn alone.
static void BM_SessionTurn(benchmark::State& state) {
    SessionTurn turn;
    double seconds = 0;
    for (auto _ : state) seconds += turn.play();
    if (!turn.ok) state.SkipWithError("the move was not played");
    state.counters["turn_us"] = seconds / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_SessionTurn)->Unit(benchmark::kMicrosecond);

// Both in turn, one of each per iteration, on this thread's CPU clock.
static void BM_SessionTurnOverScreenTurn(benchmark::State& state) {
    SessionTurn session;
    ScreenTurn screen;
    double onSession = 0, onScreen = 0;
    for (auto _ : state) {
        onSession += session.play();
        onScreen += screen.play();
    }
    if (!session.ok) state.SkipWithError("the move was not played");
    const double n = static_cast<double>(state.iterations());
    state.counters["session_us"] = onSession / n * 1e6;
    state.counters["screen_us"] = onScreen / n * 1e6;
    state.counters["ratio"] = onScreen > 0 ? onSession / onScreen : 0.0;
}
BENCHMARK(BM_SessionTurnOverScreenTurn)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
