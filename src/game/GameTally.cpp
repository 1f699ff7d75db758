#include "game/GameTally.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/GameRandom.h"

void GameTally::start(std::optional<uint32_t> seed, const std::string& rules) {
    record_ = GameRecord();
    record_.rules = rules;
    record_.seed = seed;
    beforeTurn_ = record_;
}

void GameTally::countTurn(const TurnResult& turn) {
    if (turn.refused()) return;
    beforeTurn_ = record_;
    // Counts read back from a stored game may sit at the top of their range already.
    if (record_.moves < INT_MAX) ++record_.moves;
    for (int length : turn.arrival.runs) record_.countRun(length);
    for (const Removal& check : turn.spawn.checks) {
        for (int length : check.runs) record_.countRun(length);
    }
}

void GameTally::countHint() {
    record_.hinted = true;
    beforeTurn_.hinted = true;
}

void GameTally::countUndo() {
    const int undos = record_.undos < INT_MAX ? record_.undos + 1 : INT_MAX;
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

namespace {

// The words of the stored form, split at runs of spaces.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (true) {
        at = text.find_first_not_of(' ', at);
        if (at == std::string::npos) return words;
        const size_t end = text.find(' ', at);
        words.push_back(text.substr(at, end - at));
        at = end;
    }
}

// A whole number of the type's range, not negative; anything else (a sign, a number too large for
// the type, other characters) is refused rather than wrapped round.
template <typename T>
bool count(const std::string& word, T& value) {
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= 0;
}

}  // namespace

bool GameTally::restore(const std::string& text, uint64_t& draws) {
    const std::vector<std::string> w = wordsOf(text);
    if (w.size() != 4 + GameRecord::kRunLengths) return false;
    GameRecord read;
    // The board is the stored game's, not the count's: it stays the one the tally started on.
    read.rules = record_.rules;
    uint64_t drawn = 0;
    if (!count(w[0], read.moves) || !count(w[1], read.undos) || !count(w[3], drawn) ||
        drawn > GameRandom::kMaxDraws) {
        return false;
    }
    for (size_t k = 0; k < read.runs.size(); ++k) {
        if (!count(w[4 + k], read.runs[k])) return false;
    }
    if (w[2] != "-") {
        uint32_t seed = 0;
        if (!count(w[2], seed)) return false;
        read.seed = seed;
    }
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
