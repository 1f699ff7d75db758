// The record of the game in progress: counted from the rules' results as it is played, kept with
// the stored game, and put into the history when the game ends. A seeded game draws from a
// source of its own; the count of its draws is kept with the stored game, so a resume or an undo
// puts the source back where the position left it and the same moves always give the same game.
#include <ctime>

#include "engine/runtime/SettingsStore.h"
#include "game/PlayScreen.h"
#include "services/GameHistory.h"

using namespace kovrat;

std::optional<uint32_t> PlayScreen::nextSeed;

namespace {
const char* const kLoadGame = "KEY_LOAD_GAME";
}  // namespace

void PlayScreen::startTally() {
    tally_.start(nextSeed);
    random_ = GameRandom(nextSeed);
    randomBeforeTurn_ = random_;
    nextSeed.reset();
    gameRecorded_ = false;
}

void PlayScreen::storeTally() {
    SettingsStore::getInstance()->setStringForKey(kLoadGame, tally_.stored(random_.draws()));
}

void PlayScreen::restoreTally(const std::string* leftGame) {
    nextSeed.reset();
    gameRecorded_ = false;
    uint64_t draws = 0;
    const std::string text = SettingsStore::getInstance()->getStringForKey(kLoadGame, "");
    // A game stored before the count existed, or a damaged count, resumes with a fresh count and
    // the engine's random source.
    if (!tally_.restore(text, draws)) {
        tally_.start(std::nullopt);
        random_ = GameRandom();
    } else if (tally_.record().seed) {
        random_ = GameRandom::resumed(*tally_.record().seed, draws);
    } else {
        random_ = GameRandom();
    }
    randomBeforeTurn_ = random_;
    // The position left, a move on from the undo point: its count, and a seeded source where
    // that move left it; undo goes back to the undo point's. A count of another seed (or none)
    // is not this game's, and the undo point's stays.
    if (!leftGame) return;
    const std::optional<uint32_t> seed = tally_.record().seed;
    GameTally left = tally_;
    if (!left.restoreAfterTurn(*leftGame, draws) || left.record().seed != seed) return;
    tally_ = left;
    if (seed) random_ = GameRandom::resumed(*seed, draws);
}

bool PlayScreen::recordFinishedGame(int bestBefore) {
    GameRecord record = tally_.record();
    record.score = game_.position().score;
    record.finishedAt = static_cast<int64_t>(std::time(nullptr));
    record.seconds = game_.position().playTime;
    record.skin = cells.empty() ? 1 : cells[0]->getSkin();
    GameHistory* history = GameHistory::getInstance();
    // A game that ends again after an undo replaces its own record.
    if (gameRecorded_) {
        history->replaceLast(record);
    } else {
        history->add(record);
    }
    gameRecorded_ = true;
    return record.score > bestBefore;
}
