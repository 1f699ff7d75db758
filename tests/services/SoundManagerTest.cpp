// Sound switches as stored and as set during play, and what reaches the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/SettingsStore.h"
#include "services/SoundManager.h"
#include "support/Harness.h"

using namespace kovrat;
using Sounds = std::vector<std::string>;

TEST(SoundManager, WithoutStoredKeysEverythingIsOn) {
    ktest::Harness h;
    SoundManager* sm = SoundManager::gI();
    EXPECT_TRUE(sm->getIsSound());
    EXPECT_TRUE(sm->getIsBG());
    EXPECT_TRUE(sm->getIsVibrate());
    sm->playSound("sound/click.wav");
    sm->playSound("sound/jump.wav");
    EXPECT_EQ(h.sounds(), (Sounds{"sound/click.wav", "sound/jump.wav"}));
    // The test ends here if the count is wrong, because the next line takes a reference to the
    // first element.
    ASSERT_EQ(h.audio().effectRequests().size(), 2u);
    const auto& req = h.audio().effectRequests()[0];
    EXPECT_FALSE(req.loop);
    EXPECT_EQ(req.pitch, 1.0f);
    EXPECT_EQ(req.pan, 0.0f);
    EXPECT_EQ(req.gain, 1.0f);
}

TEST(SoundManager, StoredSwitchesAreReadAtCreation) {
    struct Case {
        bool sound, bg, vibrate;
    } cases[] = {
        {false, true, true}, {true, false, true}, {true, true, false}, {false, false, false}};
    // A harness for each case keeps one case's stored switches out of the next. Turning off one
    // switch at a time would reveal two keys being mixed up, which the last case alone could not.
    for (const Case& c : cases) {
        ktest::Harness h;
        SettingsStore* store = SettingsStore::getInstance();
        store->setBoolForKey("KEY_SOUND", c.sound);
        store->setBoolForKey("KEY_BG", c.bg);
        store->setBoolForKey("KEY_VIBRATE", c.vibrate);
        // The switches must be in the file before the restart, since the new manager gets them
        // from there.
        ASSERT_TRUE(store->flush());
        h.restart();
        SoundManager* sm = SoundManager::gI();
        EXPECT_EQ(sm->getIsSound(), c.sound);
        EXPECT_EQ(sm->getIsBG(), c.bg);
        EXPECT_EQ(sm->getIsVibrate(), c.vibrate);
        sm->playSound("sound/move.wav");
        // Only the sound switch decides this: with music or vibration off the effect still plays.
        EXPECT_EQ(h.sounds().size(), c.sound ? 1u : 0u);
    }
}

TEST(SoundManager, SwitchLastsForTheProcessAndRestartFollowsTheKey) {
    ktest::Harness h;
    SettingsStore::getInstance()->setBoolForKey("KEY_SOUND", false);
    SettingsStore::getInstance()->flush();
    h.restart();
    SoundManager* sm = SoundManager::gI();
    sm->playSound("sound/click.wav");
    EXPECT_TRUE(h.sounds().empty());

    // The pause panel's check box turns music and then sound on.
    sm->setIsBG(true);
    sm->setIsSound(true);
    sm->playSound("sound/click.wav");
    // Exactly one entry shows that the click requested while sound was off was dropped, not kept
    // for later.
    EXPECT_EQ(h.sounds(), Sounds{"sound/click.wav"});

    // Setters write nothing: the next start reads the stored key again.
    SettingsStore::getInstance()->flush();
    // The flush before this restart would have carried to the file anything setIsSound had put in
    // the store, so reading false afterwards shows that it put nothing there.
    h.restart();
    EXPECT_FALSE(SoundManager::gI()->getIsSound());
    SoundManager::gI()->playSound("sound/click.wav");
    EXPECT_TRUE(h.sounds().empty());
}

TEST(SoundManager, SilencedEffectIsNotEvenLookedUp) {
    ktest::Harness h;
    SoundManager* sm = SoundManager::gI();
    sm->setIsSound(false);
    // Emptying the log first makes the check below speak for this playSound call alone.
    h.clearLog();
    sm->playSound("sound/no-such-file.wav");
    EXPECT_TRUE(h.audio().effectRequests().empty());
    EXPECT_TRUE(h.log().empty());
    // With sound on, the same name is looked up (and, being missing, refused with a log line).
    sm->setIsSound(true);
    // This is the counterpart to the silent call: the same missing name does leave a log line once
    // sound is on, so the empty log above comes from the switch being tested before the lookup.
    sm->playSound("sound/no-such-file.wav");
    EXPECT_TRUE(h.logContains("sound/no-such-file.wav"));
}
