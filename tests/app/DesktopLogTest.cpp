// The desktop log: the whole log in a file of the data directory, the terminal kept for warnings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/DesktopLog.h"
#include "runtime/TestFiles.h"

using kovrat::DesktopLog;
using kovrat_test::exists;
using kovrat_test::readFile;
using kovrat_test::ScratchDir;
using kovrat_test::writeFile;

namespace {
// A terminal that can be read back.
class Terminal {
public:
    // std::tmpfile gives an unnamed file, open for writing and reading, that goes away when it is
    // closed.
    Terminal() : file_(std::tmpfile()) {}
    // A log under test holds only the FILE pointer, so a Terminal has to outlive it: the tests
    // declare the terminal before the log.
    ~Terminal() { std::fclose(file_); }
    std::FILE* get() { return file_; }
    // Reads from the start and ends at the end of the file, so lines logged afterwards are still
    // appended and a second call returns everything again. The flush comes first because the lines
    // may still sit in the stream's buffer.
    std::string text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string all;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) all.append(buf, n);
        return all;
    }

private:
    std::FILE* file_;
};

void writeOneOfEach() {
    klog("W=%f H=%f", 720.0, 1280.0);
    klogWarning("Audio: no sound device: %s", "none here");
    klogError("SDL: cannot open a window: %s", "gone");
}
}  // namespace

TEST(DesktopLog, KeepsEveryLineInTheFileAndOnlyWarningsOnTheTerminal) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "default");
        ScratchDir dir;
        Terminal terminal;
        {
            // The inner scope ends the log before its file is read back, and lets the test log one
            // more line after that.
            DesktopLog log(verbose, terminal.get());
            // No file is open yet. The line is expected in the file all the same, so the log has
            // to hold early lines until open() gives them a place.
            klog("before the file was opened");
            ASSERT_TRUE(log.open(dir.path() + "/"));
            EXPECT_EQ(log.path(), dir / "kovrat.log");
            writeOneOfEach();
        }
        klog("after the log was closed");  // back on the previous sink, not in the file

        std::string file = readFile(dir / "kovrat.log");
        // The space before the level and the newline after the text pin both ends of the message,
        // while whatever precedes the level on the line is left open.
        EXPECT_NE(file.find(" info before the file was opened\n"), std::string::npos) << file;
        EXPECT_NE(file.find(" info W=720.000000 H=1280.000000\n"), std::string::npos) << file;
        EXPECT_NE(file.find(" warning Audio: no sound device: none here\n"), std::string::npos);
        EXPECT_NE(file.find(" error SDL: cannot open a window: gone\n"), std::string::npos);
        EXPECT_EQ(file.find("after the log was closed"), std::string::npos);

        std::string shown = terminal.text();
        // On the terminal a line names the program and puts colons around the level, unlike the
        // file's " warning " form.
        EXPECT_NE(shown.find("kovrat: warning: Audio: no sound device: none here\n"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("kovrat: error: SDL: cannot open a window: gone\n"),
                  std::string::npos);
        // Comparing "was found" with the flag covers both runs: the info line must be on the
        // terminal when verbose and must be missing otherwise.
        EXPECT_EQ(shown.find("W=720.000000") != std::string::npos, verbose) << shown;
        EXPECT_EQ(shown.find("before the file was opened") != std::string::npos, verbose);
    }
}

TEST(DesktopLog, KeepsTheLastRunsAndDropsOlderOnes) {
    ScratchDir dir;
    Terminal terminal;
    // Two runs more than are kept as older ones, so that something has to be dropped. Were
    // kKeptRuns 3, there would be 5 runs: run 5 in kovrat.log, runs 4, 3 and 2 in .1, .2 and .3,
    // and run 1 gone.
    for (int run = 1; run <= DesktopLog::kKeptRuns + 2; ++run) {
        DesktopLog log(false, terminal.get());
        ASSERT_TRUE(log.open(dir.path() + "/"));
        klog("run %d", run);
    }
    const int last = DesktopLog::kKeptRuns + 2;
    EXPECT_NE(readFile(dir / "kovrat.log").find("run " + std::to_string(last)), std::string::npos);
    for (int back = 1; back <= DesktopLog::kKeptRuns; ++back) {
        std::string older = readFile(dir / ("kovrat.log." + std::to_string(back)));
        // A higher suffix is an older run. The newline in the searched text keeps "run 1" from
        // matching "run 10".
        EXPECT_NE(older.find("run " + std::to_string(last - back) + "\n"), std::string::npos)
            << back << ": " << older;
    }
    EXPECT_FALSE(exists(dir / ("kovrat.log." + std::to_string(DesktopLog::kKeptRuns + 1))));
    // Info lines stay off the terminal, and moving the older logs along must not warn either.
    EXPECT_EQ(terminal.text(), "");
}

