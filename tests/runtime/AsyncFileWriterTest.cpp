// The writer thread that every file shares: contents reach the disk off the caller's thread, in
// the order their newest contents were handed over, only the newest of each file, and whatever
// waits when a writer goes.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "engine/runtime/AsyncFileWriter.h"
#include "engine/runtime/AtomicFile.h"

using kovrat::AsyncFileWriter;
using kovrat::AtomicFile;
using kovrat_test::ScratchDir;

#ifndef KOVRAT_NO_THREADS  // without a writer thread nothing waits to be ordered

// The history is handed over before the settings that forget the game it records, and the
// settings change again while the first write is held up: the disk sees the history's file
// before the settings' newest contents, and never their superseded ones.
TEST(AsyncFileWriter, FilesReachTheDiskInTheOrderOfTheirNewestContents) {
    ScratchDir dir;
    const std::string settings = dir / "settings", history = dir / "history";
    std::promise<void> release, holding;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> renamed;  // file, contents
    std::vector<std::thread::id> threads;
    bool first = true;
    AtomicFile::setStepHook([&](const char* step, const std::string& path, const std::string& data) {
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (std::string(step) == "create") {
                hold = first;
                first = false;
            }
            if (std::string(step) == "rename") {
                renamed.emplace_back(path == settings ? "settings" : "history", data);
                threads.push_back(std::this_thread::get_id());
            }
        }
        if (hold) {
            holding.set_value();
            released.wait();
        }
        return 0;
    });
    {
        AsyncFileWriter settingsWriter(settings, "test: cannot write");
        AsyncFileWriter historyWriter(history, "test: cannot write");
        settingsWriter.submit("position");  // being written, held up
        holding.get_future().wait();
        historyWriter.submit("games 1");
        settingsWriter.submit("forgotten");
        historyWriter.submit("games 2");  // after the settings now
        settingsWriter.submit("forgotten, recorded");
        release.set_value();
        // The writers go at once: what waits is written first.
    }
    AtomicFile::setStepHook(nullptr);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"settings", "position"}, {"history", "games 2"}, {"settings", "forgotten, recorded"}};
    EXPECT_EQ(renamed, expected);
    for (const std::thread::id& id : threads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(kovrat_test::readFile(settings), "forgotten, recorded");
    EXPECT_EQ(kovrat_test::readFile(history), "games 2");
}

#endif
