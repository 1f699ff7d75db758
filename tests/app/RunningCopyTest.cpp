// The running copy's socket: a second start on the same folder is answered and brings the window
// to the front; a socket a crashed run left is replaced; a link or a file planted in its place
// is neither followed nor removed.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/RunningCopy.h"
#include "runtime/TestFiles.h"
#include "support/LogCapture.h"

using kovrat::RunningCopy;
using kovrat_test::exists;
using kovrat_test::readFile;
using kovrat_test::ScratchDir;
using kovrat_test::writeFile;

namespace {
// Waits a little for a count another thread raises.
bool reaches(const std::atomic<int>& count, int value) {
    // At most 200 waits of 10 ms, about two seconds, and none once the count is there.
    for (int i = 0; i < 200 && count.load() < value; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Loaded once more, so a raise during the last wait still counts. A count past the value
    // passes too.
    return count.load() >= value;
}

// A socket bound at the path and closed again without being taken away, as a crash leaves it.
void leaveStaleSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // A failed ASSERT returns from this function only, which has to be void for it; the calling
    // test goes on.
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the field is copied: the last one stays zero from the initialisation, so
    // the path is always terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind makes the entry in the folder. Without a listen after it, a connection to it is
    // refused.
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing gives back the descriptor but leaves the entry in the folder.
    close(fd);
}

// lstat looks at the link itself where stat would look at its target. A path with nothing there
// gives false.
bool isSymlink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
}  // namespace

TEST(RunningCopy, ASecondStartIsAnsweredUntilTheFirstEnds) {
#ifdef KOVRAT_NO_THREADS
    GTEST_SKIP() << "a build without threads has no running copy to answer";
#endif
    ScratchDir dir;
    const std::string folder = dir.path() + "/";
    kovrat_test::LogCapture log;
    EXPECT_FALSE(RunningCopy::askToRaise(folder)) << "nothing runs there yet";
    // Declared outside the copy's scope because the callback holds a reference to it and may run
    // until the copy is gone.
    std::atomic<int> raised{0};
    {
        auto copy = RunningCopy::listen(folder, [&] { ++raised; });
        ASSERT_NE(copy, nullptr);
        struct stat st {};
        ASSERT_EQ(lstat((dir / RunningCopy::kFileName).c_str(), &st), 0);
        // Masked to the permission bits: the owner alone may read and write the socket.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(RunningCopy::askToRaise(folder));
        // The callback runs on another thread, so its effect is waited for rather than read at
        // once.
        EXPECT_TRUE(reaches(raised, 1));
        EXPECT_TRUE(RunningCopy::askToRaise(folder));
        EXPECT_TRUE(reaches(raised, 2));
        // A second copy does not take the socket over while the first runs.
        EXPECT_EQ(RunningCopy::listen(folder, [] {}), nullptr);
        // The refused second copy must leave the first one's socket in place and answering.
        EXPECT_TRUE(RunningCopy::askToRaise(folder));
        EXPECT_TRUE(reaches(raised, 3));
    }
    EXPECT_FALSE(exists(dir / RunningCopy::kFileName)) << "the socket goes with the copy";
    EXPECT_FALSE(RunningCopy::askToRaise(folder));
}

TEST(RunningCopy, AnyOtherRequestIsNotAnsweredAndTheNextOneIs) {
#ifdef KOVRAT_NO_THREADS
    GTEST_SKIP() << "a build without threads has no running copy to answer";
#endif
    ScratchDir dir;
    const std::string folder = dir.path() + "/";
    kovrat_test::LogCapture log;
    std::atomic<int> raised{0};
    auto copy = RunningCopy::listen(folder, [&] { ++raised; });
    ASSERT_NE(copy, nullptr);
    // Nothing at all, another command, the right word with more behind it, and the word without a
    // newline at its end: a request has to match as a whole, not by its beginning.
    for (const char* sent : {"", "open /etc/passwd\n", "raise now\n", "raise"}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, (dir / RunningCopy::kFileName).c_str(),
                     sizeof address.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // MSG_NOSIGNAL turns a connection the copy has already closed into a failed send;
        // otherwise SIGPIPE could end the whole test program. For the empty text both sides of the
        // comparison are 0.
        ASSERT_EQ(send(fd, sent, std::strlen(sent), MSG_NOSIGNAL),
                  static_cast<ssize_t>(std::strlen(sent)));
        // Only the sending side is closed. The copy sees the end of the request, and a reply could
        // still come back.
        shutdown(fd, SHUT_WR);
        char reply[16];
        // 0 means the copy closed the connection without a word, a negative result that the
        // connection failed; either counts as no answer.
        EXPECT_LE(recv(fd, reply, sizeof reply, 0), 0) << "answered " << sent;
        close(fd);
    }
    EXPECT_EQ(raised.load(), 0);
    // After four refused requests the same copy still serves a proper one.
    EXPECT_TRUE(RunningCopy::askToRaise(folder));
    EXPECT_TRUE(reaches(raised, 1));
}

