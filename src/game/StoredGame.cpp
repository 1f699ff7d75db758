// Reading and writing the stored game. Every write of a player's change is one flush, so the file
// on disk always holds whole positions; the left position names the undo point it was written
// with, so that it is never paired with the undo point of another game (an older copy of the game
// that shares the file writes only the old keys).
#include "game/StoredGame.h"

#include <cinttypes>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "json/JSONUtils.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
// The text under this key decides whether there is a game at all: hasStoredGame, read and
// storeClock each stop when it is empty.
const char* const kLoad = "KEY_LOAD";
const char* const kLoadTime = "KEY_LOAD_TIME";
const char* const kCurScore = "KEY_CURSCORE";

// Names the undo point a left position belongs to: FNV-1a of its record text and clock.
std::string baseOf(const std::string& recordText, int playTime) {
    // This is the 64-bit FNV offset basis, and each byte is XORed in before the multiplication.
    // Changing a constant or that order would make read reject left positions that are already
    // stored.
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (unsigned char c : recordText) mix(c);
    // The clock goes in low byte first, so the result does not depend on the machine's byte order:
    // 300 is mixed in as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(playTime >> (8 * i)));
    // Sixteen hex digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

std::string previewsText(const std::vector<int>& previews) {
    VariantVector list;
    for (int index : previews) list.emplace_back(index);
    return JSONUtils::gI()->JSONStringFromArray(list);
}

// The stored preview order: the whole numbers of a JSON list, unchecked.
std::vector<int> previewsFrom(const std::string& text) {
    std::vector<int> order;
    const Variant stored = JSONUtils::gI()->valueFromString(text);
    // A text that is no list gives an empty order, and GameModel::resumeAt then falls back to
    // board order. It also drops repeated indices and those that name no preview ball.
    if (stored.getType() != Variant::Type::VECTOR) return order;
    for (const Variant& v : stored.asVector()) {
        if (v.getType() == Variant::Type::INTEGER) order.push_back(v.asInt());
    }
    return order;
}
}  // namespace

std::vector<RecordEntry> StoredGame::entriesOf(const VariantVector& record) {
    std::vector<RecordEntry> entries;
    entries.reserve(record.size());
    for (const Variant& v : record) {
        RecordEntry e;
        if (v.getType() == Variant::Type::MAP) {
            const VariantMap& map = v.asMap();
            e.type = valueForKey(map, "TYPE").asInt();
            e.num = valueForKey(map, "NUM").asInt();
        } else {
            // The unreadable entry is kept as a placeholder, because an entry's place in the list
            // is its cell index; dropping it would shift the cells after it.
            e.valid = false;
        }
        entries.push_back(e);
    }
    return entries;
}

VariantVector StoredGame::recordOf(const std::vector<Cell>& cells) {
    VariantVector record;
    record.reserve(cells.size());
    for (const Cell& c : cells) {
        VariantMap entry;
        // The numeric values of TypeCell are part of the stored format, so renumbering them would
        // misread existing games.
        entry["TYPE"] = static_cast<int>(c.type);
        entry["NUM"] = c.colour;
        record.emplace_back(entry);
    }
    return record;
}

// `record` is assigned only after the last entry has passed, so on failure the caller still holds
// what it passed in.
bool StoredGame::readRecord(const std::string& text, VariantVector& record, std::string& damage) {
    if (text.empty()) {
        damage = "empty";
        return false;
    }
    const Variant stored = JSONUtils::gI()->valueFromString(text);
    if (stored.isNull()) {
        damage = "not JSON";
        return false;
    }
    if (stored.getType() != Variant::Type::VECTOR) {
        damage = "not a list";
        return false;
    }
    const VariantVector& list = stored.asVector();
    if (list.empty()) {
        damage = "an empty list";
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].getType() != Variant::Type::MAP) {
            damage = "entry " + std::to_string(i) + " is not a cell";
            return false;
        }
    }
    record = list;
    return true;
}

bool StoredGame::hasStoredGame() {
    const std::string text = SettingsStore::getInstance()->getStringForKey(kLoad, "");
    // Empty is the normal state after forget, so it returns without a log line; only a damaged
    // text is logged.
    if (text.empty()) return false;
    VariantVector record;
    std::string damage;
    if (readRecord(text, record, damage)) return true;
    klog("Stored game: %s is %s and is not offered", kLoad, damage.c_str());
    return false;
}

