// Each choice is one settings key; every change is written to disk at once, as the sound switch is.
#include "services/GameOptions.h"

#include "engine/runtime/SettingsStore.h"

using namespace kovrat;

namespace {
// These texts are what find the stored values. With a changed one, the player's saved choice is no
// longer found and the getter answers with its default.
const char* const kRoutePreview = "KEY_ROUTE_PREVIEW";
const char* const kReachableCells = "KEY_REACHABLE_CELLS";
const char* const kMoveSpeed = "KEY_MOVE_SPEED";
const char* const kReducedMotion = "KEY_REDUCED_MOTION";
// The text differs from the constant's name; the text is the one to keep.
const char* const kPauseWhenAway = "KEY_PAUSE_ON_FOCUS_LOSS";
const char* const kBoard = "KEY_BOARD";
const char* const kSkin = "KEY_SKIN";

// Shared by the four on/off setters. The setters of numbers and text make the same two calls
// themselves, as the store has a setter for each type.
void store(const char* key, bool on) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setBoolForKey(key, on);
    s->flush();
}
}  // namespace

bool GameOptions::getRoutePreview() {
    return SettingsStore::getInstance()->getBoolForKey(kRoutePreview, false);
}

void GameOptions::setRoutePreview(bool on) {
    store(kRoutePreview, on);
}

bool GameOptions::getReachableCells() {
    return SettingsStore::getInstance()->getBoolForKey(kReachableCells, true);
}

void GameOptions::setReachableCells(bool on) {
    store(kReachableCells, on);
}

MoveSpeed GameOptions::getMoveSpeed() {
    // Without a stored value this is 0, which is NORMAL. The number is compared with the known
    // speeds instead of being cast, so a stored 7 gives NORMAL and not a MoveSpeed without a name.
    const int v = SettingsStore::getInstance()->getIntegerForKey(kMoveSpeed, 0);
    if (v == static_cast<int>(MoveSpeed::FAST)) return MoveSpeed::FAST;
    if (v == static_cast<int>(MoveSpeed::INSTANT)) return MoveSpeed::INSTANT;
    return MoveSpeed::NORMAL;
}

void GameOptions::setMoveSpeed(MoveSpeed speed) {
    SettingsStore* s = SettingsStore::getInstance();
    // The enumerator's number is what gets stored, so the numbers in MoveSpeed must keep their
    // meaning: a file holding 1 means FAST.
    s->setIntegerForKey(kMoveSpeed, static_cast<int>(speed));
    s->flush();
}

bool GameOptions::getReducedMotion() {
    return SettingsStore::getInstance()->getBoolForKey(kReducedMotion, false);
}

void GameOptions::setReducedMotion(bool on) {
    store(kReducedMotion, on);
}

bool GameOptions::getPauseWhenAway() {
    return SettingsStore::getInstance()->getBoolForKey(kPauseWhenAway, true);
}

void GameOptions::setPauseWhenAway(bool on) {
    store(kPauseWhenAway, on);
}

std::string GameOptions::getBoard() {
    return SettingsStore::getInstance()->getStringForKey(kBoard, "classic");
}

void GameOptions::setBoard(const std::string& rulesId) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setStringForKey(kBoard, rulesId);
    s->flush();
}

int GameOptions::getSkin() {
    const int skin = SettingsStore::getInstance()->getIntegerForKey(kSkin, 1);
    // The range is held here, on reading, because setSkin stores the number as it comes: 3 is
    // returned as 3, while 0 or 4 gives 1.
    return skin >= 1 && skin <= 3 ? skin : 1;
}

void GameOptions::setSkin(int skin) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey(kSkin, skin);
    s->flush();
}

double GameOptions::stepSecondsFor(MoveSpeed speed) {
    switch (speed) {
        case MoveSpeed::FAST:
            return 0.02;
        case MoveSpeed::INSTANT:
            return 0.0;
        // Leaves the switch for the return below it, so the normal pace is also the answer for a
        // value that matches no case. A route of nine cells takes 9 * 0.05 = 0.45 seconds, against
        // 0.18 when fast.
        case MoveSpeed::NORMAL:
            break;
    }
    return 0.05;
}

double GameOptions::getStepSeconds() {
    return stepSecondsFor(getMoveSpeed());
}

MoveSpeed GameOptions::nextSpeed(MoveSpeed speed) {
    switch (speed) {
        case MoveSpeed::NORMAL:
            return MoveSpeed::FAST;
        case MoveSpeed::FAST:
            return MoveSpeed::INSTANT;
        case MoveSpeed::INSTANT:
            break;
    }
    return MoveSpeed::NORMAL;
}
