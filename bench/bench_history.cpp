// Storing a finished game in a full history (1,000 games): the history's text made and written
// with one atomic replacement, next to the bare atomic replacement of a file of the same size.
// The difference is what the history itself costs on top of the one write it must make. The
// write is the writer thread's: BM_StoreFinishedGame waits for it to be on disk each time, and
// BM_FinishedGameOnTheMainThread measures what the game's own thread spends (the text made and
// handed over).
//
// Run with --benchmark_enable_random_interleaving=true (as `make bench` does), so both sides see
// the same disk and the same machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/runtime/AtomicFile.h"
#include "services/GameHistory.h"

namespace {

std::string scratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovrat-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

GameRecord game(int i) {
    GameRecord g;
    g.score = (i * 7919) % 700;
    g.finishedAt = 1798000000 + i * 600;
    g.seconds = 200 + i % 900;
    g.moves = 60 + i % 300;
    g.seed = i % 3 ? std::nullopt : std::optional<uint32_t>(20260000u + i);
    g.runs = {i % 40, i % 9, i % 4, i % 2, 0};
    return g;
}

// A history of 1,000 games on the disk.
std::unique_ptr<GameHistory> fullHistory(const std::string& dir) {
    auto history = std::make_unique<GameHistory>(dir + "/games.txt");
    for (int i = 0; i < static_cast<int>(GameHistory::kKeepRecent); ++i) history->add(game(i));
    history->waitWritten();
    return history;
}

void BM_BareAtomicWrite(benchmark::State& state) {
    const std::string dir = scratchDir();
    const std::string text = fullHistory(dir)->toText();
    const std::string path = dir + "/bare.txt";
    for (auto _ : state) {
        const char* step = "";
        if (kovrat::AtomicFile::replace(path, text, step) != 0) state.SkipWithError(step);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BareAtomicWrite)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_StoreFinishedGame(benchmark::State& state) {
    const std::string dir = scratchDir();
    std::unique_ptr<GameHistory> history = fullHistory(dir);
    int i = 0;
    for (auto _ : state) {
        if (!history->add(game(++i)) || !history->waitWritten()) state.SkipWithError("write failed");
    }
    history.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreFinishedGame)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FinishedGameOnTheMainThread(benchmark::State& state) {
    const std::string dir = scratchDir();
    std::unique_ptr<GameHistory> history = fullHistory(dir);
    int i = 0;
    for (auto _ : state) {
        if (!history->add(game(++i))) state.SkipWithError("not handed over");
        // The disk's part, off the clock: the next game finds the writer idle, as it would.
        state.PauseTiming();
        history->waitWritten();
        state.ResumeTiming();
    }
    history.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FinishedGameOnTheMainThread)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