int StoredGame::undoPointTime() {
    return SettingsStore::getInstance()->getIntegerForKey(kLoadTime, 0);
}

bool StoredGame::read(Resume& resume) {
    SettingsStore* store = SettingsStore::getInstance();
    AppUtil* util = AppUtil::getInstance();
    const std::string undoText = store->getStringForKey(kLoad, "");
    // Everything is gathered in a local and moved out at the end. The undo point must be readable;
    // the left position is optional and cannot make the call fail.
    Resume out;
    VariantVector record;
    std::string damage;
    if (!readRecord(undoText, record, damage)) return false;
    out.undoPoint.record = entriesOf(record);
    // Scores are written as the text scoreText makes, so they are read through getHighScore and
    // not as plain integers.
    out.undoPoint.score = util->getHighScore(kCurScore, 0);
    out.undoPoint.playTime = store->getIntegerForKey(kLoadTime, 0);

    // The left position must be present, read as a record, and carry the base computed now from
    // the undo text and clock just read. If the undo point's clock had changed from 40 to 41, the
    // bases would differ. Failing a test leaves `hasLeft` false, and the undo point alone is
    // returned.
    const std::string text = store->getStringForKey(kPosition, "");
    if (!text.empty()) {
        if (!readRecord(text, record, damage)) {
            klog("Stored game: %s is %s; the game resumes at its last move's start", kPosition,
                 damage.c_str());
        } else if (store->getStringForKey(kPositionBase, "") !=
                   baseOf(undoText, out.undoPoint.playTime)) {
            klog(
                "Stored game: %s belongs to another game; the game resumes at its last move's "
                "start",
                kPosition);
        } else {
            out.hasLeft = true;
            out.left.record = entriesOf(record);
            out.left.previews = previewsFrom(store->getStringForKey(kPositionNext, ""));
            out.left.score = util->getHighScore(kPositionScore, 0);
            // Without a stored clock of its own, the left position takes the undo point's.
            out.left.playTime = store->getIntegerForKey(kPositionTime, out.undoPoint.playTime);
            out.canUndo = store->getBoolForKey(kPositionUndo, false);
            out.leftGame = store->getStringForKey(kPositionGame, "");
        }
    }
    resume = std::move(out);
    return true;
}

void StoredGame::store(const Position* undoPoint, const Position& position, bool canUndo,
                       const std::string& game) {
    SettingsStore* store = SettingsStore::getInstance();
    AppUtil* util = AppUtil::getInstance();
    JSONUtils* json = JSONUtils::gI();
    // A null undo point leaves the three older keys as they are, and the position is then tied to
    // the undo point already stored.
    if (undoPoint) {
        store->setStringForKey(kLoad, json->JSONStringFromArray(recordOf(undoPoint->cells)));
        store->setIntegerForKey(kLoadTime, undoPoint->playTime);
        store->setStringForKey(kCurScore, util->scoreText(undoPoint->score));
    }
    store->setStringForKey(kPosition, json->JSONStringFromArray(recordOf(position.cells)));
    store->setStringForKey(kPositionNext, previewsText(position.previews));
    store->setIntegerForKey(kPositionTime, position.playTime);
    store->setStringForKey(kPositionScore, util->scoreText(position.score));
    store->setBoolForKey(kPositionUndo, canUndo);
    store->setStringForKey(kPositionGame, game);
    // The base is computed from the values read back from the settings, so this has to come after
    // the undo point's keys are set. Computed earlier, it would name the previous undo point, and
    // read would discard the position.
    store->setStringForKey(kPositionBase, baseOf(store->getStringForKey(kLoad, ""),
                                                 store->getIntegerForKey(kLoadTime, 0)));
    store->flush();
}

// Changes the left position's clock and not "KEY_LOAD_TIME": that one is hashed into the base, so
// changing it alone would separate the position from its undo point.
void StoredGame::storeClock(int playTime) {
    SettingsStore* store = SettingsStore::getInstance();
    if (store->getStringForKey(kLoad, "").empty()) return;
    if (store->getStringForKey(kPosition, "").empty()) return;
    store->setIntegerForKey(kPositionTime, playTime);
    store->flush();
}

// Emptying the record text is what makes read and hasStoredGame return false. The other position
// keys keep their values, which read does not reach until store has written them again.
void StoredGame::forget() {
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey(kCurScore, AppUtil::getInstance()->scoreText(0));
    store->setStringForKey(kLoad, "");
    store->setStringForKey(kPosition, "");
    store->flush();
}
