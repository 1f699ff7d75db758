// The settings file between processes: a second copy of the game on the same folder saves
// nothing and tears nothing, and a copy killed at any save leaves the file of the save before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsFile.h"
#include "engine/runtime/SettingsStore.h"
#include "services/GameHistory.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

extern char** environ;

using kovrat::FileUtils;
using kovrat::SettingsFile;
using kovrat::SettingsStore;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool waitForFile(const std::string& path, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (access(path.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A store_child process (or another program) whose output goes to a file, its error output to
// another when one is named.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& output,
          const char* program = KOVRAT_STORE_CHILD, const std::string& errors = std::string())
        : output_(output) {
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (!errors.empty()) {
            posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait(1);
        }
    }
    // The wait status, or -1 when the child is still running after that many seconds (it is
    // then killed).
    int wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return status;
            }
            if (r < 0 && errno != EINTR) break;
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
    bool started() const { return pid_ > 0; }
    std::string output() const { return readFile(output_); }

private:
    pid_t pid_ = -1;
    std::string output_;
};

std::string valueOf(const std::string& output, const std::string& name) {
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + " ", 0) == 0) return line.substr(name.size() + 1);
    }
    return "?";
}

struct Folder {
    std::string path = ktest::Harness::makeTempDir("kovrat-store-");
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

TEST(StoreProcesses, ASecondCopySaysItWillNotSaveAndNoSaveIsLostOrTorn) {
    Folder data, work;
    const std::string settings = data.path + SettingsStore::kFileName;
    Child first({"play", data.path, "1", work.path + "ready1", work.path + "stop1"},
                work.path + "out1");
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitForFile(work.path + "ready1", 30));

    // A reader beside the two copies, as a third program (or a backup) would read the file.
    std::atomic<bool> reading{true};
    std::atomic<int> reads{0}, missing{0}, torn{0};
    std::thread reader([&] {
        while (reading) {
            std::string text;
            const int error = FileUtils::readWholeFile(settings, text);
            ++reads;
            if (error != 0) {
                ++missing;
                continue;
            }
            SettingsFile::Damage damage;
            SettingsFile::read(text, damage);
            torn += damage.damaged;
        }
    });

