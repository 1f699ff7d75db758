// The game in the settings: the record (the board at the start of the last move), its clock and
// its score, which is what a resume shows and what undo goes back to. The model keeps the record;
// this is its stored form, a JSON array of {"TYPE", "NUM"} maps.
#include "engine/runtime/SettingsStore.h"
#include "game/PlayScreen.h"
#include "json/JSONUtils.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
const char* const kLoad = "KEY_LOAD";
const char* const kLoadTime = "KEY_LOAD_TIME";
const char* const kCurScore = "KEY_CURSCORE";

VariantVector storedForm(const std::vector<RecordEntry>& entries) {
    VariantVector record;
    record.reserve(entries.size());
    for (const RecordEntry& e : entries) {
        VariantMap entry;
        entry["TYPE"] = e.type;
        entry["NUM"] = e.num;
        record.push_back(Variant(entry));
    }
    return record;
}

}  // namespace

// Only maps are ever written; an entry that is anything else is a damaged record and reads as an
// empty cell (the model also empties cells whose state or colour the game cannot have).
std::vector<RecordEntry> PlayScreen::recordEntriesOf(const VariantVector& record) {
    std::vector<RecordEntry> entries;
    entries.reserve(record.size());
    for (const Variant& v : record) {
        RecordEntry e;
        if (v.getType() == Variant::Type::MAP) {
            const VariantMap& map = v.asMap();
            e.type = valueForKey(map, "TYPE").asInt();
            e.num = valueForKey(map, "NUM").asInt();
        } else {
            e.valid = false;
        }
        entries.push_back(e);
    }
    return entries;
}

void PlayScreen::updateSaveCell(LineCell* cell) {
    game_.updateSaveCell(indexOf(cell));
}

void PlayScreen::storeGame() {
    game_.takeRecord();
    const Position& record = game_.record();
    // Record, clock and score reach the disk in one replacement of the file, so a crash cannot
    // pair a score with another board.
    SettingsStore::Batch batch;
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey(kLoad,
                           JSONUtils::gI()->JSONStringFromArray(storedForm(game_.recordEntries())));
    store->setIntegerForKey(kLoadTime, record.playTime);
    storeTally();
    AppUtil::getInstance()->saveScore(record.score, kCurScore);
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
    if (resume_) {
        startTally();
        std::string text = store->getStringForKey(kLoad, "");
        game_.setPlayTime(store->getIntegerForKey(kLoadTime, 0));
        if (text.empty()) return;
        Variant stored = JSONUtils::gI()->valueFromString(text);
        // Valid JSON that is not a list (the game only writes lists) is as unreadable as
        // broken JSON.
        if (stored.getType() != Variant::Type::VECTOR) return;
        game_.load(recordEntriesOf(stored.asVector()), util->getHighScore(kCurScore, 0),
                   game_.position().playTime);
        restoreTally();
        showScore();
        return;
    }

    startTally();
    game_.newGame();
    util->saveScore(0, kCurScore);
    showScore();
}
