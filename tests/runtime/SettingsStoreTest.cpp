// The settings file across restarts: round trips, defaults, damaged files, crashes and failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "TestFiles.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"

using kovrat::AtomicFile;
using kovrat::FileUtils;
using kovrat::SettingsStore;
using kovrat_test::exists;
using kovrat_test::LogCapture;
using kovrat_test::readFile;
using kovrat_test::ScratchDir;
using kovrat_test::writeFile;

namespace {

// Start of the one log line that loading a damaged file gives. The table test below wants it at
// position 0 and the name of the set-aside file somewhere after it.
const char* const kDamagedLine = "SettingsStore: damaged settings file set aside: ";

// Gives each test a folder of its own. The store is one instance for the whole process, so the
// fixture destroys it before and after each test; otherwise values, the folder and its lock would
// carry over. The usual course of a test is to set values, flush, restart() and read them back
// from the file.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The old instance goes before the path changes: a store keeps the folder it had at first use,
    // so one left over would go on using the previous folder.
    void SetUp() override {
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath(dir.path());
    }
    // The hook goes first. Destroying the store can still finish a pending write, and a hook left
    // in place would then run with references to locals of a test body that has already returned.
    void TearDown() override {
        AtomicFile::setStepHook(nullptr);
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath("");
    }
    // As if the game quit and started again.
    SettingsStore* restart() {
        // Destroying finishes a flush already asked for but does not start one, so changes never
        // flushed are gone. Callers must go on with the pointer returned here, not with one they
        // got earlier.
        SettingsStore::destroyInstance();
        return SettingsStore::getInstance();
    }
    std::string file() const { return dir / "settings.txt"; }
    // A flush that is on disk when it returns.
    static bool save(SettingsStore* s) { return s->flush() && s->waitForFlush(); }
    // The names in the data folder that start with a prefix, sorted.
    std::vector<std::string> named(const std::string& prefix) const {
        // A prefix that ends in "-", as in "settings.txt.damaged-", leaves out the plain
        // "settings.txt.damaged", and several tests rely on that.
        std::vector<std::string> names;
        for (const std::string& n : dir.entries()) {
            // For a name shorter than the prefix, compare() sees only what is there and reports a
            // difference, so "settings.txt" does not match "settings.txt.tmp".
            if (n.compare(0, prefix.size(), prefix) == 0) names.push_back(n);
        }
        // A directory iterator promises no order; sorting makes results that are used by index the
        // same on each run.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Built before SetUp() and destroyed after TearDown(), so the store has closed its files
    // before the folder is removed.
    ScratchDir dir;
};

// Zero comes first, so as a C string this text is empty, while as a std::string it has all 256
// bytes. The counter is an int because an unsigned char would wrap before it reached 256.
std::string allBytes() {
    std::string s;
    for (int c = 0; c < 256; ++c) s.push_back(static_cast<char>(c));
    return s;
}

// Besides spaces, line ends, UTF-8 and a long text, the list has texts that look like the file's
// own syntax: an entry, a count line, the header and percent escapes. Stored unescaped, they could
// be read back as structure. The length 10 in the "nul" text keeps its zero byte: 3 + 1 + 6
// characters.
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

// The defaults given when reading back differ from the stored values (7 is not among the ints, and
// the bools ask with the opposite), so a lost key cannot pass for a good one. flush() alone is
// enough, since the restart waits for the write.
TEST_F(SettingsStoreTest, EveryKindRoundTripsAcrossARestart) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setBoolForKey("on", true);
    s->setBoolForKey("off", false);
    const int ints[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
    // These keys contain a space, and some a minus sign, as in "int -1", so the loop also tests
    // how keys are written.
    for (int v : ints) s->setIntegerForKey(("int " + std::to_string(v)).c_str(), v);
    s->setStringForKey("name", "Kovrat");
    ASSERT_TRUE(s->flush());

    s = restart();
    EXPECT_TRUE(s->getBoolForKey("on", false));
    EXPECT_FALSE(s->getBoolForKey("off", true));
    for (int v : ints) EXPECT_EQ(s->getIntegerForKey(("int " + std::to_string(v)).c_str(), 7), v);
    EXPECT_EQ(s->getStringForKey("name", "x"), "Kovrat");
}

// The index in front keeps the keys apart: as C strings the first text and allBytes() are both
// empty, but their keys become "0" and "13". The values are passed as std::string and must come
// back with their zero bytes.
TEST_F(SettingsStoreTest, AwkwardKeysAndTextsRoundTrip) {
    SettingsStore* s = SettingsStore::getInstance();
    const std::vector<std::string>& texts = awkwardTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        // Keys are C strings: whatever comes before a zero byte.
        std::string key = std::to_string(i) + texts[i].c_str();
        s->setStringForKey(("value " + std::to_string(i)).c_str(), texts[i]);
        s->setIntegerForKey(key.c_str(), static_cast<int>(i));
    }
    // The empty key is a key like others. It meets none of those above, which start with a digit
    // or with "value ".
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

// This test reads the file itself instead of restarting, so it needs save(): after a bare flush()
// the writer may not have finished.
TEST_F(SettingsStoreTest, TheFileHoldsOnlyPrintableLines) {
    SettingsStore* s = SettingsStore::getInstance();
    for (size_t i = 0; i < awkwardTexts().size(); ++i) {
        s->setStringForKey(awkwardTexts()[i].c_str(), awkwardTexts()[i]);
    }
    ASSERT_TRUE(save(s));
    std::string contents = readFile(file());
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(contents.back(), '\n');
    // With unsigned char the message shows a byte above 0x7f as 128 to 255 rather than as a
    // negative number.
    for (unsigned char c : contents) {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c);
    }
}

