// The history for people who keep their own records: `kovrat --scores` prints each board's table
// and statistics as text, the classic board first, `--scores --json` as one JSON object keyed by
// board. No window is opened.
#pragma once

#include <string>
#include <vector>

class GameHistory;

class ScoresExport {
public:
    // One board's history, under its id.
    struct Board {
        std::string id;
        const GameHistory* history;
    };

    // One board: its table and its statistics.
    static std::string text(const GameHistory& history);
    // {"table": [{"score", "date", "seconds", "moves", "lines", "longest_run", "seed", "undos",
    //  "hint"}, ...best first; a date the calendar cannot name is null; "hint": a hint was shown
    //  in the game], "stats": {"games", "average", "median", "best", "seconds", "lines",
    //  "longest_run"}}
    static std::string json(const GameHistory& history);
    // Every board given, in order: each under a heading that names it, and as {"<id>": {...}}.
    static std::string text(const std::vector<Board>& boards);
    static std::string json(const std::vector<Board>& boards);

    // Prints the histories of the data directory (empty: the default one) to standard output,
    // every board's or only the one named (`rules`), and returns the exit status. Nothing in the
    // folder changes: it is not created when it does not exist, and a damaged history is only
    // reported.
    static int print(const std::string& dataDir, bool asJson, const std::string& rules = "");
};
