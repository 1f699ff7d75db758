// The score store: a score is kept as the scrambled text of its scrambled digits followed by the
// device identifier, so that it is neither plain in the settings file nor readable elsewhere.
#include <cstdio>
#include <cstdlib>

#include "engine/base/Variant.h"
#include "engine/runtime/SettingsStore.h"
#include "platform/PlatformHelper.h"
#include "services/AppUtil.h"
#include "services/QorEncrypt.h"

using namespace kovrat;

int AppUtil::getHighScore(const std::string& key, int defaultValue) {
    std::string stored = SettingsStore::getInstance()->getStringForKey(key.c_str(), "");
    if (stored.empty()) return defaultValue;
    std::string inner = QorEncrypt::string_decrypt(stored);
    const std::string device = PlatformHelper::getInstance()->getSerialNO();
    size_t at = device.empty() ? std::string::npos : inner.find(device);
    if (at != std::string::npos) inner.erase(at, device.size());
    // The number as atoi reads it (leading blanks, a sign, digits, and whatever follows
    // ignored), saturated to the range of int where atoi's result would be undefined.
    return Variant(QorEncrypt::string_decrypt(inner)).asInt();
}

void AppUtil::saveHighScore(int score, const std::string& key) {
    if (score > getHighScore(key, 0)) saveScore(score, key);
}

std::string AppUtil::scoreText(int score) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", score);
    return QorEncrypt::string_encrypt(QorEncrypt::string_encrypt(digits) +
                                      PlatformHelper::getInstance()->getSerialNO());
}

void AppUtil::saveScore(int score, const std::string& key) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey(key.c_str(), scoreText(score));
    store->flush();
}
