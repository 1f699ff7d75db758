// The game in the settings: the record (the board at the start of the last move, its clock and
// its score), which undo goes back to, and the position the player left, which a resume shows.
// The model keeps both; game/StoredGame is their stored form.
#include "engine/runtime/SettingsStore.h"
#include "game/PlayScreen.h"
#include "game/StoredGame.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
const char* const kCurScore = "KEY_CURSCORE";
}  // namespace

std::vector<RecordEntry> PlayScreen::recordEntriesOf(const VariantVector& record) {
    return StoredGame::entriesOf(record);
}

void PlayScreen::updateSaveCell(LineCell* cell) {
    game_.updateSaveCell(indexOf(cell));
}

void PlayScreen::storeGame() {
    game_.takeRecord();
    // The board is this very position: a resume before the coming move ends shows it, and has
    // nothing to undo. Record, clock, score, count and position reach the disk in one
    // replacement of the file, so a crash cannot pair a score with another board.
    SettingsStore::Batch batch;
    storeTally();
    StoredGame::store(&game_.record(), game_.position(), false, tally_.stored(random_.draws()));
}

void PlayScreen::storeCurrent() {
    StoredGame::store(nullptr, game_.position(), game_.canUndo(), tally_.stored(random_.draws()));
}

void PlayScreen::storeClock() {
    StoredGame::storeClock(game_.position().playTime);
}

bool PlayScreen::hasStoredGame() {
    return StoredGame::hasStoredGame();
}

void PlayScreen::forgetStoredGame() {
    StoredGame::forget();
}

void PlayScreen::loadData() {
    AppUtil* util = AppUtil::getInstance();
    if (resume_) {
        startTally();
        StoredGame::Resume stored;
        if (!StoredGame::read(stored)) {
            // Nothing readable: an empty board, with the stored clock.
            game_.newGame();
            game_.setPlayTime(StoredGame::undoPointTime());
            return;
        }
        const StoredGame::Stored& undoPoint = stored.undoPoint;
        game_.load(undoPoint.record, undoPoint.score, undoPoint.playTime);
        restoreTally(stored.hasLeft ? &stored.leftGame : nullptr);
        if (stored.hasLeft) {
            const StoredGame::Stored& left = stored.left;
            game_.resumeAt(left.record, left.previews, left.score, left.playTime, stored.canUndo);
        } else {
            // A game stored by an older copy (or with a position that could not be used) gets
            // one, so that its clock is kept from now on.
            storeCurrent();
        }
        showScore();
        return;
    }

    startTally();
    game_.newGame();
    util->saveScore(0, kCurScore);
    showScore();
}
