// The settings file across restarts: round trips, defaults, damaged files, crashes and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "TestFiles.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"

using kovrat::FileUtils;
using kovrat::SettingsStore;
using kovrat_test::exists;
using kovrat_test::LogCapture;
using kovrat_test::readFile;
using kovrat_test::ScratchDir;
using kovrat_test::writeFile;

namespace {

const char* const kDamagedLine = "SettingsStore: damaged settings file set aside: ";

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath(dir.path());
    }
    void TearDown() override {
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath("");
    }
    // As if the game quit and started again.
    SettingsStore* restart() {
        SettingsStore::destroyInstance();
        return SettingsStore::getInstance();
    }
    std::string file() const { return dir / "settings.txt"; }

    ScratchDir dir;
};

std::string allBytes() {
    std::string s;
    for (int c = 0; c < 256; ++c) s.push_back(static_cast<char>(c));
    return s;
}

const std::vector<std::string>& awkwardTexts() {
    static const std::vector<std::string> texts{
        "",
        "plain",
        "two words",
        " leading and trailing ",
        "a=b=c",
        "line one\nline two\n",
        "\r\n",
        "100% sure %41 %",
        "Grüße, Ωμέγα, 日本語, 😀",
        "s key value",
        "count 3",
        "kovrat-settings 1",
        std::string("nul\0inside", 10),
        allBytes(),
        std::string(5000, 'z'),
    };
    return texts;
}

TEST_F(SettingsStoreTest, EveryKindRoundTripsAcrossARestart) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setBoolForKey("on", true);
    s->setBoolForKey("off", false);
    const int ints[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
    for (int v : ints) s->setIntegerForKey(("int " + std::to_string(v)).c_str(), v);
    s->setStringForKey("name", "Kovrat");
    ASSERT_TRUE(s->flush());

    s = restart();
    EXPECT_TRUE(s->getBoolForKey("on", false));
    EXPECT_FALSE(s->getBoolForKey("off", true));
    for (int v : ints) EXPECT_EQ(s->getIntegerForKey(("int " + std::to_string(v)).c_str(), 7), v);
    EXPECT_EQ(s->getStringForKey("name", "x"), "Kovrat");
}

TEST_F(SettingsStoreTest, AwkwardKeysAndTextsRoundTrip) {
    SettingsStore* s = SettingsStore::getInstance();
    const std::vector<std::string>& texts = awkwardTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        // Keys are C strings: whatever comes before a zero byte.
        std::string key = std::to_string(i) + texts[i].c_str();
        s->setStringForKey(("value " + std::to_string(i)).c_str(), texts[i]);
        s->setIntegerForKey(key.c_str(), static_cast<int>(i));
    }
    s->setStringForKey("", "empty key");
    ASSERT_TRUE(s->flush());

    s = restart();
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string key = std::to_string(i) + texts[i].c_str();
        EXPECT_EQ(s->getStringForKey(("value " + std::to_string(i)).c_str(), "?"), texts[i]) << i;
        EXPECT_EQ(s->getIntegerForKey(key.c_str(), -1), static_cast<int>(i)) << key;
    }
    EXPECT_EQ(s->getStringForKey("", "?"), "empty key");
}

TEST_F(SettingsStoreTest, TheFileHoldsOnlyPrintableLines) {
    SettingsStore* s = SettingsStore::getInstance();
    for (size_t i = 0; i < awkwardTexts().size(); ++i) {
        s->setStringForKey(awkwardTexts()[i].c_str(), awkwardTexts()[i]);
    }
    ASSERT_TRUE(s->flush());
    std::string contents = readFile(file());
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(contents.back(), '\n');
    for (unsigned char c : contents) {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c);
    }
}

