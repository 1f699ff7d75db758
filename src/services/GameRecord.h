// One game as the history keeps it: the board it was played on, its score, when it ended, how
// long and how it was played, the seed of its deal when it was a seeded game, whether it was left
// unfinished for a new one (then its score is no finished score: it is in no table of the best,
// nor in the average), and whether a hint was shown in it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct GameRecord {
    // Runs are kept by length: five (the shortest that is removed) to nine (a whole line).
    static constexpr int kShortestRun = 5;
    static constexpr int kLongestRun = 9;
    static constexpr int kRunLengths = kLongestRun - kShortestRun + 1;
    using RunCounts = std::array<int64_t, kRunLengths>;
    static constexpr const char* kClassic = "classic";

    // The id of the board's rules (Rules::id); a record without one was played on the classic
    // board.
    std::string rules = kClassic;
    int score = 0;
    int64_t finishedAt = 0;  // seconds since 1970-01-01 00:00 UTC
    int seconds = 0;         // play time
    int moves = 0;
    int undos = 0;
    int skin = 1;
    std::optional<uint32_t> seed;
    RunCounts runs{};  // runs[k]: runs of kShortestRun + k balls removed
    bool unfinished = false;
    // Which game this is, the same from its deal to its end whatever undos, resumes and
    // restarts came between, so that it is recorded once; empty for a game recorded without one.
    std::string identity;
    // Marks of a newer copy of the game that this one does not know, as the file held them
    // ("name=value" words): kept, so that a game rewritten by this copy loses none of them.
    std::string otherMarks;
    // The solver's hint was shown during the game: its score is not the player's alone.
    bool hinted = false;

    // a + b for counts that are never negative, held at the largest number instead of wrapping
    // round: the counts come from files a player may edit, and a wrapped negative written back
    // would make the whole file unreadable.
    static int64_t capped(int64_t a, int64_t b);

    // Counts one removed run; a longer one than a line can hold counts as the longest.
    void countRun(int length);
    int64_t lines() const;
    // Length of the longest run removed, 0 when none was.
    int longestRun() const;
};
