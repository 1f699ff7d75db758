// Setting a damaged file aside: under a name that sorts after every one before it, whatever the
// clock and the time zone say, so that saving never stops and the oldest copies are the ones let
// go.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/runtime/DamagedFile.h"

using kovrat::DamagedFile;
using kovrat_test::readFile;
using kovrat_test::ScratchDir;
using kovrat_test::writeFile;

namespace {

std::string utcStamp(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::vector<std::string> sortedEntries(const ScratchDir& dir) {
    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(DamagedFile, TheNameCarriesTheMomentInUtc) {
    // Fourteen hours east: a local stamp would be far from the UTC one.
    kovrat_test::EnvOverride tz("TZ", std::string("EAST-14"));
    tzset();
    ScratchDir dir;
    writeFile(dir / "games.txt", "damaged");
    const std::time_t before = std::time(nullptr);
    std::string aside;
    ASSERT_EQ(DamagedFile::setAside(dir / "games.txt", false, aside), 0);
    const std::time_t after = std::time(nullptr);
    tzset();
    const std::string stamp = aside.substr(aside.rfind(".damaged-") + 9);
    EXPECT_TRUE(stamp == utcStamp(before) || stamp == utcStamp(after)) << aside;
    EXPECT_EQ(readFile(aside), "damaged");
}

// A clock set back, the hour repeated at the end of daylight saving time, or the local-time names
// of earlier versions: the stamp of now sorts before names already there. A counter after the
// newest always works; files the player named alike are left alone.
TEST(DamagedFile, TheNewNameSortsLastWhateverTheNamesAlreadyThere) {
    ScratchDir dir;
    const std::string path = dir / "settings.txt";
    writeFile(dir / "settings.txt.damaged-99991231-235959", "from the future");
    writeFile(dir / "settings.txt.damaged-99991231-235959-998", "from the future, later");
    writeFile(dir / "settings.txt.damaged-my-copy", "the player's own");
    const char* const expected[] = {"settings.txt.damaged-99991231-235959-999",
                                    "settings.txt.damaged-99991231-235959-999-001",
                                    "settings.txt.damaged-99991231-235959-999-002"};
    for (const char* name : expected) {
        SCOPED_TRACE(name);
        writeFile(path, std::string("damage ") + name);
        std::string aside;
        ASSERT_EQ(DamagedFile::setAside(path, true, aside), 0);
        EXPECT_EQ(aside, dir / name);
        EXPECT_EQ(readFile(aside), std::string("damage ") + name);
        EXPECT_EQ(readFile(path), std::string("damage ") + name) << "keeps its own name too";
    }
    // The newest five of the dated names stay; the player's file is not one of them.
    EXPECT_EQ(sortedEntries(dir),
              (std::vector<std::string>{"settings.txt", "settings.txt.damaged-99991231-235959",
                                        "settings.txt.damaged-99991231-235959-998", expected[0],
                                        expected[1], expected[2], "settings.txt.damaged-my-copy"}));
    writeFile(path, "one more");
    std::string aside;
    ASSERT_EQ(DamagedFile::setAside(path, false, aside), 0);
    EXPECT_EQ(sortedEntries(dir),
              (std::vector<std::string>{
                  "settings.txt.damaged-99991231-235959-998", expected[0], expected[1], expected[2],
                  "settings.txt.damaged-99991231-235959-999-003", "settings.txt.damaged-my-copy"}));
}