TEST_F(SettingsStoreTest, AFileWrittenByHandIsRead) {
    writeFile(file(),
              "kovrat-settings 1\n"
              "b sound 1\n"
              "b music 0\n"
              "i best%20score -5\n"
              "s name J%c3%BCrgen%0Aline%202\n"
              "s empty \n"
              "count 5\n");
    LogCapture log;
    SettingsStore* s = SettingsStore::getInstance();
    EXPECT_TRUE(s->getBoolForKey("sound", false));
    EXPECT_FALSE(s->getBoolForKey("music", true));
    EXPECT_EQ(s->getIntegerForKey("best score", 0), -5);
    EXPECT_EQ(s->getStringForKey("name"), "Jürgen\nline 2");
    EXPECT_EQ(s->getStringForKey("empty", "?"), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsStoreTest, MissingKeysAndOtherTypesGiveTheDefault) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setBoolForKey("b", true);
    s->setIntegerForKey("i", 3);
    s->setStringForKey("s", "1");
    for (int pass = 0; pass < 2; ++pass) {  // in memory, then after a restart
        SCOPED_TRACE(pass);
        EXPECT_EQ(s->getBoolForKey("none", true), true);
        EXPECT_EQ(s->getIntegerForKey("none", 9), 9);
        EXPECT_EQ(s->getStringForKey("none", "d"), "d");
        EXPECT_EQ(s->getBoolForKey("i", false), false);
        EXPECT_EQ(s->getBoolForKey("s", false), false);
        EXPECT_EQ(s->getIntegerForKey("b", 9), 9);
        EXPECT_EQ(s->getIntegerForKey("s", 9), 9);
        EXPECT_EQ(s->getStringForKey("b", "d"), "d");
        EXPECT_EQ(s->getStringForKey("i", "d"), "d");
        EXPECT_EQ(s->getBoolForKey(nullptr, true), true);
        ASSERT_TRUE(s->flush());
        s = restart();
    }
}

TEST_F(SettingsStoreTest, WritingAnotherTypeReplacesTheValue) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey("k", 5);
    s->setStringForKey("k", "five");
    ASSERT_TRUE(s->flush());
    s = restart();
    EXPECT_EQ(s->getIntegerForKey("k", -1), -1);
    EXPECT_EQ(s->getStringForKey("k"), "five");
}

TEST_F(SettingsStoreTest, WritesStayInMemoryUntilFlushed) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey("level", 3);
    ASSERT_TRUE(s->flush());
    s->setIntegerForKey("level", 4);
    EXPECT_EQ(s->getIntegerForKey("level"), 4);
    s = restart();
    EXPECT_EQ(s->getIntegerForKey("level"), 3);
}

TEST_F(SettingsStoreTest, TheStoreReadsTheWritablePathOfItsFirstUse) {
    ScratchDir other;
    writeFile(other / "settings.txt", "kovrat-settings 1\ni where 2\ncount 1\n");
    SettingsStore* s = SettingsStore::getInstance();
    EXPECT_EQ(s->getFilePath(), file());
    FileUtils::getInstance()->setWritablePath(other.path());
    EXPECT_EQ(s->getIntegerForKey("where", 1), 1);  // still the first folder
    s = restart();
    EXPECT_EQ(s->getFilePath(), other / "settings.txt");
    EXPECT_EQ(s->getIntegerForKey("where", 1), 2);
}

TEST_F(SettingsStoreTest, AFlushWithoutChangesLeavesTheFileAlone) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey("a", 1);
    ASSERT_TRUE(s->flush());
    s = restart();
    struct stat before;
    ASSERT_EQ(stat(file().c_str(), &before), 0);
    s->setIntegerForKey("a", 1);  // the same value again
    ASSERT_TRUE(s->flush());
    struct stat after;
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    s->setIntegerForKey("a", 2);
    ASSERT_TRUE(s->flush());
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(restart()->getIntegerForKey("a"), 2);
}

TEST_F(SettingsStoreTest, AFlushLeavesNoTemporaryFileAndAPrivateSettingsFile) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setBoolForKey("x", true);
    ASSERT_TRUE(s->flush());
    EXPECT_FALSE(exists(file() + ".tmp"));
    struct stat st;
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, ALeftoverTemporaryFileFromACrashIsIgnored) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setStringForKey("name", "old");
    ASSERT_TRUE(s->flush());
    // A crash in the middle of the next flush: half a file next to the good one.
    writeFile(file() + ".tmp", "kovrat-settings 1\ns name ne");
    LogCapture log;
    s = restart();
    EXPECT_EQ(s->getStringForKey("name"), "old");
    EXPECT_TRUE(log.lines().empty());

    s->setStringForKey("name", "new");
    ASSERT_TRUE(s->flush());
    EXPECT_FALSE(exists(file() + ".tmp"));
    EXPECT_EQ(restart()->getStringForKey("name"), "new");
}