    Child second({"play", data.path, "2", work.path + "ready2", work.path + "stop2"},
                 work.path + "out2");
    ASSERT_TRUE(second.started());
    EXPECT_TRUE(waitForFile(work.path + "ready2", 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::ofstream(work.path + "stop2") << "stop\n";
    const int secondStatus = second.wait(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::ofstream(work.path + "stop1") << "stop\n";
    const int firstStatus = first.wait(30);
    reading = false;
    reader.join();

    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << first.output();
    ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << second.output();
    const std::string out1 = first.output(), out2 = second.output();
    EXPECT_GT(std::stoi(valueOf(out1, "moves")), 3);
    EXPECT_GT(std::stoi(valueOf(out2, "moves")), 0);

    // The second copy said so and played on; the first saved every move.
    EXPECT_NE(out2.find("log SettingsStore: another copy of the game is using " + data.path +
                        "; this one will not save"),
              std::string::npos)
        << out2;
    EXPECT_EQ(valueOf(out2, "problem"), std::to_string(int(SettingsStore::Problem::OtherCopy)));
    EXPECT_EQ(valueOf(out1, "problem"), "0");
    EXPECT_EQ(out1.find("cannot save"), std::string::npos) << out1;

    EXPECT_GT(reads, 100);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(torn, 0);
    // The file holds the first copy's last save.
    SettingsFile::Damage damage;
    SettingsFile::Entries entries = SettingsFile::read(readFile(settings), damage);
    EXPECT_FALSE(damage.damaged);
    EXPECT_EQ(entries["KEY_LOAD"].text, valueOf(out1, "KEY_LOAD"));
    for (const auto& entry : std::filesystem::directory_iterator(data.path)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// The game itself, started on a folder whose lock this process holds as the running copy would:
// its log (and the log's older runs) stay the running copy's, and the second copy says why it keeps
// none. Started alone, its log holds no debug lines unless asked for.
TEST(StoreProcesses, ASecondCopyOfTheGameLeavesTheRunningCopysLogAlone) {
    Folder data, work;
    const std::string log = data.path + "kovrat.log";
    std::ofstream(log) << "the running copy's log\n";
    std::ofstream(log + ".1") << "the run before\n";
    const std::vector<std::string> args = {"--data-dir", data.path, "--renderer", "software",
                                           "--quit-after-first-frame"};
    {
        const int running = open((data.path + SettingsStore::kLockFileName).c_str(),
                                 O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(running, 0);
        ASSERT_EQ(flock(running, LOCK_EX | LOCK_NB), 0);
        Child second(args, work.path + "out", KOVRAT_PROGRAM, work.path + "err");
        ASSERT_TRUE(second.started());
        const int status = second.wait(60);
        close(running);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(work.path + "err");
        EXPECT_EQ(readFile(log), "the running copy's log\n");
        EXPECT_EQ(readFile(log + ".1"), "the run before\n");
        EXPECT_FALSE(std::filesystem::exists(log + ".2"));
        EXPECT_NE(readFile(work.path + "err")
                      .find("kovrat: warning: the log is kept in no file: another copy of the game "
                            "is running\n"),
                  std::string::npos)
            << readFile(work.path + "err");
    }
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        std::vector<std::string> run = args;
        if (verbose) run.push_back("--verbose");
        Child alone(run, work.path + "out", KOVRAT_PROGRAM, work.path + "err");
        const int status = alone.wait(60);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(work.path + "err");
        const std::string file = readFile(log);
        EXPECT_NE(file.find(" info SDL: drawing with the "), std::string::npos) << file;
        EXPECT_EQ(file.find(" debug W=720.000000 H=") != std::string::npos, verbose) << file;
        EXPECT_EQ(file.find("W=720") != std::string::npos, verbose) << file;
    }
}

// The script's steps in order, with the number of saves asked for by the end of each.
std::vector<std::pair<std::string, int>> stepsOf(const std::string& output) {
    std::vector<std::pair<std::string, int>> steps;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("step ", 0) != 0) continue;
        const size_t space = line.rfind(' ');
        steps.emplace_back(line.substr(5, space - 5), std::stoi(line.substr(space + 1)));
    }
    return steps;
}

TEST(StoreProcesses, EveryChangeIsOneSaveAndAKillAtAnySaveLeavesTheOneBefore) {
    Folder data, snapshots, work;
    {
        Child whole({"script", data.path, snapshots.path, "0"}, work.path + "out");
        const int status = whole.wait(60);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << whole.output();
        const auto steps = stepsOf(whole.output());
        // How many saves each change of the player's makes (at least, at most).
        const std::map<std::string, std::pair<int, int>> expected{
            {"launch", {0, 0}},
            {"new game", {1, 1}},
            // The position before the move (the undo point), then the one after it; when the
            // second comes while the first still waits for the writer, only the second is made.
            {"move", {1, 2}},
            // What undo restored, so that leaving does not bring the undone move back.
            {"undo", {1, 1}},
            {"sound switch", {1, 1}},
            {"new game from the pause panel", {1, 1}},
            // The pause panel stores the clock when it ticked since the deal, then the stored
            // game.
            {"a nearly full game stored", {1, 2}},
            // The resumed game (stored only with the older keys) gets its position; then the
            // move's own save, then game over's (best score, stored game, score). A save that
            // comes while the one before still waits for the writer takes its place.
            {"the last move and game over", {1, 3}},
        };
        ASSERT_EQ(steps.size(), expected.size()) << whole.output();
        int before = 0;
        for (const auto& [name, saves] : steps) {
            EXPECT_GE(saves - before, expected.at(name).first) << name;
            EXPECT_LE(saves - before, expected.at(name).second) << name;
            before = saves;
        }
    }
    const int total = stepsOf(readFile(work.path + "out")).back().second;
    ASSERT_GT(total, 5);

    for (int kill = 1; kill <= total; ++kill) {
        SCOPED_TRACE("killed at save " + std::to_string(kill));
        Folder dir, snaps;
        Child child({"script", dir.path, snaps.path, std::to_string(kill)}, work.path + "killed");
        const int status = child.wait(60);
        const std::string settings = dir.path + SettingsStore::kFileName;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            // This run made fewer saves (see above): it ends with its last one on disk.
            const int made = stepsOf(child.output()).back().second;
            ASSERT_LT(made, kill);
            EXPECT_EQ(readFile(settings), readFile(snaps.path + std::to_string(made)));
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << child.output();

        // On disk: exactly the save before the one that was killed, and a stale temporary file.
        if (kill == 1) {
            EXPECT_NE(access(settings.c_str(), F_OK), 0);
        } else {
            EXPECT_EQ(readFile(settings), readFile(snaps.path + std::to_string(kill - 1)));
        }

        // The next start reads it without a word and clears up.
        ktest::LogCapture log;
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath(dir.path);
        SettingsStore* store = SettingsStore::getInstance();
        EXPECT_EQ(store->getSaveState().problem, SettingsStore::Problem::None);
        // The history too: the game over's write of it may have been cut short as well.
        GameHistory::destroyInstance();
        GameHistory::getInstance();
        GameHistory::destroyInstance();
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath("");
        EXPECT_EQ(log.count("SettingsStore"), 0);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << entry.path();
        }
    }
}

}  // namespace
