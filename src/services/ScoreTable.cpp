// The table, the statistics and the daily seed.
#include "services/ScoreTable.h"

#include <algorithm>
#include <cstdio>

std::vector<size_t> ScoreTable::best(const std::vector<GameRecord>& games, size_t count) {
    // Only finished games have a score to rank.
    std::vector<size_t> order;
    order.reserve(games.size());
    for (size_t i = 0; i < games.size(); ++i) {
        if (!games[i].unfinished) order.push_back(i);
    }
    const size_t n = std::min(count, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(),
                      [&games](size_t a, size_t b) {
                          if (games[a].score != games[b].score) {
                              return games[a].score > games[b].score;
                          }
                          return a < b;
                      });
    order.resize(n);
    return order;
}

ScoreTable::Statistics ScoreTable::statistics(const GameHistory& history) {
    const GameHistory::Earlier& earlier = history.earlier();
    Statistics s;
    // Capped sums: the totals come from a file, and a hand-edited one may hold any number.
    s.games = earlier.games;
    int64_t scoreSum = earlier.scoreSum;
    s.seconds = earlier.seconds;
    s.runs = earlier.runs;
    std::vector<int> scores;
    for (const GameRecord& g : history.games()) {
        // A game left unfinished counts its time and its runs, but not as a game or a score.
        s.seconds = GameRecord::capped(s.seconds, g.seconds);
        for (int k = 0; k < GameRecord::kRunLengths; ++k) {
            s.runs[k] = GameRecord::capped(s.runs[k], g.runs[k]);
        }
        if (g.unfinished) {
            ++s.unfinished;
            continue;
        }
        s.games = GameRecord::capped(s.games, 1);
        scoreSum = GameRecord::capped(scoreSum, g.score);
        s.best = std::max(s.best, g.score);
        scores.push_back(g.score);
    }
    for (int k = 0; k < GameRecord::kRunLengths; ++k) {
        s.lines = GameRecord::capped(s.lines, s.runs[k]);
        if (s.runs[k] > 0) s.longestRun = GameRecord::kShortestRun + k;
    }
    if (s.games > 0) s.average = static_cast<double>(scoreSum) / static_cast<double>(s.games);
    if (!scores.empty()) {
        std::sort(scores.begin(), scores.end());
        const size_t mid = scores.size() / 2;
        s.median = scores.size() % 2 ? scores[mid] : (scores[mid - 1] + double(scores[mid])) / 2;
    }
    return s;
}

uint32_t ScoreTable::dailySeed(int year, int month, int day) {
    return static_cast<uint32_t>(year * 10000 + month * 100 + day);
}

uint32_t ScoreTable::dailySeed(std::time_t now) {
    std::tm local{};
    if (!localtime_r(&now, &local)) return dailySeed(1970, 1, 1);
    return dailySeed(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// A date too far from ours for the calendar functions (a hand-edited history may hold one)
// has no text.
std::string ScoreTable::localDate(int64_t when) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm local{};
    char text[48];
    if (!localtime_r(&t, &local) || std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) {
        return kUnknownDate;
    }
    return text;
}

std::string ScoreTable::isoDate(int64_t when) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm utc{};
    char text[48];
    if (!gmtime_r(&t, &utc) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
        return std::string();
    }
    return text;
}

std::string ScoreTable::duration(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[40];
    // %02 sets a minimum width, not a limit: 249 seconds give 00:04:09 and 360000 give 100:00:00.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}
