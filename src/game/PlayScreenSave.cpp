// The game in the settings: the board record, the clock and the score as they were at the start
// of the last move, which is what a resume shows and what undo goes back to.
#include "engine/runtime/SettingsStore.h"
#include "game/PlayScreen.h"
#include "json/JSONUtils.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
const char* const kLoad = "KEY_LOAD";
const char* const kLoadTime = "KEY_LOAD_TIME";
const char* const kCurScore = "KEY_CURSCORE";

VariantMap emptyEntry() {
    VariantMap entry;
    entry["TYPE"] = static_cast<int>(EMPTY);
    entry["NUM"] = 0;
    return entry;
}
}  // namespace

void PlayScreen::updateSaveCell(LineCell* cell) {
    if (!cell) return;
    const Point2& pos = cell->getPos();
    size_t index = static_cast<size_t>(pos.y * kBoardSize + pos.x);
    if (index >= saveCells.size()) return;
    // Other keys of the entry are kept; an entry that is not a map (a damaged record) is
    // replaced by one.
    VariantMap entry;
    if (saveCells[index].getType() == Variant::Type::MAP) entry = saveCells[index].asMap();
    entry["TYPE"] = static_cast<int>(cell->getType());
    entry["NUM"] = cell->getValue();
    saveCells[index] = entry;
}

void PlayScreen::storeGame() {
    for (LineCell* cell : cells) updateSaveCell(cell);
    // Record, clock and score reach the disk in one replacement of the file, so a crash cannot
    // pair a score with another board.
    SettingsStore::Batch batch;
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey(kLoad, JSONUtils::gI()->JSONStringFromArray(saveCells));
    store->setIntegerForKey(kLoadTime, playTime);
    AppUtil::getInstance()->saveScore(score, kCurScore);
    store->flush();
}

bool PlayScreen::hasStoredGame() {
    return !SettingsStore::getInstance()->getStringForKey(kLoad, "").empty();
}

void PlayScreen::forgetStoredGame() {
    SettingsStore::Batch batch;
    AppUtil::getInstance()->saveScore(0, kCurScore);
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey(kLoad, "");
    store->flush();
}

void PlayScreen::loadData() {
    AppUtil* util = AppUtil::getInstance();
    SettingsStore* store = SettingsStore::getInstance();
    if (isLoad) {
        std::string text = store->getStringForKey(kLoad, "");
        playTime = store->getIntegerForKey(kLoadTime, 0);
        if (text.empty()) return;
        Variant stored = JSONUtils::gI()->valueFromString(text);
        // Valid JSON that is not a list (the game only writes lists) is as unreadable as
        // broken JSON.
        if (stored.getType() != Variant::Type::VECTOR) return;
        saveCells = stored.asVector();
        score = util->getHighScore(kCurScore, 0);
        showScore();
        return;
    }

    saveCells.assign(static_cast<size_t>(kBoardSize * kBoardSize), Variant(emptyEntry()));
    score = 0;
    util->saveScore(0, kCurScore);
    showScore();
    playTime = 0;
    canUndo = false;
}
