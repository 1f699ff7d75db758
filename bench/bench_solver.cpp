// The solver measured. How long it thinks: every move of its own games at the default budget
// (median and 99th percentile), and a hint on a crowded board (60 balls or more). How well it
// plays: after the timings, the same 200 seeded games are played by the solver at two budgets, by
// the tests' line-seeking bot and by a random player, all in this run, and the table gives each
// one's scores and game lengths (mean, median, 90th percentile, best) and its mean as a multiple
// of the line-seeking bot's.
//
// Extra options, before Google Benchmark's own: --strength-seeds=N (200; 0 leaves the strength
// table out), --strength-threads=N (the games are shared out over N threads; default half the
// cores, so that the table is made in a few minutes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/model/GameModel.h"
#include "solver/Solver.h"
#include "solver/SolverGames.h"
#include "support/Bot.h"

namespace {

constexpr int kSmallBudgetMs = 1;

int ballsOn(const Position& p) {
    int n = 0;
    for (const Cell& c : p.cells) n += c.type == BALL ? 1 : 0;
    return n;
}

// Every position of a few of the solver's own games at its default budget: the moves a player
// asking for hints, or watching the demo, meets.
const std::vector<Position>& solverPositions() {
    static const std::vector<Position> positions = [] {
        std::vector<Position> out;
        Solver solver;
        for (uint32_t seed = 901; seed <= 904; ++seed) {
            GameModel game;
            SeededRandom random(seed);
            game.deal(random);
            while (!game.isBoardFull()) {
                out.push_back(game.position());
                const SolverMove m = solver.pick(game.position());
                if (!m.valid() || game.move(m.from, m.to, random).refused()) break;
            }
        }
        return out;
    }();
    return positions;
}

const std::vector<Position>& crowdedPositions() {
    static const std::vector<Position> positions = [] {
        std::vector<Position> out;
        for (const Position& p : solverPositions()) {
            if (ballsOn(p) >= 60) out.push_back(p);
        }
        return out;
    }();
    return positions;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// The solver at its default budget on one position after another, each pick timed on its own for
// the percentiles.
std::vector<double> timedPicks(benchmark::State& state, const std::vector<Position>& positions) {
    Solver solver;
    std::vector<double> ms;
    size_t i = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(solver.pick(positions[i]));
        const auto took = std::chrono::steady_clock::now() - started;
        ms.push_back(std::chrono::duration<double, std::milli>(took).count());
        i = (i + 1) % positions.size();
    }
    state.counters["positions"] = static_cast<double>(positions.size());
    return ms;
}

void BM_SolverMove(benchmark::State& state) {
    const std::vector<double> ms = timedPicks(state, solverPositions());
    state.counters["median_ms"] = quantile(ms, 0.5);
    state.counters["p99_ms"] = quantile(ms, 0.99);
    state.SetLabel("default budget, the positions of 4 games in turn");
}
BENCHMARK(BM_SolverMove)->Unit(benchmark::kMillisecond)->Iterations(1500);

// A hint on a board with 60 balls or more.
void BM_SolverHintCrowded(benchmark::State& state) {
    if (crowdedPositions().empty()) {
        state.SkipWithError("no crowded position met");
        return;
    }
    const std::vector<double> ms = timedPicks(state, crowdedPositions());
    state.counters["median_ms"] = quantile(ms, 0.5);
    state.counters["max_ms"] = quantile(ms, 1.0);
    state.SetLabel("default budget, 60 balls or more");
}
BENCHMARK(BM_SolverHintCrowded)->Unit(benchmark::kMillisecond);

// ---- Strength ----

struct Player {
    std::string name;
    std::function<SolvedGame(uint32_t seed)> play;
};

// The tests' line-seeking bot, with its own draws for ties.
class LineSeeker {
public:
    explicit LineSeeker(uint32_t seed) : rng_(seed) {}
    ktest::BotMove pick(const GameModel& game) { return ktest::seekLines(game, rng_); }

private:
    std::mt19937 rng_;
};

// A game of a bot of the tests, played as SolverGames plays the solver's.
template <class Bot>
SolvedGame botGame(uint32_t seed) {
    SolvedGame g;
    g.seed = seed;
    GameModel game;
    SeededRandom random(seed);
    game.deal(random);
    Bot bot(seed);
    const auto started = std::chrono::steady_clock::now();
    while (!game.isBoardFull()) {
        const ktest::BotMove m = bot.pick(game);
        if (!m.steps) break;
        if (game.move(m.from, m.to, random).refused()) {
            g.refused = true;
            break;
        }
        ++g.moves;
    }
    g.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    g.score = game.position().score;
    return g;
}

std::vector<SolvedGame> playAll(const Player& player, uint32_t seeds, unsigned threads) {
    std::vector<SolvedGame> games(seeds);
    std::atomic<uint32_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (uint32_t i; (i = next++) < seeds;) games[i] = player.play(i + 1);
        });
    }
    for (std::thread& t : pool) t.join();
    return games;
}

void strengthTable(uint32_t seeds, unsigned threads) {
    const std::vector<Player> players = {
        {"solver, " + std::to_string(Solver::kDefaultBudgetMs) + " ms (default)",
         [](uint32_t seed) {
             Solver solver;
             return SolverGames::play(solver, seed, Solver::kDefaultBudgetMs);
         }},
        {"solver, " + std::to_string(kSmallBudgetMs) + " ms",
         [](uint32_t seed) {
             Solver solver;
             return SolverGames::play(solver, seed, kSmallBudgetMs);
         }},
        {"line-seeking bot", botGame<LineSeeker>},
        {"random bot", botGame<ktest::Bot>},
    };
    std::printf("\nStrength: seeds 1 to %u, %u threads\n", seeds, threads);
    std::printf("%-24s %30s   %26s\n", "", "score", "moves");
    std::printf("%-24s %7s %7s %7s %6s   %6s %6s %6s %5s  %7s %8s\n", "player", "mean", "median",
                "p90", "best", "mean", "median", "p90", "best", "refused", "minutes");
    std::vector<SolvedSummary> summaries;
    for (const Player& p : players) {
        const auto started = std::chrono::steady_clock::now();
        const SolvedSummary s = SolverGames::summarize(playAll(p, seeds, threads));
        summaries.push_back(s);
        const double minutes =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
        std::printf("%-24s %7.1f %7.1f %7.1f %6d   %6.1f %6.1f %6.0f %5d  %7d %8.1f\n",
                    p.name.c_str(), s.meanScore, s.medianScore, s.p90Score, s.bestScore,
                    s.meanMoves, s.medianMoves, s.p90Moves, s.bestMoves, s.refused, minutes);
        std::fflush(stdout);
    }
    const double line = summaries[2].meanScore;
    std::printf("\nmean score as a multiple of the line-seeking bot's (%.1f):\n", line);
    for (size_t i = 0; i < players.size(); ++i) {
        std::printf("  %-24s %8.1fx\n", players[i].name.c_str(),
                    line > 0 ? summaries[i].meanScore / line : 0.0);
    }
}

// Takes "--name=N" out of the arguments.
bool takeOption(int& argc, char** argv, const char* name, unsigned& value) {
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
            value = static_cast<unsigned>(std::strtoul(argv[i] + n + 1, nullptr, 10));
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned seeds = 200;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    takeOption(argc, argv, "--strength-seeds", seeds);
    takeOption(argc, argv, "--strength-threads", threads);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (seeds > 0) strengthTable(seeds, std::max(1u, threads));
    return 0;
}
