// What the scores screen and the export show of the history: the table of the best games, the
// statistics, and the seed of the game of the day. Pure functions of the history.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "services/GameHistory.h"

class ScoreTable {
public:
    static constexpr size_t kTableSize = GameHistory::kKeepBest;

    // Of finished games: a game left unfinished for a new one only counts as that, and with its
    // time and its runs.
    struct Statistics {
        int64_t games = 0;
        double average = 0;  // over every game finished
        double median = 0;   // over the finished games listed in the history
        int64_t unfinished = 0;  // games left for a new one, of those listed
        int best = 0;
        int64_t seconds = 0;
        int64_t lines = 0;
        int longestRun = 0;
        GameRecord::RunCounts runs{};  // runs removed, by length, over every game
    };

    // Positions in `games` of the best `count` finished games, best first. Of two equal scores the earlier
    // game ranks first: it reached the score first.
    static std::vector<size_t> best(const std::vector<GameRecord>& games,
                                    size_t count = kTableSize);
    static Statistics statistics(const GameHistory& history);

    // The game of the day: the date written as the number YYYYMMDD (24 December 2026 plays seed
    // 20261224), so every player gets the same deal on the same date, and anyone can play the
    // game of any day again with --seed.
    static uint32_t dailySeed(int year, int month, int day);
    // The seed of the date, in local time, of a moment.
    static uint32_t dailySeed(std::time_t now);

    // Dates as the table shows them: "2026-12-24" in local time (kUnknownDate for a moment the
    // calendar cannot name), and "2026-12-24T09:47:27Z" (UTC, ISO 8601) for the export (empty for
    // such a moment).
    static constexpr const char* kUnknownDate = "----------";
    static std::string localDate(int64_t when);
    static std::string isoDate(int64_t when);
    // A play time as hours, minutes and seconds, "00:04:09"; the hours do not wrap.
    static std::string duration(int64_t seconds);
};