TEST(RunningCopy, ASocketACrashLeftIsReplaced) {
#ifdef KOVRAT_NO_THREADS
    GTEST_SKIP() << "a build without threads has no running copy to answer";
#endif
    ScratchDir dir;
    const std::string folder = dir.path() + "/";
    kovrat_test::LogCapture log;
    leaveStaleSocket(dir / RunningCopy::kFileName);
    // The entry exists but nobody listens behind it, which counts as no running copy.
    EXPECT_FALSE(RunningCopy::askToRaise(folder));
    std::atomic<int> raised{0};
    // Unlike the socket of a live copy, which makes listen() return null, a dead one gives way to
    // the new copy.
    auto copy = RunningCopy::listen(folder, [&] { ++raised; });
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(RunningCopy::askToRaise(folder));
    EXPECT_TRUE(reaches(raised, 1));
}

// What someone put where the socket goes stays as it is, and no copy is asked through it: a
// link to a running copy's socket elsewhere, a link to a file, a file of the player's.
TEST(RunningCopy, WhatLiesInItsPlaceIsNeitherFollowedNorRemoved) {
#ifdef KOVRAT_NO_THREADS
    GTEST_SKIP() << "a build without threads has no running copy to answer";
#endif
    ScratchDir elsewhere, dir;
    const std::string folder = dir.path() + "/";
    const std::string place = dir / RunningCopy::kFileName;
    kovrat_test::LogCapture log;
    std::atomic<int> raisedElsewhere{0};
    // This copy is live, so a link to its socket would be answered if it were followed, and the
    // count would show it.
    auto other = RunningCopy::listen(elsewhere.path() + "/", [&] { ++raisedElsewhere; });
    ASSERT_NE(other, nullptr);
    writeFile(elsewhere / "notes.txt", "the player's");

    ASSERT_EQ(symlink((elsewhere / RunningCopy::kFileName).c_str(), place.c_str()), 0);
    EXPECT_FALSE(RunningCopy::askToRaise(folder));
    EXPECT_EQ(RunningCopy::listen(folder, [] {}), nullptr);
    EXPECT_TRUE(isSymlink(place));
    // unlink takes away the link and not its target, clearing the place for the next case.
    ASSERT_EQ(unlink(place.c_str()), 0);

    ASSERT_EQ(symlink((elsewhere / "notes.txt").c_str(), place.c_str()), 0);
    EXPECT_FALSE(RunningCopy::askToRaise(folder));
    EXPECT_EQ(RunningCopy::listen(folder, [] {}), nullptr);
    EXPECT_TRUE(isSymlink(place));
    EXPECT_EQ(readFile(elsewhere / "notes.txt"), "the player's");
    ASSERT_EQ(unlink(place.c_str()), 0);

    writeFile(place, "kept");
    EXPECT_FALSE(RunningCopy::askToRaise(folder));
    EXPECT_EQ(RunningCopy::listen(folder, [] {}), nullptr);
    // The content is compared, so a file removed and made anew at the same name would be noticed.
    EXPECT_EQ(readFile(place), "kept");

    EXPECT_EQ(raisedElsewhere.load(), 0);
    // Neither the refused calls nor the unlinking above reached through to the other copy's
    // socket.
    EXPECT_TRUE(exists(elsewhere / RunningCopy::kFileName));
}

TEST(RunningCopy, AFolderTooDeepForASocketRunsWithoutOne) {
#ifdef KOVRAT_NO_THREADS
    GTEST_SKIP() << "a build without threads has no running copy to answer";
#endif
    ScratchDir dir;
    // A socket's path has to fit into sun_path, 108 bytes on Linux; the 120 letters alone exceed
    // that, however short the scratch folder's own path is. The folder is not created, as the
    // length alone decides.
    std::string folder = dir.path() + "/" + std::string(120, 'd') + "/";
    kovrat_test::LogCapture log;
    EXPECT_FALSE(RunningCopy::askToRaise(folder));
    EXPECT_EQ(RunningCopy::listen(folder, [] {}), nullptr);
    // One line for both calls together, so the player is not told twice.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("too long"), std::string::npos) << log.lines()[0];
}
