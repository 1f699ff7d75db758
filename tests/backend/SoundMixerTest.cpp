// The sound device's mixing, fed with made-up samples: volume, panning, clipping, voices taken
// over when all are busy, sounds that end or loop across buffers, and the paused music.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/backend/sdl/SoundMixer.h"

using kovrat::SoundMixer;
using kovrat::SoundSamples;

namespace {

SoundSamples samples(const std::vector<Sint16>& values) {
    SoundSamples s;
    s.bytes.resize(values.size() * sizeof(Sint16));
    if (!values.empty()) std::memcpy(s.bytes.data(), values.data(), s.bytes.size());
    return s;
}

// `frames` stereo frames of the mix, as samples.
std::vector<Sint16> mixed(SoundMixer& mixer, int frames) {
    std::vector<Uint8> stream(static_cast<size_t>(frames) * 4, 0xAB);
    mixer.mix(stream.data(), static_cast<int>(stream.size()));
    std::vector<Sint16> out(static_cast<size_t>(frames) * 2);
    std::memcpy(out.data(), stream.data(), stream.size());
    return out;
}

TEST(SoundMixer, ScalesPansAndClipsLikeTheDevicesSum) {
    struct Case {
        const char* what;
        std::vector<Sint16> first;
        int volume;
        Uint8 left, right;
        std::vector<Sint16> second;  // played after the first, as it is; empty: none
        std::vector<Sint16> expected;
    };
    const std::vector<Case> cases = {
        {"as it is", {1000, -1000, 32767, -32768}, 128, 255, 255, {}, {1000, -1000, 32767, -32768}},
        {"half volume truncates toward zero", {1001, -1001, 3, -3}, 64, 255, 255, {}, {500, -500, 1, -1}},
        {"silent", {1000, -1000}, 0, 255, 255, {}, {0, 0}},
        // Each side scaled by n/255 and cut toward zero first, then the volume applies.
        {"panned right", {1000, 1000, -1000, -1000}, 128, 128, 255, {}, {501, 1000, -501, -1000}},
        {"panned and quieter", {1000, 1000}, 64, 255, 51, {}, {500, 100}},
        {"two sounds add up", {1000, -2000}, 128, 255, 255, {300, 400}, {1300, -1600}},
        {"the sum clips at both ends", {30000, -30000}, 128, 255, 255, {10000, -10000},
         {32767, -32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundMixer mixer(2, 4);
        const SoundSamples first = samples(c.first);
        const SoundSamples second = samples(c.second);
        ASSERT_TRUE(mixer.play(&first, false, c.volume, c.left, c.right));
        if (!c.second.empty()) {
            ASSERT_TRUE(mixer.play(&second, false, 128, 255, 255));
        }
        const std::vector<Sint16> out = mixed(mixer, static_cast<int>(c.expected.size() / 2));
        EXPECT_EQ(out, c.expected);
    }
    // A mono output is never panned.
    SoundMixer mono(1, 1);
    const SoundSamples one = samples({1000, 1000});
    ASSERT_TRUE(mono.play(&one, false, 128, 0, 255));
    EXPECT_EQ(mixed(mono, 1), (std::vector<Sint16>{1000, 1000}));
}

TEST(SoundMixer, SoundsEndOrLoopAcrossBuffersAndEmptyOnesAreRefused) {
    const SoundSamples sound = samples({1, 2, 3, 4, 5, 6});  // three frames
    SoundMixer once(2, 2);
    ASSERT_TRUE(once.play(&sound, false, 128, 255, 255));
    EXPECT_EQ(mixed(once, 2), (std::vector<Sint16>{1, 2, 3, 4}));
    EXPECT_EQ(once.busyVoices(), 1);
    EXPECT_EQ(mixed(once, 2), (std::vector<Sint16>{5, 6, 0, 0}));
    EXPECT_EQ(once.busyVoices(), 0);
    EXPECT_EQ(mixed(once, 2), (std::vector<Sint16>{0, 0, 0, 0}));

    SoundMixer looping(2, 2);
    ASSERT_TRUE(looping.play(&sound, true, 128, 255, 255));
    EXPECT_EQ(mixed(looping, 4), (std::vector<Sint16>{1, 2, 3, 4, 5, 6, 1, 2}));
    // Shorter than one buffer: it starts again as often as it takes.
    EXPECT_EQ(mixed(looping, 8),
              (std::vector<Sint16>{3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
    looping.stopVoices();
    EXPECT_EQ(looping.busyVoices(), 0);
    EXPECT_EQ(mixed(looping, 1), (std::vector<Sint16>{0, 0}));

    const SoundSamples empty;
    EXPECT_FALSE(looping.play(&empty, true, 128, 255, 255));
    EXPECT_FALSE(looping.play(nullptr, false, 128, 255, 255));
    EXPECT_EQ(looping.busyVoices(), 0);
    SoundMixer none(2, 0);
    EXPECT_FALSE(none.play(&sound, false, 128, 255, 255));
}

TEST(SoundMixer, WithEveryVoiceBusyTheOldestSoundMakesWay) {
    // Each sound a constant of its own, looping: the mix says which of them are playing.
    std::vector<SoundSamples> sounds;
    for (int i = 1; i <= 18; ++i) sounds.push_back(samples({static_cast<Sint16>(i), 0}));
    SoundMixer mixer(2, 16);
    int sum = 0;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(mixer.play(&sounds[static_cast<size_t>(i)], true, 128, 255, 255));
        sum += i + 1;
    }
    EXPECT_EQ(mixer.busyVoices(), 16);
    EXPECT_EQ(mixed(mixer, 1)[0], sum);
    // The 17th takes the voice of the first, the 18th that of the second.
    ASSERT_TRUE(mixer.play(&sounds[16], true, 128, 255, 255));
    EXPECT_EQ(mixed(mixer, 1)[0], sum - 1 + 17);
    ASSERT_TRUE(mixer.play(&sounds[17], true, 128, 255, 255));
    EXPECT_EQ(mixed(mixer, 1)[0], sum - 1 + 17 - 2 + 18);
    EXPECT_EQ(mixer.busyVoices(), 16);
}

TEST(SoundMixer, MusicPausesWhereItWasAndRestartsWhenPlayedAgain) {
    const SoundSamples music = samples({10, 10, 20, 20, 30, 30});
    const SoundSamples effect = samples({1, 1, 1, 1, 1, 1, 1, 1});
    SoundMixer mixer(2, 2);
    EXPECT_FALSE(mixer.isMusicPlaying());
    mixer.playMusic(&music, false);
    ASSERT_TRUE(mixer.play(&effect, false, 128, 255, 255));
    EXPECT_TRUE(mixer.isMusicPlaying());
    EXPECT_EQ(mixed(mixer, 1), (std::vector<Sint16>{11, 11}));
    mixer.setMusicPaused(true);
    EXPECT_FALSE(mixer.isMusicPlaying());
    // Effects go on while the music waits.
    EXPECT_EQ(mixed(mixer, 1), (std::vector<Sint16>{1, 1}));
    mixer.setMusicPaused(false);
    EXPECT_TRUE(mixer.isMusicPlaying());
    EXPECT_EQ(mixed(mixer, 3), (std::vector<Sint16>{21, 21, 31, 31, 0, 0}));
    EXPECT_FALSE(mixer.isMusicPlaying());  // played once, to its end

    // Played again (from its start) it is no longer paused; looping, it goes round.
    mixer.setMusicPaused(true);
    mixer.playMusic(&music, true);
    EXPECT_TRUE(mixer.isMusicPlaying());
    EXPECT_EQ(mixed(mixer, 4), (std::vector<Sint16>{10, 10, 20, 20, 30, 30, 10, 10}));
    mixer.stopMusic();
    EXPECT_FALSE(mixer.isMusicPlaying());
    EXPECT_EQ(mixed(mixer, 1), (std::vector<Sint16>{0, 0}));
}

}  // namespace