TEST_F(SettingsStoreTest, AFileWrittenByHandIsRead) {
    // The format in full: a header with the version, one "kind key value" line for each entry,
    // then the number of entries. Escapes are a percent sign and two hex digits in either case, so
    // %c3%BC is the two UTF-8 bytes of "ü". "s empty " ends in a space and so has an empty value;
    // without that space the value would be missing and the line damaged.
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

// A number too large for int is not damage: it is clamped and nothing is logged. 2147483648 is one
// above INT_MAX and reads as INT_MAX; the 23-digit cases would overflow 64 bits too. Leading zeros
// stay decimal. The default 5 is none of the expected values, so an entry that was not read would
// show.
TEST_F(SettingsStoreTest, StoredIntegersBeyondTheRangeOfIntReadSaturated) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"-0", 0},
        {"007", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The old instance has to go before the file is written, because the file is read when a
        // new instance is made.
        SettingsStore::destroyInstance();
        writeFile(file(), std::string("kovrat-settings 1\ni v ") + c.text + "\ncount 1\n");
        LogCapture log;
        EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("v", 5), c.value);
        EXPECT_TRUE(log.lines().empty());
    }
}

// A value is given out only as the type it was stored with; nothing is converted. The string "1"
// is neither a bool nor an int, and the bool true is not the int 1. The second pass shows that the
// file keeps the type as well.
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
        // The defaults are picked so that a conversion would show: 3 or "1" turned into a bool
        // would be true, not the false expected here.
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

// A key has one value, whatever its type. The check comes after a restart because an integer entry
// left behind in the file would show there: on loading, the first of two entries with the same key
// stays.
TEST_F(SettingsStoreTest, WritingAnotherTypeReplacesTheValue) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey("k", 5);
    s->setStringForKey("k", "five");
    ASSERT_TRUE(s->flush());
    s = restart();
    EXPECT_EQ(s->getIntegerForKey("k", -1), -1);
    EXPECT_EQ(s->getStringForKey("k"), "five");
}

// Destroying the store does not flush by itself, so the 4 that was only in memory is lost and the
// flushed 3 comes back.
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
    // The first folder has no settings file, so the default 1 comes back; a 2 would mean that the
    // other folder had been read.
    EXPECT_EQ(s->getIntegerForKey("where", 1), 1);  // still the first folder
    s = restart();
    EXPECT_EQ(s->getFilePath(), other / "settings.txt");
    EXPECT_EQ(s->getIntegerForKey("where", 1), 2);
}

// The inode number tells whether the file was written: a save renames a new file into place, and
// the new file gets a number of its own. The restart makes the store compare against values loaded
// from disk, not only against what it wrote in the same run.
TEST_F(SettingsStoreTest, AFlushWithoutChangesLeavesTheFileAlone) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey("a", 1);
    ASSERT_TRUE(save(s));
    s = restart();
    struct stat before;
    ASSERT_EQ(stat(file().c_str(), &before), 0);
    s->setIntegerForKey("a", 1);  // the same value again
    ASSERT_TRUE(save(s));
    struct stat after;
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    s->setIntegerForKey("a", 2);
    ASSERT_TRUE(save(s));
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    // The old file still exists while its replacement is written beside it, so the two cannot
    // share an inode number.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(restart()->getIntegerForKey("a"), 2);
}

