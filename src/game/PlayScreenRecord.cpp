// The record of the game in progress: counted as it is played, kept with the stored game, and put
// into the history when the game ends. A seeded game draws every random number from its seed; the
// count of numbers drawn is kept with it, so a resume or an undo puts the random source back
// where the position left it and the same moves always give the same game.
#include <cstdio>
#include <ctime>

#include "engine/base/Random.h"
#include "engine/runtime/SettingsStore.h"
#include "game/PlayScreen.h"
#include "services/GameHistory.h"

using namespace kovrat;

std::optional<uint32_t> PlayScreen::nextSeed;

namespace {
// "MOVES UNDOS SEED DRAWS RUNS5 .. RUNS9", SEED "-" for a game dealt without one.
const char* const kLoadGame = "KEY_LOAD_GAME";
// The random source follows a game's seed: the next unseeded game must not follow it too.
bool randomFollowsSeed = false;

void followSeed(uint32_t seed, uint64_t draws) {
    Random::seed(seed);
    for (uint64_t i = 0; i < draws; ++i) Random::next();
    randomFollowsSeed = true;
}

void leaveSeed() {
    if (!randomFollowsSeed) return;
    Random::seedFromClock();
    randomFollowsSeed = false;
}
}  // namespace

void PlayScreen::startTally() {
    tally = GameRecord();
    undoTallyValue = GameRecord();
    gameRecorded = false;
    tally.seed = nextSeed;
    nextSeed.reset();
    if (tally.seed) {
        followSeed(*tally.seed, 0);
    } else {
        leaveSeed();
    }
}

void PlayScreen::countMove() {
    undoTallyValue = tally;
    undoDraws = Random::drawCount();
    ++tally.moves;
}

void PlayScreen::undoTally() {
    const int undos = tally.undos + 1;
    tally = undoTallyValue;
    tally.undos = undos;
    if (tally.seed) followSeed(*tally.seed, undoDraws);
}

void PlayScreen::storeTally() {
    char text[160];
    const std::string seed = tally.seed ? std::to_string(*tally.seed) : "-";
    const unsigned long long draws = tally.seed ? Random::drawCount() : 0;
    std::snprintf(text, sizeof text, "%d %d %s %llu %lld %lld %lld %lld %lld", tally.moves,
                  tally.undos, seed.c_str(), draws, static_cast<long long>(tally.runs[0]),
                  static_cast<long long>(tally.runs[1]), static_cast<long long>(tally.runs[2]),
                  static_cast<long long>(tally.runs[3]), static_cast<long long>(tally.runs[4]));
    SettingsStore::getInstance()->setStringForKey(kLoadGame, text);
}

void PlayScreen::restoreTally() {
    tally = GameRecord();
    undoTallyValue = GameRecord();
    gameRecorded = false;
    nextSeed.reset();
    const std::string text = SettingsStore::getInstance()->getStringForKey(kLoadGame, "");
    GameRecord read;
    char seed[16] = "";
    unsigned long long draws = 0;
    long long runs[GameRecord::kRunLengths] = {};
    // A game stored before the count existed, or a damaged count, resumes with a fresh count.
    const int fields = std::sscanf(text.c_str(), "%d %d %15s %llu %lld %lld %lld %lld %lld",
                                   &read.moves, &read.undos, seed, &draws, &runs[0], &runs[1],
                                   &runs[2], &runs[3], &runs[4]);
    bool good = fields == 9 && read.moves >= 0 && read.undos >= 0;
    for (long long r : runs) good = good && r >= 0;
    if (good && std::string(seed) != "-") {
        char* end = nullptr;
        const unsigned long value = std::strtoul(seed, &end, 10);
        good = *end == '\0' && seed[0] >= '0' && seed[0] <= '9' && value <= UINT32_MAX;
        read.seed = static_cast<uint32_t>(value);
    }
    if (!good) {
        leaveSeed();
        return;
    }
    for (size_t k = 0; k < read.runs.size(); ++k) read.runs[k] = runs[k];
    tally = read;
    if (tally.seed) {
        followSeed(*tally.seed, draws);
    } else {
        leaveSeed();
    }
}

bool PlayScreen::recordFinishedGame(int bestBefore) {
    tally.score = score;
    tally.finishedAt = static_cast<int64_t>(std::time(nullptr));
    tally.seconds = playTime;
    tally.skin = cells.empty() ? 1 : cells[0]->getSkin();
    GameHistory* history = GameHistory::getInstance();
    if (gameRecorded) {
        history->replaceLast(tally);
    } else {
        history->add(tally);
    }
    gameRecorded = true;
    return score > bestBefore;
}
