// The solver's games on the command line, printed one by one as they end (text) or at the end
// (JSON).
#include "app/SolveCommand.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/TextFormat.h"

namespace kovrat {

namespace {

// How many games fit from `first` before the seeds run out.
int gamesFrom(uint32_t first, int count) {
    // Counted in 64 bits because from seed 0 there are 4294967296 seeds, one more than 32 bits
    // hold. From 4294967295 the room is 1, so a request for 5 games yields 1.
    const uint64_t room = static_cast<uint64_t>(UINT32_MAX) - first + 1;
    // The smaller value is never above `count`, so it fits an int again; this relies on `count`
    // not being negative.
    return static_cast<int>(std::min<uint64_t>(room, static_cast<uint64_t>(count)));
}

}  // namespace

// One solver plays the games in seed order, and each result is stored before `ended` sees it. The
// reference handed over points into the growing vector, so a callback that wants to keep the game
// must copy it.
std::vector<SolvedGame> SolveCommand::play(uint32_t first, int count, int budgetMs,
                                           const Rules& rules,
                                           const std::function<void(const SolvedGame&)>& ended) {
    std::vector<SolvedGame> games;
    Solver solver(rules);
    const int n = gamesFrom(first, count);
    for (int k = 0; k < n; ++k) {
        // The sum cannot wrap round to seed 0, since `n` was cut to the seeds that are left.
        games.push_back(SolverGames::play(solver, first + static_cast<uint32_t>(k), budgetMs));
        // The default argument is an empty function, and calling that would throw.
        if (ended) ended(games.back());
    }
    return games;
}

std::string SolveCommand::gameLine(const SolvedGame& game) {
    return formatText("seed %u  score %d  moves %d%s\n", game.seed, game.score, game.moves,
                      game.refused ? "  (a move was refused)" : "");
}

std::string SolveCommand::summaryText(const SolvedSummary& s, size_t games) {
    return formatText("%zu game%s: mean %.1f  median %.1f  best %d  moves per second %.1f\n", games,
                      games == 1 ? "" : "s", s.meanScore, s.medianScore, s.bestScore,
                      s.movesPerSecond);
}

// Refused moves are not part of the object; run() reports them on the error output instead.
std::string SolveCommand::json(const std::vector<SolvedGame>& games) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("games");
    w.StartArray();
    for (const SolvedGame& g : games) {
        w.StartObject();
        w.Key("seed");
        w.Uint(g.seed);
        w.Key("score");
        w.Int(g.score);
        w.Key("moves");
        w.Int(g.moves);
        w.EndObject();
    }
    w.EndArray();
    // Worked out from the same list that was just written, so the summary always matches the games
    // above it.
    const SolvedSummary s = SolverGames::summarize(games);
    w.Key("summary");
    w.StartObject();
    w.Key("mean");
    w.Double(s.meanScore);
    w.Key("median");
    w.Double(s.medianScore);
    w.Key("best");
    w.Int(s.bestScore);
    w.Key("movesPerSecond");
    w.Double(s.movesPerSecond);
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// Without options this plays a single game, from seed 1, on the classic board. Text goes out in
// pieces as games end, JSON in one piece after the last.
int SolveCommand::run(const CommandLine& options) {
    const std::vector<SolvedGame> games =
        play(options.seed.value_or(1), options.games.value_or(1),
             options.budgetMs.value_or(Solver::kDefaultBudgetMs),
             Rules::presetOrClassic(options.rules.empty() ? "classic" : options.rules),
             [&options](const SolvedGame& g) {
                 // Standard output must hold nothing but the one JSON object, so no line is
                 // printed per game.
                 if (options.json) return;
                 const std::string line = gameLine(g);
                 std::fwrite(line.data(), 1, line.size(), stdout);
                 // Into a pipe or a file stdout is usually buffered in full; flushing shows each
                 // line when its game ends, not at the end of the run.
                 std::fflush(stdout);
             });
    const std::string out =
        options.json ? json(games) : summaryText(SolverGames::summarize(games), games.size());
    std::fwrite(out.data(), 1, out.size(), stdout);
    const SolvedSummary s = SolverGames::summarize(games);
    // Said on stderr so that the JSON on standard output stays readable by a parser.
    if (s.refused > 0) {
        std::fprintf(stderr, "kovrat: the rules refused a move of the solver in %d game%s\n",
                     s.refused, s.refused == 1 ? "" : "s");
    }
    // The flush comes first, so the output is pushed out even when a refused move already decides
    // the status.
    return std::fflush(stdout) == 0 && s.refused == 0 ? 0 : 1;
}

}  // namespace kovrat
