// Reading and writing the stored game. Every write of a player's change is one flush, so the file
// on disk always holds whole positions; the left position names the undo point it was written
// with, so that it is never paired with the undo point of another game (an older copy of the game
// that shares the file writes only the old keys).
#include "game/GameStore.h"

#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <random>

#include "engine/base/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "game/EngineRandom.h"
#include "json/JSONUtils.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "services/GameOptions.h"

using namespace kovrat;

namespace {
const char* const kLoad = "KEY_LOAD";
const char* const kLoadTime = "KEY_LOAD_TIME";
const char* const kCurScore = "KEY_CURSCORE";
const char* const kLoadGame = "KEY_LOAD_GAME";
const char* const kHighScore = "KEY_HIGHSCORE";

// Names the undo point a left position belongs to: FNV-1a of its record text and clock.
std::string baseOf(const std::string& recordText, int playTime) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (unsigned char c : recordText) mix(c);
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(playTime >> (8 * i)));
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

// Sixty-four bits no other game on any machine is likely to have: from the system's random
// source where it has one, mixed with the time and a count so that two games of one second differ
// all the same. Never drawn from the game's own source, whose draws make the deal.
std::string newIdentity() {
    static std::atomic<uint64_t> made{0};
    uint64_t bits = static_cast<uint64_t>(std::time(nullptr)) * 0x9e3779b97f4a7c15ull;
    bits ^= ++made * 0xbf58476d1ce4e5b9ull;
    try {
        std::random_device device;
        bits ^= (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No random source: the time and the count alone.
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, bits);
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
    if (stored.getType() != Variant::Type::VECTOR) return order;
    for (const Variant& v : stored.asVector()) {
        if (v.getType() == Variant::Type::INTEGER) order.push_back(v.asInt());
    }
    return order;
}
}  // namespace

