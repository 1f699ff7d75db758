// The rules on their own, without the engine: one turn on a mid-game board (move request to
// result), and the soak's two hundred seeded games played by the bot. Their counterparts through
// the play screen are BM_ScreenTurn and BM_ScreenSoakGame in bench_game.
#include <benchmark/benchmark.h>

#include "game/model/GameModel.h"
#include "support/Bot.h"
#include "support/MidGame.h"

namespace {

GameModel midGame() {
    GameModel game;
    game.load(ktest::entriesOf(ktest::kMidGame), 120, 300);
    return game;
}

}  // namespace

// A copy of the mid-game model is taken each time (part of the timing; it is 81 cells), then the
// move is played: route, record, line check, displaced preview ball, spawn.
static void BM_ModelTurn(benchmark::State& state) {
    const GameModel start = midGame();
    SeededRandom random(9);
    for (auto _ : state) {
        GameModel game = start;
        TurnResult turn = game.move(ktest::kMidGameFrom, ktest::kMidGameTo, random);
        benchmark::DoNotOptimize(turn);
    }
    state.SetLabel(start.route(ktest::kMidGameFrom, ktest::kMidGameTo).empty() ? "refused!"
                                                                               : "a whole turn");
}
BENCHMARK(BM_ModelTurn)->Unit(benchmark::kMicrosecond);

// The route alone, on the same board.
static void BM_ModelRoute(benchmark::State& state) {
    const GameModel game = midGame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(game.route(ktest::kMidGameFrom, ktest::kMidGameTo));
    }
}
BENCHMARK(BM_ModelRoute)->Unit(benchmark::kMicrosecond);

// The soak: two hundred seeded games to their end, the bot's choices included.
static void BM_ModelSoak(benchmark::State& state) {
    long turns = 0;
    for (auto _ : state) {
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            GameModel game;
            SeededRandom random(seed);
            game.deal(random);
            ktest::Bot bot(seed);
            while (!game.isBoardFull()) {
                const ktest::BotMove m = bot.pick(game);
                if (!m.steps) break;
                benchmark::DoNotOptimize(game.move(m.from, m.to, random));
                ++turns;
            }
        }
    }
    state.counters["turns"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ModelSoak)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
