// Sound names reach the device as resource paths; missing files and a missing device fail quietly.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "engine/backend/Platform.h"
#include "engine/runtime/AudioOutput.h"
#include "engine/runtime/FileUtils.h"

using kovrat::AudioOutput;
using kovrat::FileUtils;
using kovrat_test::LogCapture;
using kovrat_test::ScratchDir;
using kovrat_test::writeFile;

namespace {

// Checks how sound names given to AudioOutput turn into calls on an audio device, using a fake
// device that notes down what it is asked and replies with a preset answer. The fixture writes two
// small files, makes their folder the resource root and attaches the fake. A test then plays a
// sound by its relative name and reads the recorded calls to see the resolved path and settings.
// AudioOutput and FileUtils are shared instances, so the fixture sets them up and resets them
// around each test.
class RecordingDevice : public kovrat::AudioDevice {
public:
    struct Call {
        std::string what, path;
        bool loop = false;
        float pitch = 0, pan = 0, gain = 0;
    };
    std::vector<Call> calls;
    bool answer = true;

    bool playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                    float gain) override {
        calls.push_back({"effect", fullPath, loop, pitch, pan, gain});
        return answer;
    }
    bool playMusic(const std::string& fullPath, bool loop) override {
        // Pitch, pan and gain keep their zero defaults here, since music carries no such settings.
        calls.push_back({"music", fullPath, loop});
        return answer;
    }
    void pauseMusic() override { calls.push_back({"pause", ""}); }
    void resumeMusic() override { calls.push_back({"resume", ""}); }
    bool isMusicPlaying() const override { return false; }
};

class AudioOutputTest : public ::testing::Test {
protected:
    // The files must really exist, because a name that resolves to nothing is not passed to the
    // device.
    void SetUp() override {
        writeFile(dir / "res/sfx/click.wav", "RIFF");
        writeFile(dir / "res/music/theme.ogg", "OggS");
        FileUtils::getInstance()->setResourceRoots({dir / "res"});
        audio->setDevice(&device);
    }
    // The shared AudioOutput outlives this fixture, so it must let go of the device before the
    // member is destroyed.
    void TearDown() override {
        audio->setDevice(nullptr);
        FileUtils::getInstance()->setResourceRoots({});
    }

    ScratchDir dir;
    RecordingDevice device;
    AudioOutput* audio = AudioOutput::getInstance();
};

TEST_F(AudioOutputTest, AnEffectReachesTheDeviceAsAFullPathWithItsSettings) {
    EXPECT_TRUE(audio->playEffect("sfx/click.wav", true, 1.5f, -0.25f, 0.5f));
    ASSERT_EQ(device.calls.size(), 1u);
    const RecordingDevice::Call& c = device.calls[0];
    EXPECT_EQ(c.what, "effect");
    EXPECT_EQ(c.path, dir / "res/sfx/click.wav");
    EXPECT_TRUE(c.loop);
    EXPECT_FLOAT_EQ(c.pitch, 1.5f);
    EXPECT_FLOAT_EQ(c.pan, -0.25f);
    EXPECT_FLOAT_EQ(c.gain, 0.5f);
}

// Two recorded calls show that both requests got through and that the false came from the device,
// not from a failed look-up.
TEST_F(AudioOutputTest, TheDevicesAnswerIsPassedOn) {
    device.answer = false;
    EXPECT_FALSE(audio->playEffect("sfx/click.wav"));
    EXPECT_FALSE(audio->playBackgroundMusic("music/theme.ogg"));
    EXPECT_EQ(device.calls.size(), 2u);
}

TEST_F(AudioOutputTest, AMissingFileIsNamedInOneLogLineAndNotPlayed) {
    // The last name points at a file that exists, but it climbs out of the root on the way, so it
    // counts as missing.
    struct Case {
        const char* name;
        bool music;
    } cases[] = {
        {"sfx/nothing.wav", false}, {"music/nothing.ogg", true}, {"../res/sfx/click.wav", false}};
    for (const Case& c : cases) {
        // A capture per pass keeps the count of one line separate for each name.
        LogCapture log;
        bool played = c.music ? audio->playBackgroundMusic(c.name) : audio->playEffect(c.name);
        EXPECT_FALSE(played) << c.name;
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_NE(log.lines()[0].find(c.name), std::string::npos) << log.lines()[0];
    }
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(AudioOutputTest, MusicIsPlayedPausedAndResumedOnTheDevice) {
    EXPECT_TRUE(audio->playBackgroundMusic("music/theme.ogg", false));
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    ASSERT_EQ(device.calls.size(), 3u);
    EXPECT_EQ(device.calls[0].what, "music");
    EXPECT_EQ(device.calls[0].path, dir / "res/music/theme.ogg");
    EXPECT_FALSE(device.calls[0].loop);
    EXPECT_EQ(device.calls[1].what, "pause");
    EXPECT_EQ(device.calls[2].what, "resume");
}

TEST_F(AudioOutputTest, WithoutADeviceNothingPlaysAndNothingIsLogged) {
    audio->setDevice(nullptr);
    LogCapture log;
    EXPECT_FALSE(audio->playEffect("sfx/click.wav"));
    // With a device attached this missing name would cost one log line; without one it stays
    // silent.
    EXPECT_FALSE(audio->playEffect("sfx/nothing.wav"));
    EXPECT_FALSE(audio->playBackgroundMusic("music/theme.ogg"));
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(device.calls.empty());
}

}  // namespace
