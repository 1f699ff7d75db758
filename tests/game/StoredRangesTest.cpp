// Values resumed from the settings file at the ends of their range: the clock, the score and the
// stored integers saturate instead of overflowing.
#include <climits>
#include <cstdio>
#include <fstream>

#include "PlayFixture.h"
#include "engine/runtime/SettingsFile.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Label.h"
#include "platform/PlatformHelper.h"
#include "services/AppUtil.h"
#include "services/QorEncrypt.h"

using namespace kovrat;

namespace {

class StoredRanges : public ktest::PlayFixture {
protected:
    // A stored game that resumes: one ball, the given clock and score texts as the file holds
    // them (the score as the decimal text before scrambling).
    void resumeWith(const std::string& clockText, const std::string& scoreDigits) {
        setBoard({"1........"});
        move(0, 0, 0, 1);  // stores a game to resume
        const std::string score = QorEncrypt::string_encrypt(
            QorEncrypt::string_encrypt(scoreDigits) + PlatformHelper::getInstance()->getSerialNO());
        const std::string path = store()->getFilePath();
        SettingsStore::destroyInstance();
        SettingsFile::Damage damage;
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SettingsFile::Entries entries = SettingsFile::read(text, damage);
        ASSERT_FALSE(damage.damaged);
        // Written as a file of another program (or a hand) could hold them.
        entries["KEY_CURSCORE"] = {SettingsFile::Kind::Text, score};
        std::string written = SettingsFile::write(entries);
        const std::string clockLine = "i KEY_LOAD_TIME ";
        const size_t at = written.find(clockLine);
        ASSERT_NE(at, std::string::npos);
        written.replace(at + clockLine.size(), written.find('\n', at) - at - clockLine.size(),
                        clockText);
        std::ofstream(path, std::ios::trunc) << written;
        h.restart();
        enter(true);
    }
};

TEST_F(StoredRanges, TheClockStopsAtTheEndOfItsRange) {
    const struct {
        const char* stored;
        int resumed, afterTick;
        const char* shown;
    } cases[] = {
        {"2147483646", INT_MAX - 1, INT_MAX, "03:14:07"},
        {"2147483647", INT_MAX, INT_MAX, "03:14:07"},
        {"99999999999", INT_MAX, INT_MAX, "03:14:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        resumeWith(c.stored, "0");
        EXPECT_EQ(probe.playTime(), c.resumed);
        h.advance(1.0);
        EXPECT_EQ(probe.playTime(), c.afterTick);
        EXPECT_EQ(probe.timeLabel()->getString(), c.shown);
    }
}

TEST_F(StoredRanges, TheScoreStopsAtTheTopOfItsRange) {
    const struct {
        const char* stored;
        int resumed, afterRun;  // a run of five scores 5
    } cases[] = {
        {"2147483640", 2147483640, 2147483645},    {"2147483645", 2147483645, INT_MAX},
        {"2147483647", INT_MAX, INT_MAX},          {"99999999999999", INT_MAX, INT_MAX},
        {"-99999999999999", INT_MIN, INT_MIN + 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        resumeWith("10", c.stored);
        EXPECT_EQ(probe.score(), c.resumed);
        setBoard({"11.111..."});
        probe.setScore(c.resumed);
        move(0, 0, 0, 2);
        EXPECT_EQ(probe.score(), c.afterRun);
    }
}

}  // namespace