std::vector<RecordEntry> GameStore::entriesOf(const VariantVector& record) {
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

VariantVector GameStore::recordOf(const std::vector<Cell>& cells) {
    VariantVector record;
    record.reserve(cells.size());
    for (const Cell& c : cells) {
        VariantMap entry;
        entry["TYPE"] = static_cast<int>(c.type);
        entry["NUM"] = c.colour;
        record.emplace_back(entry);
    }
    return record;
}

bool GameStore::readRecord(const std::string& text, VariantVector& record, std::string& damage) {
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

std::string GameStore::bestKey(const std::string& rules) {
    if (rules == GameRecord::kClassic) return kHighScore;
    std::string key = std::string(kHighScore) + "_";
    for (char c : rules) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

bool GameStore::hasStoredGame() {
    SettingsStore* store = SettingsStore::getInstance();
    const std::string text = store->getStringForKey(kLoad, "");
    if (text.empty()) return false;
    VariantVector record;
    std::string damage;
    if (!readRecord(text, record, damage)) {
        klog("Stored game: %s is %s and is not offered", kLoad, damage.c_str());
        return false;
    }
    const std::string rules = store->getStringForKey(kRules, GameRecord::kClassic);
    if (Rules::preset(rules)) return true;
    klog("Stored game: the board \"%s\" is not one of this game's and is not offered",
         rules.c_str());
    return false;
}

namespace {
// The board of a stored record: the one named with it, unless its cells are a classic board's
// and not the named board's (an older copy of the game, which names no board, stored a game of
// its own over it).
const Rules* boardOf(const std::string& rules, size_t cells) {
    const Rules* named = Rules::preset(rules);
    const Rules classic;
    if (named && static_cast<int>(cells) != named->cellCount() &&
        static_cast<int>(cells) == classic.cellCount()) {
        klog("Stored game: %s holds a classic board, not a %s one; it resumes as classic", kLoad,
             rules.c_str());
        return Rules::preset(classic.id);
    }
    return named;
}
}  // namespace

bool GameStore::read(SavedGame& saved) {
    SettingsStore* store = SettingsStore::getInstance();
    AppUtil* util = AppUtil::getInstance();
    const std::string undoText = store->getStringForKey(kLoad, "");
    SavedGame out;
    VariantVector record;
    std::string damage;
    if (!readRecord(undoText, record, damage)) return false;
    const Rules* board = boardOf(store->getStringForKey(kRules, GameRecord::kClassic), record.size());
    if (!board) return false;
    out.rules = board->id;
    out.undoPoint.record = entriesOf(record);
    out.undoPoint.score = util->getHighScore(kCurScore, 0);
    out.undoPoint.playTime = store->getIntegerForKey(kLoadTime, 0);
    const std::string base = baseOf(undoText, out.undoPoint.playTime);
    const std::string loadBase = store->getStringForKey(kLoadBase, "");
    if (loadBase.empty() || loadBase == base) {
        out.undoPointGame = store->getStringForKey(kLoadGame, "");
    } else {
        klog("Stored game: %s belongs to another game; the game is counted afresh", kLoadGame);
    }
    // The identity and the hint's mark are this game's only when written with its undo point.
    if (loadBase == base) {
        out.identity = store->getStringForKey(kGameId, "");
        out.hinted = store->getBoolForKey(kHinted, false);
    }

    const std::string text = store->getStringForKey(kPosition, "");
    if (!text.empty()) {
        if (!readRecord(text, record, damage)) {
            klog("Stored game: %s is %s; the game resumes at its last move's start", kPosition,
                 damage.c_str());
        } else if (store->getStringForKey(kPositionBase, "") != base) {
            klog(
                "Stored game: %s belongs to another game; the game resumes at its last move's "
                "start",
                kPosition);
        } else {
            out.hasLeft = true;
            out.left.record = entriesOf(record);
            out.left.previews = previewsFrom(store->getStringForKey(kPositionNext, ""));
            out.left.score = util->getHighScore(kPositionScore, 0);
            out.left.playTime = store->getIntegerForKey(kPositionTime, out.undoPoint.playTime);
            out.canUndo = store->getBoolForKey(kPositionUndo, false);
            out.leftGame = store->getStringForKey(kPositionGame, "");
        }
    }
    saved = std::move(out);
    return true;
}

void GameStore::store(const std::string& rules, const Position* undoPoint,
                      const Position& position, bool canUndo, bool hinted,
                      const std::string& game) {
    SettingsStore* store = SettingsStore::getInstance();
    AppUtil* util = AppUtil::getInstance();
    JSONUtils* json = JSONUtils::gI();
    const std::string base = [&] {
        if (!undoPoint) {
            return baseOf(store->getStringForKey(kLoad, ""), store->getIntegerForKey(kLoadTime, 0));
        }
        const std::string text = json->JSONStringFromArray(recordOf(undoPoint->cells));
        store->setStringForKey(kLoad, text);
        store->setIntegerForKey(kLoadTime, undoPoint->playTime);
        store->setStringForKey(kCurScore, util->scoreText(undoPoint->score));
        return baseOf(text, undoPoint->playTime);
    }();
    // The undo point's count and identity are written with it (storeGame), and name it.
    if (undoPoint) store->setStringForKey(kLoadBase, base);
    store->setStringForKey(kPosition, json->JSONStringFromArray(recordOf(position.cells)));
    store->setStringForKey(kPositionNext, previewsText(position.previews));
    store->setIntegerForKey(kPositionTime, position.playTime);
    store->setStringForKey(kPositionScore, util->scoreText(position.score));
    store->setBoolForKey(kPositionUndo, canUndo);
    store->setStringForKey(kPositionGame, game);
    store->setStringForKey(kRules, rules);
    store->setBoolForKey(kHinted, hinted);
    store->setStringForKey(kPositionBase, base);
    store->flush();
}

void GameStore::storeClock(const PlaySession& session) {
    SettingsStore* store = SettingsStore::getInstance();
    const int playTime = session.game().position().playTime;
    if (store->getStringForKey(kLoad, "").empty()) return;
    if (store->getStringForKey(kPosition, "").empty()) return;
    store->setIntegerForKey(kPositionTime, playTime);
    store->flush();
}

void GameStore::storeHinted(const PlaySession& session) {
    SettingsStore* store = SettingsStore::getInstance();
    if (store->getStringForKey(kLoad, "").empty()) return;
    store->setBoolForKey(kHinted, session.tally().hinted);
    store->flush();
}

void GameStore::forget() {
    SettingsStore* store = SettingsStore::getInstance();
    store->setBoolForKey(kHinted, false);
    store->setStringForKey(kCurScore, AppUtil::getInstance()->scoreText(0));
    store->setStringForKey(kLoad, "");
    store->setStringForKey(kPosition, "");
    store->flush();
}

void GameStore::newGame() {
    identity_ = newIdentity();
    AppUtil::getInstance()->saveScore(0, kCurScore);
}

void GameStore::resume(PlaySession& session, std::optional<uint32_t> seed) {
    SavedGame saved;
    if (!read(saved)) {
        identity_ = newIdentity();
        session.resumeEmpty(SettingsStore::getInstance()->getIntegerForKey(kLoadTime, 0), seed);
        return;
    }
    // A game stored without an identity (by an older copy) gets one now, written with its next
    // undo point.
    identity_ = saved.identity.empty() ? newIdentity() : saved.identity;
    if (!session.resume(saved, seed)) storeCurrent(session);
}

void GameStore::storeGame(const PlaySession& session) {
    // The undo point is the position the player sees until the coming move ends.
    const Position& undoPoint = session.game().record();
    SettingsStore::Batch batch;
    SettingsStore::getInstance()->setStringForKey(kLoadGame, session.undoPointGame());
    SettingsStore::getInstance()->setStringForKey(kGameId, identity_);
    store(session.rules().id, &undoPoint, undoPoint, false, session.tally().hinted,
          session.undoPointGame());
}

void GameStore::storeCurrent(const PlaySession& session) {
    store(session.rules().id, nullptr, session.game().position(), session.game().canUndo(),
          session.tally().hinted,
          session.currentGame());
}

void GameStore::abandon(const PlaySession& session, int skin) {
    GameHistory* history = GameHistory::getInstance(session.rules().id);
    if (history->holds(identity_)) return;
    GameRecord record = session.tally();
    if (record.moves == 0 && record.undos == 0) return;
    record.score = session.game().position().score;
    record.finishedAt = static_cast<int64_t>(std::time(nullptr));
    record.seconds = session.game().position().playTime;
    record.skin = skin;
    record.unfinished = true;
    // With its identity: should the game come back after all (a crash before the new one was
    // stored) and end, its record replaces this one.
    record.identity = identity_;
    history->add(record);
}

void GameStore::abandonStored() {
    if (!hasStoredGame()) return;
    EngineRandom random;
    PlaySession session(random);
    GameStore store;
    store.resume(session, std::nullopt);
    store.abandon(session, GameOptions::getSkin());
}

GameStore::Finished GameStore::finishGame(const PlaySession& session, int skin) {
    AppUtil* util = AppUtil::getInstance();
    Finished finished;
    finished.score = session.game().position().score;
    const std::string best = bestKey(session.rules().id);
    const int bestBefore = util->getHighScore(best, 0);
    GameRecord record = session.tally();
    record.score = finished.score;
    record.finishedAt = static_cast<int64_t>(std::time(nullptr));
    record.seconds = session.game().position().playTime;
    record.skin = skin;
    record.identity = identity_;
    // The record first, the stored game let go after it: a crash between the two leaves the game
    // to resume, and its identity makes the record of its end replace this one. The other way
    // round a crash would lose the game. So the stored game with its identity is on disk before
    // the record that bears it (the last store may still be on its way to the disk), and the
    // record before the stored game is let go.
    SettingsStore::getInstance()->waitForFlush();
    GameHistory::getInstance(record.rules)->record(record);
    {
        // Best score, stored game and current score change together.
        SettingsStore::Batch batch;
        util->saveHighScore(finished.score, best);
        forget();
    }
    finished.newBest = record.score > bestBefore;
    finished.best = util->getHighScore(best, 0);
    return finished;
}
