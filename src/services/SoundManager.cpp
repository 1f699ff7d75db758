// Sound effects go through here so that the sound switch silences all of them at once.
#include "services/SoundManager.h"

#include "engine/runtime/AudioOutput.h"
#include "engine/runtime/SettingsStore.h"
#include "services/GameServices.h"

using namespace kovrat;

SoundManager* SoundManager::gI() {
    return &GameServices::current().sound();
}

SoundManager::SoundManager() {
    SettingsStore* store = SettingsStore::getInstance();
    isSound_ = store->getBoolForKey("KEY_SOUND", true);
    isBG_ = store->getBoolForKey("KEY_BG", true);
    isVibrate_ = store->getBoolForKey("KEY_VIBRATE", true);
}

void SoundManager::playSound(const std::string& path) {
    // Checked before the player is asked at all, so a silenced effect is not even loaded.
    if (!getIsSound()) return;
    AudioOutput::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}
