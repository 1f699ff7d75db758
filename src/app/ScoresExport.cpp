// Text and JSON forms of the table and the statistics.
#include "app/ScoresExport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "app/TextFormat.h"
#include "engine/runtime/FileUtils.h"
#include "game/model/Rules.h"
#include "services/GameHistory.h"
#include "services/ScoreTable.h"

// The rows follow the order of ScoreTable::best, which yields indexes into `games`, not records;
// the statistics below come from the whole history. An empty history still gets its statistics
// block.
std::string ScoresExport::text(const GameHistory& history) {
    const std::vector<GameRecord>& games = history.games();
    std::string out = "Best games\n";
    const std::vector<size_t> best = ScoreTable::best(games);
    if (best.empty()) {
        out += "  (no finished game yet)\n";
    } else {
        // The titles are spaced by hand to stand over the field widths of the row pattern below,
        // so a width changed in one has to change in the other.
        out += "   #   score  date        time      moves  lines  run  undos  seed\n";
    }
    // Raised before it is printed, so the first row is number 1.
    int rank = 0;
    for (size_t i : best) {
        const GameRecord& g = games[i];
        // Tests whether a seed is there, not its value: seed 0 prints as "0", and "-" stands for a
        // game without one.
        const std::string seed = g.seed ? std::to_string(*g.seed) : "-";
        // A game played with a hint says so after its seed.
        out += formatText("  %2d  %6d  %-10s  %s  %5d  %5lld  %3d  %5d  %s%s\n", ++rank, g.score,
                          ScoreTable::localDate(g.finishedAt).c_str(),
                          ScoreTable::duration(g.seconds).c_str(), g.moves,
                          static_cast<long long>(g.lines()), g.longestRun(), g.undos, seed.c_str(),
                          g.hinted ? "  hint" : "");
    }
    const ScoreTable::Statistics s = ScoreTable::statistics(history);
    out += "\nStatistics\n";
    out += formatText("  games played   %lld\n", static_cast<long long>(s.games));
    out += formatText("  unfinished     %lld\n", static_cast<long long>(s.unfinished));
    out += formatText("  average score  %.1f\n", s.average);
    out += formatText("  median score   %.1f\n", s.median);
    out += formatText("  best score     %d\n", s.best);
    out += formatText("  time played    %s\n", ScoreTable::duration(s.seconds).c_str());
    out += formatText("  lines removed  %lld\n", static_cast<long long>(s.lines));
    out += formatText("  longest run    %d\n", s.longestRun);
    return out;
}

namespace {
// Writes exactly one JSON object and nothing around it, so the same code serves as a whole
// document or as the value after a board's key. Each Key must be followed by one value, and each
// Start by its End, or the writer's nesting breaks.
void writeHistory(rapidjson::Writer<rapidjson::StringBuffer>& w, const GameHistory& history) {
    const std::vector<GameRecord>& games = history.games();
    w.StartObject();
    w.Key("table");
    w.StartArray();
    for (size_t i : ScoreTable::best(games)) {
        const GameRecord& g = games[i];
        w.StartObject();
        w.Key("score");
        w.Int(g.score);
        w.Key("date");
        // Unlike the text table, which prints the local date, this takes the ISO form; an empty
        // string from it means there is no date to give.
        const std::string date = ScoreTable::isoDate(g.finishedAt);
        if (date.empty()) {
            w.Null();  // a moment the calendar cannot name
        } else {
            w.String(date.c_str());
        }
        w.Key("seconds");
        w.Int(g.seconds);
        w.Key("moves");
        w.Int(g.moves);
        w.Key("lines");
        w.Int64(g.lines());
        w.Key("longest_run");
        w.Int(g.longestRun());
        w.Key("seed");
        // The key is written either way, so each row has the same members; a game without a seed
        // gets null, which keeps it apart from seed 0.
        if (g.seed) {
            w.Uint(*g.seed);
        } else {
            w.Null();
        }
        w.Key("undos");
        w.Int(g.undos);
        w.Key("hint");
        w.Bool(g.hinted);
        w.EndObject();
    }
    w.EndArray();
    const ScoreTable::Statistics s = ScoreTable::statistics(history);
    w.Key("stats");
    w.StartObject();
    w.Key("games");
    w.Int64(s.games);
    w.Key("unfinished");
    w.Int64(s.unfinished);
    w.Key("average");
    w.Double(s.average);
    w.Key("median");
    w.Double(s.median);
    w.Key("best");
    w.Int(s.best);
    w.Key("seconds");
    w.Int64(s.seconds);
    w.Key("lines");
    w.Int64(s.lines);
    w.Key("longest_run");
    w.Int(s.longestRun);
    w.EndObject();
    w.EndObject();
}

// "Classic board, 9 x 9"
std::string heading(const std::string& id) {
    // A copy is capitalised because the lookup below needs the id as it was given.
    std::string name = id;
    if (!name.empty()) {
        // The cast to unsigned char matters: toupper is undefined for negative values, which a
        // plain char can hold.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    // An id that is no preset gives null, and the heading then leaves the size out: "Classic
    // board" instead of "Classic board, 9 x 9".
    const Rules* rules = Rules::preset(id);
    return rules ? formatText("%s board, %d x %d", name.c_str(), rules->boardSize, rules->boardSize)
                 : name + " board";
}
}  // namespace

std::string ScoresExport::json(const GameHistory& history) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    writeHistory(w, history);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// The ids become the keys as they stand, and the writer does not look for repeats, so they must
// differ. No boards give "{}".
std::string ScoresExport::json(const std::vector<Board>& boards) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    for (const Board& b : boards) {
        w.Key(b.id.c_str());
        // The pointer is followed unchecked, here and in the text form: each Board needs a history
        // that outlives the call.
        writeHistory(w, *b.history);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string ScoresExport::text(const std::vector<Board>& boards) {
    std::string out;
    for (const Board& b : boards) {
        // Puts a blank line between boards but none before the first, when `out` is still empty.
        if (!out.empty()) out += "\n";
        const std::string title = heading(b.id);
        // The underline is as long as the title: "Classic board, 9 x 9" has 20 characters and gets
        // 20 equal signs.
        out += title + "\n" + std::string(title.size(), '=') + "\n" + text(*b.history);
    }
    return out;
}

int ScoresExport::print(const std::string& dataDir, bool asJson, const std::string& rules) {
    std::string dir = dataDir.empty() ? kovrat::FileUtils::defaultWritablePath() : dataDir;
    // The file name is appended directly below, so "/data" has to become "/data/". An empty path
    // stays empty rather than turning into the root folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // Only read: a damaged history is the running game's to set aside, not this report's.
    std::vector<std::unique_ptr<GameHistory>> read;
    // Holds bare pointers into `read`, which owns the histories. Growing `read` moves only the
    // unique_ptrs, not the objects, so pointers taken earlier stay good.
    std::vector<Board> boards;
    for (const Rules& r : Rules::presets()) {
        // An empty `rules` lets each preset through. A name that matches none leaves `boards`
        // empty: the text is then empty and the JSON "{}".
        if (!rules.empty() && r.id != rules) continue;
        read.push_back(std::make_unique<GameHistory>(
            dir.empty() ? std::string() : dir + GameHistory::fileName(r.id),
            GameHistory::Access::ReadOnly));
        boards.push_back(Board{r.id, read.back().get()});
    }
    const std::string out = asJson ? json(boards) : text(boards);
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Output may still sit in the stream's buffer after fwrite, so it is flushed here, while a
    // failure can still turn the exit status into 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
