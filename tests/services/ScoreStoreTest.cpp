// Scores in the settings store: scrambled, bound to the device, written through at once.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/SettingsStore.h"
#include "services/AppUtil.h"
#include "services/QorEncrypt.h"
#include "support/Harness.h"
#include "support/RecordingPlatform.h"

using namespace kovrat;

namespace {

// Saves scores through AppUtil and checks them on two sides: the number read back and the raw text
// in the settings store. The harness is declared before util because members are initialised in
// that order, so it is in place when the AppUtil instance is first asked for. store() asks for its
// instance on each call, and readAfterRestart does the same for AppUtil once the restart is done.
class ScoreStore : public ::testing::Test {
protected:
    ktest::Harness h;
    AppUtil* util = AppUtil::getInstance();
    SettingsStore* store() { return SettingsStore::getInstance(); }
    // What a restart of the program would read.
    int readAfterRestart(const std::string& key, int fallback) {
        h.restart();
        return AppUtil::getInstance()->getHighScore(key, fallback);
    }
};

}  // namespace

TEST_F(ScoreStore, RoundTripThroughTheFile) {
    // The list runs from 0 to the largest 32-bit int. The fallback -1 is not in it, so a lost
    // score can't pass for a stored one.
    for (int score : {0, 7, 42, 1234, 99999, 123456, 2147483647}) {
        SCOPED_TRACE(score);
        util->saveScore(score, "KEY_CURSCORE");
        // Written through at once: the file already holds it.
        EXPECT_EQ(readAfterRestart("KEY_CURSCORE", -1), score);
        const std::string stored = store()->getStringForKey("KEY_CURSCORE", "");
        for (char c : stored) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    }
}

TEST_F(ScoreStore, MissingKeyGivesTheDefault) {
    EXPECT_EQ(util->getHighScore("KEY_HIGHSCORE", 0), 0);
    EXPECT_EQ(util->getHighScore("KEY_HIGHSCORE", 17), 17);
    util->saveScore(0, "KEY_HIGHSCORE");
    // A stored 0 is a score, not a missing key, so the default 7 is not used.
    EXPECT_EQ(util->getHighScore("KEY_HIGHSCORE", 7), 0);
}

TEST_F(ScoreStore, HighScoreOnlyGrows) {
    struct Case {
        int offered;
        int stored;   // afterwards
        bool writes;  // the stored text changes
    } cases[] = {{0, -1, false}, {50, 50, true}, {50, 50, false}, {49, 50, false}, {51, 51, true}};
    // The cases build on each other in one store, so their order matters. Offering 0 with no key
    // stored writes nothing, and the fallback -1 comes back. After that only a strictly greater
    // score replaces the stored one: 50 again and 49 leave it, 51 does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        const std::string before = store()->getStringForKey("KEY_HIGHSCORE", "");
        util->saveHighScore(c.offered, "KEY_HIGHSCORE");
        EXPECT_EQ(readAfterRestart("KEY_HIGHSCORE", -1), c.stored);
        util = AppUtil::getInstance();
        EXPECT_EQ(store()->getStringForKey("KEY_HIGHSCORE", "") != before, c.writes);
    }
}

TEST_F(ScoreStore, StoredTextIsTheScrambledDigitsAndDevice) {
    ktest::RecordingPlatform device;
    device.serial = "ab12";
    util->saveScore(305, "KEY_CURSCORE");
    // The inner scrambling turns three digits into 12 characters. The identifier makes that 16,
    // and the outer one gives 12 * ((16 + 2) / 3) = 72.
    EXPECT_EQ(store()->getStringForKey("KEY_CURSCORE", ""),
              QorEncrypt::string_encrypt(QorEncrypt::string_encrypt("305") + "ab12"));
    EXPECT_EQ(util->getHighScore("KEY_CURSCORE", -1), 305);
}

TEST_F(ScoreStore, EmptyDeviceIdentifierStillWorks) {
    ktest::RecordingPlatform device;
    device.serial = "";
    util->saveScore(815, "KEY_CURSCORE");
    // Nothing is appended here, so the outer scrambling gets just the 12 inner characters and
    // gives 48.
    EXPECT_EQ(store()->getStringForKey("KEY_CURSCORE", ""),
              QorEncrypt::string_encrypt(QorEncrypt::string_encrypt("815")));
    EXPECT_EQ(util->getHighScore("KEY_CURSCORE", -1), 815);
}

TEST_F(ScoreStore, TextThatIsNotAScoreReadsAsAtoiWould) {
    struct Case {
        std::string inner;  // what the first unscrambling gives back
        int read;
    } cases[] = {{"12ab", 12}, {"  -3", -3}, {"x9", 0}, {"", 0}};
    ktest::RecordingPlatform device;
    device.serial = "dev";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        // Writing to the store directly gets in texts that saveScore, which takes an int, would
        // not produce. Even the empty inner text leaves a stored value, the scrambled "dev", so
        // the key counts as present and the result is 0 rather than the default 99.
        store()->setStringForKey("KEY_CURSCORE", QorEncrypt::string_encrypt(
                                                     QorEncrypt::string_encrypt(c.inner) + "dev"));
        EXPECT_EQ(util->getHighScore("KEY_CURSCORE", 99), c.read);
    }
}
