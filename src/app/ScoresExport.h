// The history for people who keep their own records: `kovrat --scores` prints the table and the
// statistics as text, `--scores --json` as one JSON object. No window is opened.
#pragma once

#include <string>

class GameHistory;

class ScoresExport {
public:
    static std::string text(const GameHistory& history);
    // {"table": [{"score", "date", "seconds", "moves", "lines", "longest_run", "seed", "undos",
    //  "hint"}, ...best first; a date the calendar cannot name is null; "hint": a hint was shown
    //  in the game], "stats": {"games", "average", "median", "best", "seconds", "lines",
    //  "longest_run"}}
    static std::string json(const GameHistory& history);

    // Prints the history of the data directory (empty: the default one) to standard output and
    // returns the exit status. Nothing in the folder changes: it is not created when it does not
    // exist, and a damaged history is only reported.
    static int print(const std::string& dataDir, bool asJson);
};