TEST(DesktopLog, StopsTheFileAtItsBoundButNotTheTerminal) {
    ScratchDir dir;
    Terminal terminal;
    {
        // The third argument bounds the file, here to 400 bytes. The hundred lines below come to
        // about 2,200 bytes even without what the log puts before each, so the bound is passed
        // long before the loop ends.
        DesktopLog log(false, terminal.get(), 400);
        ASSERT_TRUE(log.open(dir.path() + "/"));
        for (int i = 0; i < 100; ++i) klog("touch onTouchBegan %d", i);
        klogWarning("a warning after the bound");
    }
    std::string file = readFile(dir / "kovrat.log");
    // The notice that the file is full is itself written to the file, so 100 bytes beyond the
    // bound are allowed for.
    EXPECT_LE(file.size(), 400u + 100u);
    EXPECT_NE(file.find("the log file is full; later lines are left out"), std::string::npos);
    EXPECT_EQ(file.find("touch onTouchBegan 99"), std::string::npos);
    // A warning gets no exception from the bound: it is missing from the file and reaches the
    // terminal only.
    EXPECT_EQ(file.find("a warning after the bound"), std::string::npos);
    EXPECT_NE(terminal.text().find("a warning after the bound"), std::string::npos);
}

TEST(DesktopLog, WithoutAFileEverythingWorthSayingStillReachesTheTerminal) {
    ScratchDir dir;
    writeFile(dir / "not-a-folder", "x");
    // Two ways to have no file: no folder name at all, and a path that leads through a plain file,
    // under which nothing can be created.
    for (std::string folder : {std::string(), dir / "not-a-folder/"}) {
        SCOPED_TRACE(folder);
        Terminal terminal;
        DesktopLog log(false, terminal.get());
        EXPECT_FALSE(log.open(folder));
        EXPECT_EQ(log.path(), "");
        klog("an info line");
        klogWarning("a warning");
        std::string shown = terminal.text();
        EXPECT_NE(shown.find("kovrat: warning: "), std::string::npos) << shown;  // why: no file
        EXPECT_NE(shown.find("kovrat: warning: a warning\n"), std::string::npos) << shown;
        // Info lines are not moved to the terminal to make up for the missing file.
        EXPECT_EQ(shown.find("an info line"), std::string::npos);
    }
}

// Debugging leftovers of the phone build (a line per touch, per drawn cell) are written only when
// the player asks for everything.
TEST(DesktopLog, DebugLinesAreWrittenOnlyWithVerbose) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "default");
        ScratchDir dir;
        Terminal terminal;
        {
            DesktopLog log(verbose, terminal.get());
            ASSERT_TRUE(log.open(dir.path() + "/"));
            klogDebug("touch onTouchBegan");
            klog("an info line");
        }
        const std::string file = readFile(dir / "kovrat.log");
        EXPECT_EQ(file.find(" debug touch onTouchBegan\n") != std::string::npos, verbose) << file;
        EXPECT_NE(file.find(" info an info line\n"), std::string::npos) << file;
        // Compared whole, so order counts and nothing else may appear, not even a line about
        // opening the file. Debug and info lines stand here bare, without the "kovrat: " prefix
        // that warnings carry.
        EXPECT_EQ(terminal.text(), verbose ? "touch onTouchBegan\nan info line\n" : "");
    }
}

// A copy that does not hold the folder leaves the running copy's log and its older runs alone.
TEST(DesktopLog, ACopyThatDoesNotHoldTheFolderKeepsNoFileThere) {
    ScratchDir dir;
    writeFile(dir / "kovrat.log", "the running copy's log\n");
    Terminal terminal;
    {
        DesktopLog log(false, terminal.get());
        // The second argument is the reason to keep no file. Given one, open() fails although the
        // folder itself could be written, and the reason is quoted in the warning checked below.
        EXPECT_FALSE(log.open(dir.path() + "/", "another copy of the game is running"));
        EXPECT_EQ(log.path(), "");
        klogWarning("a warning");
    }
    // The exact list of entries shows that no rotation took place: a kovrat.log.1 would be a
    // second entry.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"kovrat.log"});
    EXPECT_EQ(readFile(dir / "kovrat.log"), "the running copy's log\n");
    // The refusal is reported first, by open() itself, and later warnings follow as usual.
    EXPECT_EQ(terminal.text(),
              "kovrat: warning: the log is kept in no file: another copy of the game is running\n"
              "kovrat: warning: a warning\n");
}

// A rotation that could not move the log away (here every older run's name is taken by a folder)
// leaves whatever is at its name; a link planted there is not followed.
TEST(DesktopLog, ALinkLeftAtTheLogsNameIsNotFollowed) {
    ScratchDir dir, elsewhere;
    writeFile(elsewhere / "precious", "not the game's\n");
    for (int i = 1; i <= DesktopLog::kKeptRuns; ++i) {
        // Writing "inside" makes a folder of each older run's name. A log cannot be renamed over a
        // folder, and one that holds a file does not yield to a plain remove.
        writeFile(dir / ("kovrat.log." + std::to_string(i) + "/inside"), "");
    }
    // The link's target exists and can be written, so an ordinary open would go through the link
    // and change it.
    ASSERT_EQ(symlink((elsewhere / "precious").c_str(), (dir / "kovrat.log").c_str()), 0);
    Terminal terminal;
    {
        DesktopLog log(false, terminal.get());
        EXPECT_FALSE(log.open(dir.path() + "/"));
        klog("a line");
    }
    // Neither emptied nor added to: opening for writing or for appending through the link would
    // show here.
    EXPECT_EQ(readFile(elsewhere / "precious"), "not the game's\n");
    // Searched for rather than compared whole, so a further warning, such as one about the
    // rotation, would not fail the test.
    EXPECT_NE(terminal.text().find("kovrat: warning: cannot write the log file " +
                                   (dir / "kovrat.log") + ": it is a symbolic link\n"),
              std::string::npos)
        << terminal.text();
}
