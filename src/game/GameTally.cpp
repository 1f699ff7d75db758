/*
 * Keeps two records, the running count and the one from before the last counted turn, so a single
 * step of undo is a plain copy back. The count also travels as one line of text, and reading it
 * back changes the fields only after the whole line has passed its checks.
 */
#include "game/GameTally.h"

#include <cstdio>
#include <cstdlib>

#include "game/GameRandom.h"

void GameTally::start(std::optional<uint32_t> seed) {
    record_ = GameRecord();
    record_.seed = seed;
    beforeTurn_ = record_;
}

void GameTally::countTurn(const TurnResult& turn) {
    if (turn.refused()) return;
    beforeTurn_ = record_;
    ++record_.moves;
    for (int length : turn.arrival.runs) record_.countRun(length);
    for (const Removal& check : turn.spawn.checks) {
        for (int length : check.runs) record_.countRun(length);
    }
}

void GameTally::countUndo() {
    // Taken before the copy, which brings back an older undo count: 2 undos so far give 3
    // afterwards, whatever beforeTurn_ holds.
    const int undos = record_.undos + 1;
    record_ = beforeTurn_;
    record_.undos = undos;
}

std::string GameTally::stored(uint64_t draws) const {
    const GameRecord& r = record_;
    const std::string seed = r.seed ? std::to_string(*r.seed) : "-";
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %s %llu %lld %lld %lld %lld %lld", r.moves, r.undos,
                  seed.c_str(), static_cast<unsigned long long>(r.seed ? draws : 0),
                  static_cast<long long>(r.runs[0]), static_cast<long long>(r.runs[1]),
                  static_cast<long long>(r.runs[2]), static_cast<long long>(r.runs[3]),
                  static_cast<long long>(r.runs[4]));
    return text;
}

bool GameTally::restore(const std::string& text, uint64_t& draws) {
    GameRecord read;
    char seed[16] = "";
    unsigned long long drawn = 0;
    long long runs[GameRecord::kRunLengths] = {};
    char rest = 0;
    // The trailing %c catches leftovers: a whole line fills 9 fields, extra text makes 10 and a
    // short line fewer, and both are refused below.
    const int fields = std::sscanf(text.c_str(), "%d %d %15s %llu %lld %lld %lld %lld %lld %c",
                                   &read.moves, &read.undos, seed, &drawn, &runs[0], &runs[1],
                                   &runs[2], &runs[3], &runs[4], &rest);
    if (fields != 9 || read.moves < 0 || read.undos < 0 || drawn > GameRandom::kMaxDraws) {
        return false;
    }
    for (long long r : runs) {
        if (r < 0) return false;
    }
    if (std::string(seed) != "-") {
        // strtoull would take a leading minus and wrap the number, so a digit must come first.
        if (seed[0] < '0' || seed[0] > '9') return false;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(seed, &end, 10);
        if (*end != '\0' || value > UINT32_MAX) return false;
        read.seed = static_cast<uint32_t>(value);
    }
    for (size_t k = 0; k < read.runs.size(); ++k) read.runs[k] = runs[k];
    record_ = read;
    beforeTurn_ = read;
    draws = drawn;
    return true;
}

bool GameTally::restoreAfterTurn(const std::string& text, uint64_t& draws) {
    // Set aside because restore overwrites both records with the one it reads.
    const GameRecord before = beforeTurn_;
    if (!restore(text, draws)) return false;
    beforeTurn_ = before;
    return true;
}