TEST_F(SettingsStoreTest, EachSaveWritesAPrivateTemporaryFileOfItsOwnAndLeavesNone) {
    // What the folder holds while a save is about to sync, seen from the writer's thread.
    std::vector<std::string> temporaries;
    std::vector<bool> privateRegular;
    // The hook is called with the name of a step before that step runs; 0 lets it go ahead, an
    // errno value makes it fail. It fills the vectors on the writer's thread, and the test reads
    // them only after save() has waited for the writer.
    AtomicFile::setStepHook([&](const char* step, const std::string&, const std::string&) {
        if (std::string(step) != "sync") return 0;
        for (const std::string& name : named("settings.txt.tmp")) {
            struct stat st;
            temporaries.push_back(name);
            // lstat() looks at the name itself, so a symbolic link would not pass for a regular
            // file.
            privateRegular.push_back(lstat((dir / name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                                     (st.st_mode & 0777) == 0600);
        }
        return 0;
    });
    SettingsStore* s = SettingsStore::getInstance();
    s->setBoolForKey("x", true);
    ASSERT_TRUE(save(s));
    s->setBoolForKey("x", false);
    ASSERT_TRUE(save(s));
    AtomicFile::setStepHook(nullptr);

    // One temporary file at each of the two syncs. A leftover of the first save would be seen
    // again during the second and make three.
    ASSERT_EQ(temporaries.size(), 2u);
    EXPECT_NE(temporaries[0], temporaries[1]);
    EXPECT_EQ(privateRegular, std::vector<bool>({true, true}));
    EXPECT_TRUE(named("settings.txt.tmp").empty());
    struct stat st;
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, LeftoversOfACrashAreRemovedAndAPlantedLinkIsNotFollowed) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setStringForKey("name", "old");
    ASSERT_TRUE(save(s));
    SettingsStore::destroyInstance();
    // Crashes in the middle of saves, by this version and an older one, and a link planted
    // where a temporary file would be.
    writeFile(file() + ".tmp", "kovrat-settings 1\ns name ne");
    // Both leftovers stop in the middle of the value, as a write cut short would. Neither may be
    // taken for the settings: the name must still read "old", not "ne".
    writeFile(file() + ".tmp-Ab12Cd", "kovrat-settings 1\ns name ne");
    writeFile(dir / "victim", "precious");
    ASSERT_EQ(symlink((dir / "victim").c_str(), (file() + ".tmp-zzzzzz").c_str()), 0);

    LogCapture log;
    s = SettingsStore::getInstance();
    EXPECT_EQ(s->getStringForKey("name"), "old");
    EXPECT_TRUE(log.lines().empty());
    // No save has been asked for since the restart, so it is opening the store that cleans up. For
    // the link this removes the link and not its target, which is checked after the next save.
    EXPECT_TRUE(named("settings.txt.tmp").empty());

    s->setStringForKey("name", "new");
    ASSERT_TRUE(save(s));
    EXPECT_EQ(readFile(dir / "victim"), "precious");
    EXPECT_EQ(restart()->getStringForKey("name"), "new");
}

// Each case loads one damaged file and checks four things: one log line, an exact copy set aside,
// the entries that could still be read, and a second load that finds nothing wrong. Entries are
// judged line by line, so a bad header or count does not cost the good ones. A file with a newer
// version number is the exception: nothing is taken from it, although its entry looks whole.
TEST_F(SettingsStoreTest, ADamagedFileKeepsWhatReadsWholeAndIsSetAside) {
    const std::string header = "kovrat-settings 1\n";
    // The cuts are taken from this text. One byte less drops only the last newline: both entries
    // are kept, yet the file counts as damaged. Four bytes less leave "coun", and find("level") +
    // 3 leaves "i lev", which loses level but keeps best.
    const std::string good = header + "i best 4\ni level 3\ncount 2\n";
    // Passed as the default when reading, so a result of -7 means that the key is not in the
    // store.
    const int lost = -7;
    struct Case {
        const char* what;
        std::string contents;
        int best, level;
    } cases[] = {
        {"empty file", "", lost, lost},
        {"another format", "sound=1\nlevel=3\n", lost, lost},
        {"newer version", "kovrat-settings 2\ni level 3\ncount 1\n", lost, lost},
        {"header without newline", "kovrat-settings 1", lost, lost},
        {"cut by one byte", good.substr(0, good.size() - 1), 4, 3},
        {"cut in the count", good.substr(0, good.size() - 4), 4, 3},
        {"cut in the last entry", good.substr(0, good.find("level") + 3), 4, lost},
        {"cut in the header", good.substr(0, 8), lost, lost},
        {"damaged header", "kovrat-setXings 1\ni best 4\ni level 3\ncount 2\n", 4, 3},
        {"no entry count", header + "i best 4\ni level 3\n", 4, 3},
        {"count too high", header + "i level 3\ncount 2\n", lost, 3},
        {"count too low", header + "i best 4\ni level 3\ncount 1\n", 4, 3},
        {"count not a number", header + "i level 3\ncount one\n", lost, 3},
        {"text after the count", header + "i level 3\ncount 1\ni best 4\n", 4, 3},
        {"unknown kind", header + "f level 3\ni best 4\ncount 2\n", 4, lost},
        {"missing value", header + "i best 4\ni level\ncount 2\n", 4, lost},
        {"extra field", header + "s level 3 4\ni best 4\ncount 2\n", 4, lost},
        {"tab for space", header + "i\tlevel 3\ni best 4\ncount 2\n", 4, lost},
        {"bad escape digit", header + "s level %G1\ni best 4\ncount 2\n", 4, lost},
        {"short escape", header + "i best 4\ns level %4\ncount 2\n", 4, lost},
        {"unescaped byte", header + "s level \xc3\xa9\ni best 4\ncount 2\n", 4, lost},
        {"carriage return", header + "i level 3\r\ni best 4\ncount 2\n", 4, lost},
        {"bool not 0 or 1", header + "b best 2\ni level 3\ncount 2\n", lost, 3},
        {"int with junk", header + "i level 12a\ni best 4\ncount 2\n", 4, lost},
        {"empty int", header + "i level \ni best 4\ncount 2\n", 4, lost},
        {"key twice: the first stays", header + "i level 3\ni level 4\ncount 2\n", lost, 3},
        {"a line of garbage", header + "i best 4\n\x01\x02garbage\ni level 3\ncount 3\n", 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore::destroyInstance();
        // Clears the copies of the case before, so that exactly one is expected below. The plain
        // ".damaged" file does not match the prefix; it is written anew and has to survive the
        // load unchanged.
        for (const std::string& n : named("settings.txt.damaged-")) std::remove((dir / n).c_str());
        writeFile(file() + ".damaged", "set aside by an older version");
        writeFile(file(), c.contents);

        LogCapture log;
        SettingsStore* s = SettingsStore::getInstance();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind(kDamagedLine, 0), 0u) << log.lines()[0];
        const std::vector<std::string> aside = named("settings.txt.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(log.lines()[0].find(aside[0]), std::string::npos) << log.lines()[0];
        EXPECT_EQ(readFile(dir / aside[0]), c.contents);
        EXPECT_EQ(readFile(file() + ".damaged"), "set aside by an older version");
        EXPECT_EQ(s->getIntegerForKey("best", lost), c.best);
        EXPECT_EQ(s->getIntegerForKey("level", lost), c.level);

        // What was kept is on disk at once, as a whole file.
        ASSERT_TRUE(s->waitForFlush());
        s = restart();
        EXPECT_EQ(s->getIntegerForKey("best", lost), c.best);
        EXPECT_EQ(s->getIntegerForKey("level", lost), c.level);
        // The capture is still running from the first load, so a count of 1 means that the restart
        // logged nothing: the file now on disk is whole.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, TheLogSaysWhichLinesAndKeysWereLost) {
    writeFile(file(), "kovrat-settings 1\ni KEY_HIGHSCORE 12x\ni level 3\n#junk\ncount 3\n");
    LogCapture log;
    SettingsStore::getInstance();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("lost lines 2, 4 (key KEY_HIGHSCORE); kept 1 entry"),
              std::string::npos)
        << log.lines()[0];
}

// Seven rounds set aside "damage 0" to "damage 6", and the two oldest have to go. Comparing
// contents rather than names shows which ones were dropped without relying on how the copies are
// named.
TEST_F(SettingsStoreTest, OnlyTheNewestFiveDamagedFilesAreKept) {
    for (int i = 0; i < 7; ++i) {
        SettingsStore::destroyInstance();
        writeFile(file(), "damage " + std::to_string(i));
        ASSERT_TRUE(SettingsStore::getInstance()->waitForFlush());
    }
    std::set<std::string> kept;
    for (const std::string& n : named("settings.txt.damaged-")) kept.insert(readFile(dir / n));
    EXPECT_EQ(kept,
              std::set<std::string>({"damage 2", "damage 3", "damage 4", "damage 5", "damage 6"}));
}

// Unlike a damaged file, one that cannot be read may hold good settings, so the store neither
// moves nor replaces it. It reports the problem once, keeps new values in memory and refuses each
// flush.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsLeftAloneAndNothingIsSaved) {
    struct Case {
        const char* what;
        // Puts the obstacle at the path of the settings file. The FIFO has no writer, so a plain
        // blocking open for reading would hang the test here. The file without read permission is
        // otherwise whole, which leaves its mode as the only obstacle.
        std::function<void(const std::string&)> make;
        bool rootReadsIt;
    } cases[] = {
        {"a folder", [](const std::string& f) { std::filesystem::create_directories(f + "/in"); },
         false},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, false},
        {"no permission to read",
         [](const std::string& f) {
             writeFile(f, "kovrat-settings 1\ni level 3\ncount 1\n");
             ASSERT_EQ(chmod(f.c_str(), 0), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore::destroyInstance();
        // Removes whichever kind of obstacle the case before left. This works for the file with
        // mode 0 too, since deleting needs permission on the folder and not on the file.
        std::filesystem::remove_all(file());
        c.make(file());
        if (c.rootReadsIt && geteuid() == 0) {
            std::printf("[ SKIPPED  ] %s: root reads files whatever their mode\n", c.what);
            continue;
        }
        struct stat before;
        ASSERT_EQ(lstat(file().c_str(), &before), 0);

        LogCapture log;
        SettingsStore* s = SettingsStore::getInstance();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("nothing will be saved"), std::string::npos)
            << log.lines()[0];
        EXPECT_EQ(s->getSaveState().problem, SettingsStore::Problem::Unreadable);
        EXPECT_NE(s->getSaveState().reason.find("settings.txt cannot be read"), std::string::npos);
        s->setIntegerForKey("level", 5);
        EXPECT_FALSE(s->flush());
        EXPECT_FALSE(s->waitForFlush());
        SettingsStore::destroyInstance();

        struct stat after;
        ASSERT_EQ(lstat(file().c_str(), &after), 0);
        // The same inode and mode show that the path still holds the very same object, not a new
        // one put in its place.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_TRUE(named("settings.txt.damaged").empty());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    chmod(file().c_str(), 0600);
}

TEST_F(SettingsStoreTest, WhileAnotherCopyHoldsTheFolderThisOneReadsButNeverWrites) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey("level", 3);
    ASSERT_TRUE(save(s));
    // Gives up this store's own lock; while it was held, the flock() below would fail.
    SettingsStore::destroyInstance();

    // The other copy: its lock, and a save of its own on the way.
    const int other = open((dir / "settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    // An flock() lock belongs to the open file description, so a second open() in the same process
    // conflicts with the store just as another process would.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    // Only the copy that holds the lock may clean up temporary files. Removing this one as a
    // leftover would break the other copy's save, so it must still be there at the end.
    writeFile(file() + ".tmp-OtHeR1", "the other copy's save in flight");
    const std::string before = readFile(file());

    LogCapture log;
    s = SettingsStore::getInstance();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "SettingsStore: another copy of the game is using " + dir.path() +
                                  "/; this one will not save");
    EXPECT_EQ(s->getSaveState().problem, SettingsStore::Problem::OtherCopy);
    EXPECT_EQ(s->getSaveState().reason, "another copy of the game is running");
    EXPECT_EQ(s->getIntegerForKey("level"), 3);
    s->setIntegerForKey("level", 4);
    EXPECT_FALSE(s->flush());
    // The second refusal is there for the log: the count below stays at the one line written when
    // the store was opened.
    EXPECT_FALSE(s->flush());
    SettingsStore::destroyInstance();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(readFile(file()), before);
    EXPECT_TRUE(exists(file() + ".tmp-OtHeR1"));

    // Once the other copy has gone, the folder is this one's again.
    close(other);
    // Closing the descriptor released the lock. The store tries for it when an instance is made,
    // so it takes a new instance to be able to write again.
    s = SettingsStore::getInstance();
    EXPECT_EQ(s->getSaveState().problem, SettingsStore::Problem::None);
    s->setIntegerForKey("level", 5);
    ASSERT_TRUE(save(s));
    EXPECT_EQ(restart()->getIntegerForKey("level"), 5);
}

// A browser's newer tab takes the folder over: what the old one asked for is on disk first, then
// it writes nothing more, and the lock is free for the new one.
TEST_F(SettingsStoreTest, AFolderHandedOverKeepsTheLastSaveAndIsWrittenNoMore) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey("level", 3);
    // Not waited for on purpose: handOverFolder() has to finish this write itself, and the file is
    // read right after it with no other wait.
    ASSERT_TRUE(s->flush());
    LogCapture log;
    s->handOverFolder("the game is open in another tab");
    EXPECT_NE(readFile(file()).find("\ni level 3\n"), std::string::npos);
    EXPECT_FALSE(s->holdsFolder());
    EXPECT_EQ(s->getSaveState().problem, SettingsStore::Problem::OtherCopy);
    EXPECT_EQ(s->getSaveState().reason, "the game is open in another tab");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "SettingsStore: the folder is handed over to another copy; this one will not save");

    s->setIntegerForKey("level", 4);
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(s->getIntegerForKey("level"), 4);  // it plays on in memory

    // The newer copy gets the lock, reads the last save and saves its own.
    const int other = open((dir / "settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    // The lock is free although the old store still exists, so handing over releases it without
    // waiting for the store to be destroyed. It is closed again so that the restart below can take
    // it.
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
    SettingsStore::destroyInstance();
    EXPECT_EQ(log.lines().size(), 1u);
    // The 4 set after the handover was never written, not even when the store was destroyed.
    EXPECT_EQ(restart()->getIntegerForKey("level"), 3);
}

// Without the lock this copy cannot know that it is alone: a folder, a link or another user's
// file in the lock's place means read-only, as for a second copy, and says why.
TEST_F(SettingsStoreTest, ALockThatCannotBeTakenMeansThisCopyNeverWrites) {
    const std::string lock = dir / SettingsStore::kLockFileName;
    struct Case {
        const char* what;
        const char* reason;
        std::function<void()> make;
    } cases[] = {
        {"a folder", "Is a directory", [&] { std::filesystem::create_directory(lock); }},
        {"a symbolic link", "it is a symbolic link",
         [&] { ASSERT_EQ(symlink((dir / "elsewhere").c_str(), lock.c_str()), 0); }},
        {"another user's file", "Permission denied",
         [&] {
             writeFile(lock, "");
             chmod(lock.c_str(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Root can open a file whatever its mode, so for root this case would have no obstacle.
        if (geteuid() == 0 && std::string(c.reason) == "Permission denied") continue;
        SettingsStore::destroyInstance();
        std::filesystem::remove_all(lock);
        SettingsStore* s = SettingsStore::getInstance();
        s->setIntegerForKey("level", 3);
        // Saved while the lock still works, so that there is a value to read later. This leaves a
        // lock file behind, which has to be removed before make() can put the obstacle in its
        // place.
        ASSERT_TRUE(save(s));
        SettingsStore::destroyInstance();
        std::filesystem::remove_all(lock);
        c.make();
        // What another copy may have on the way.
        writeFile(file() + ".tmp-OtHeR1", "another copy's save in flight");
        const std::string before = readFile(file());

        LogCapture log;
        s = SettingsStore::getInstance();
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"SettingsStore: cannot open the lock file " + lock +
                                           " (" + c.reason + "); this copy will not save"});
        EXPECT_FALSE(s->holdsFolder());
        EXPECT_EQ(s->getSaveState().problem, SettingsStore::Problem::NoLock);
        EXPECT_EQ(s->getSaveState().reason,
                  std::string("settings.lock cannot be used: ") + c.reason);
        EXPECT_EQ(s->getIntegerForKey("level"), 3);
        s->setIntegerForKey("level", 4);
        EXPECT_FALSE(s->flush());
        SettingsStore::destroyInstance();
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(readFile(file()), before);
        EXPECT_TRUE(exists(file() + ".tmp-OtHeR1"));
        // The link points to a name that does not exist. Opening it for creation while following
        // links would have made that file.
        EXPECT_FALSE(exists(dir / "elsewhere"));
        std::filesystem::remove(file() + ".tmp-OtHeR1");
    }
    SettingsStore::destroyInstance();
    std::filesystem::remove_all(lock);
}

// Each case fails one step of a save and checks that the old file stays as it was, the new value
// stays in memory and the state says why. It then lets the step work, saves again, and puts "old"
// back so that the next case starts from the same file contents.
TEST_F(SettingsStoreTest, AFailedSaveIsToldUntilASaveSucceedsAndIsRetried) {
    SettingsStore* s = SettingsStore::getInstance();
    s->setStringForKey("name", "old");
    ASSERT_TRUE(save(s));
    const std::string old = readFile(file());
    const struct {
        const char* step;
        int error;
        std::string reason;
    } cases[] = {
        {"create", EROFS, "the disk is read-only"},
        {"write", ENOSPC, "the disk is full"},
        {"write", EDQUOT, "the disk is full"},
        {"sync", EIO, std::strerror(EIO)},
        {"rename", EACCES, "the data folder cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::strerror(c.error));
        // Set by the test and read by the hook on the writer's thread, hence atomic.
        std::atomic<bool> failing{true};
        AtomicFile::setStepHook([&](const char* step, const std::string&, const std::string&) {
            return failing && std::string(step) == c.step ? c.error : 0;
        });
        s->setStringForKey("name", std::string("new ") + c.step);
        LogCapture log;
        EXPECT_TRUE(s->flush());  // handed over; the writer finds out
        EXPECT_FALSE(s->waitForFlush());
        ASSERT_EQ(log.lines().size(), 1u);
        // The log names the step and the system's error text, while the state carries a reason in
        // plain words: ENOSPC and EDQUOT log differently, but both read "the disk is full".
        EXPECT_EQ(log.lines()[0], "SettingsStore: cannot save settings to " + file() + " (" +
                                      c.step + " failed: " + std::strerror(c.error) + ")");
        SettingsStore::SaveState state = s->getSaveState();
        EXPECT_EQ(state.problem, SettingsStore::Problem::WriteFailed);
        EXPECT_EQ(state.error, c.error);
        EXPECT_EQ(state.reason, c.reason);
        EXPECT_EQ(readFile(file()), old);
        EXPECT_TRUE(named("settings.txt.tmp").empty());
        EXPECT_EQ(s->getStringForKey("name"), std::string("new ") + c.step);  // memory keeps it

        // The next flush tries again, also with nothing new to write.
        failing = false;
        // No value is set between the failure and this call, so the store must remember that its
        // contents are not on disk yet; treating them as unchanged would skip the write.
        ASSERT_TRUE(save(s));
        EXPECT_EQ(s->getSaveState().problem, SettingsStore::Problem::None);
        EXPECT_EQ(restart()->getStringForKey("name"), std::string("new ") + c.step);
        s = SettingsStore::getInstance();
        s->setStringForKey("name", "old");
        ASSERT_TRUE(save(s));
        // The hook refers to failing and c, which end with this round of the loop, so it must not
        // outlive them.
        AtomicFile::setStepHook(nullptr);
    }
}

TEST_F(SettingsStoreTest, AReadOnlyFolderIsToldAsAFailedSave) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into folders whatever their mode";
    SettingsStore* s = SettingsStore::getInstance();
    // The store is opened first because it creates its lock file in this folder; with the mode
    // already changed it would report a missing lock instead of a failed save.
    ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    s->setIntegerForKey("level", 1);
    LogCapture log;
    EXPECT_TRUE(s->flush());
    EXPECT_FALSE(s->waitForFlush());
    // Restored before the checks, so that the folder can be emptied when the test ends.
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(s->getSaveState().problem, SettingsStore::Problem::WriteFailed);
    EXPECT_EQ(s->getSaveState().reason, "the data folder cannot be written");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SettingsStoreTest, AFlushReturnsBeforeTheDiskIsDoneAndTheNewestContentsWin) {
#ifdef KOVRAT_NO_THREADS
    // There the sync would run inside flush() on this same thread and wait at the gate for a
    // release that comes only later.
    GTEST_SKIP() << "without a writer thread a flush is on disk when it returns";
#endif
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> syncs{0};
    AtomicFile::setStepHook([&](const char* step, const std::string&, const std::string&) {
        // Only the first sync is held. The step name is tested first, so other steps do not add to
        // the count.
        if (std::string(step) == "sync" && ++syncs == 1) gate.wait();
        return 0;
    });
    SettingsStore* s = SettingsStore::getInstance();
    s->setIntegerForKey("level", 1);
    EXPECT_TRUE(s->flush());  // back although the writer is held at its sync
    while (syncs == 0) std::this_thread::yield();
    // The writer is already inside its first save here, so these four flushes have to queue behind
    // it and cannot be merged into it.
    for (int level = 2; level <= 5; ++level) {
        s->setIntegerForKey("level", level);
        EXPECT_TRUE(s->flush());
    }
    // The file gets its name by the rename, which comes after the sync that is being held.
    EXPECT_FALSE(exists(file()));
    release.set_value();
    EXPECT_TRUE(s->waitForFlush());
    AtomicFile::setStepHook(nullptr);
    // The first write, then only the newest of those that waited.
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(restart()->getIntegerForKey("level"), 5);
}

TEST_F(SettingsStoreTest, TheLastFlushAskedForIsOnDiskAtExit) {
    SettingsStore* s = SettingsStore::getInstance();
    // Nothing waits in this loop, so many of these flushes may still be pending at the restart,
    // which has to finish the newest one. The 50 read back is the last value flushed, not the last
    // one set.
    for (int level = 1; level <= 50; ++level) {
        s->setIntegerForKey("level", level);
        s->flush();
    }
    s->setIntegerForKey("level", 51);  // never flushed
    EXPECT_EQ(restart()->getIntegerForKey("level"), 50);
}

TEST_F(SettingsStoreTest, ABatchIsOneWriteWhenItEnds) {
    std::atomic<int> renames{0};
    AtomicFile::setStepHook([&](const char* step, const std::string&, const std::string&) {
        // The comparison adds 1 for a rename and 0 otherwise. A save renames once, so the sum is
        // the number of files written.
        renames += std::string(step) == "rename";
        return 0;
    });
    SettingsStore* s = SettingsStore::getInstance();
    {
        SettingsStore::Batch batch;
        s->setIntegerForKey("a", 1);
        // Inside a batch a flush is only noted; it reports success although nothing is on its way
        // to the disk.
        EXPECT_TRUE(s->flush());
        {
            // Batches nest: the end of this one writes nothing, and the flush asked for inside it
            // is left to the outermost batch.
            SettingsStore::Batch inner;
            s->setIntegerForKey("b", 2);
            s->flush();
        }
        s->setIntegerForKey("c", 3);
        s->flush();
        // Nothing has been handed to the writer yet, so this returns true without a file, as the
        // next two checks show.
        EXPECT_TRUE(s->waitForFlush());
        EXPECT_EQ(renames, 0);
        EXPECT_FALSE(exists(file()));
    }
    EXPECT_TRUE(s->waitForFlush());
    // Three flushes and two batches come to one write, started when the outer batch ended.
    EXPECT_EQ(renames, 1);
    {
        SettingsStore::Batch batch;  // no flush asked for: nothing written
        s->setIntegerForKey("d", 4);
    }
    EXPECT_TRUE(s->waitForFlush());
    EXPECT_EQ(renames, 1);
    AtomicFile::setStepHook(nullptr);
    s = restart();
    // The sum 1 + 2 + 3 shows that the single write held all three values. d was set in a batch
    // without a flush, so the restart lost it.
    EXPECT_EQ(s->getIntegerForKey("a") + s->getIntegerForKey("b") + s->getIntegerForKey("c"), 6);
    EXPECT_EQ(s->getIntegerForKey("d", -1), -1);
}

TEST_F(SettingsStoreTest, WithoutAWritableDirectoryTheStoreLivesInMemory) {
    writeFile(dir / "blocker", "a file, not a folder");
    // No folder can be made below a regular file, and that holds for root too, which a folder with
    // a restrictive mode would not.
    FileUtils::getInstance()->setWritablePath(dir / "blocker/data");
    LogCapture log;
    SettingsStore* s = restart();
    EXPECT_EQ(s->getFilePath(), "");
    EXPECT_EQ(s->getSaveState().problem, SettingsStore::Problem::NoDirectory);
    s->setIntegerForKey("level", 2);
    EXPECT_EQ(s->getIntegerForKey("level"), 2);
    // Drops whatever opening the store logged, so that the two flushes are seen alone: both fail,
    // but only one line is written.
    log.clear();
    EXPECT_FALSE(s->flush());
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(log.lines(), std::vector<std::string>(
                               {"SettingsStore: no writable directory; settings not saved"}));
}

}  // namespace