TEST_F(SettingsStoreTest, ADamagedFileIsSetAsideOnceAndReplacedByTheNextFlush) {
    const std::string header = "kovrat-settings 1\n";
    struct Case {
        const char* what;
        std::string contents;
    } cases[] = {
        {"empty file", ""},
        {"another format", "sound=1\n"},
        {"newer version", "kovrat-settings 2\ncount 0\n"},
        {"header without newline", "kovrat-settings 1"},
        {"no entry count", header + "i level 3\n"},
        {"cut off in a line", header + "i level 3\ns na"},
        {"count too high", header + "i level 3\ncount 2\n"},
        {"count too low", header + "i level 3\ni best 4\ncount 1\n"},
        {"count not a number", header + "i level 3\ncount one\n"},
        {"count without newline", header + "i level 3\ncount 1"},
        {"text after the count", header + "i level 3\ncount 1\ni best 4\n"},
        {"unknown kind", header + "f level 3\ncount 1\n"},
        {"missing value", header + "i level\ncount 1\n"},
        {"extra field", header + "s level 3 4\ncount 1\n"},
        {"tab for space", header + "i\tlevel 3\ncount 1\n"},
        {"bad escape digit", header + "s level %G1\ncount 1\n"},
        {"short escape", header + "s level %4\ncount 1\n"},
        {"unescaped byte", header + "s level \xc3\xa9\ncount 1\n"},
        {"carriage return", header + "i level 3\r\ncount 1\n"},
        {"bool not 0 or 1", header + "b sound 2\ncount 1\n"},
        {"int with junk", header + "i level 12a\ncount 1\n"},
        {"int too big", header + "i level 99999999999\ncount 1\n"},
        {"empty int", header + "i level \ncount 1\n"},
        {"key twice", header + "i level 3\ni level 4\ncount 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore::destroyInstance();
        writeFile(file() + ".damaged", "an older damaged file");
        writeFile(file(), c.contents);

        LogCapture log;
        SettingsStore* s = SettingsStore::getInstance();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind(kDamagedLine, 0), 0u) << log.lines()[0];
        EXPECT_FALSE(exists(file()));
        EXPECT_EQ(readFile(file() + ".damaged"), c.contents);
        EXPECT_EQ(s->getIntegerForKey("level", -7), -7);
        EXPECT_EQ(s->getBoolForKey("sound", true), true);

        ASSERT_TRUE(s->flush());  // even with nothing set, a good file replaces the bad one
        s->setIntegerForKey("level", 8);
        ASSERT_TRUE(s->flush());
        s = restart();
        EXPECT_EQ(s->getIntegerForKey("level", -7), 8);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsSetAsideToo) {
    // A folder where the file should be: it opens, but reading it fails (even for root).
    std::filesystem::create_directories(file() + "/inside");
    LogCapture log;
    SettingsStore* s = SettingsStore::getInstance();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind(kDamagedLine, 0), 0u) << log.lines()[0];
    EXPECT_TRUE(std::filesystem::is_directory(file() + ".damaged/inside"));
    s->setBoolForKey("ok", true);
    ASSERT_TRUE(s->flush());
    EXPECT_TRUE(restart()->getBoolForKey("ok"));
}

TEST_F(SettingsStoreTest, AFileThatCannotBeSetAsideIsStillOnlyLoggedOnce) {
    std::filesystem::create_directories(file() + "/inside");
    std::filesystem::create_directories(file() + ".damaged/blocker");
    LogCapture log;
    SettingsStore* s = SettingsStore::getInstance();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("could not be set aside"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(s->getIntegerForKey("level", 4), 4);
    s->setIntegerForKey("level", 5);
    EXPECT_FALSE(s->flush());  // the folder is still in the way
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SettingsStoreTest, FlushFailuresReturnFalseWithOneLogLine) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setStringForKey("name", "old");
    ASSERT_TRUE(s->flush());

    // The temporary file's name is taken by a folder, so nothing can be written.
    std::filesystem::create_directories(file() + ".tmp/blocker");
    s->setStringForKey("name", "new");
    {
        LogCapture log;
        EXPECT_FALSE(s->flush());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(file()), std::string::npos) << log.lines()[0];
    }
    EXPECT_EQ(s->getStringForKey("name"), "new");  // memory keeps the change
    EXPECT_EQ(restart()->getStringForKey("name"), "old");
}

TEST_F(SettingsStoreTest, WithoutAWritableDirectoryTheStoreLivesInMemory) {
    writeFile(dir / "blocker", "a file, not a folder");
    FileUtils::getInstance()->setWritablePath(dir / "blocker/data");
    LogCapture log;
    SettingsStore* s = restart();
    EXPECT_EQ(s->getFilePath(), "");
    s->setIntegerForKey("level", 2);
    EXPECT_EQ(s->getIntegerForKey("level"), 2);
    log.clear();
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
