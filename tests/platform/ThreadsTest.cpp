// The host's answers arrive on the host's threads: the first of them may create the platform
// service, and lists may be stored while others are read. Meant to run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformHelper.h"
#include "support/LogCapture.h"

namespace {

// Starts the threads and lets them all go at once.
template <typename Body>
void together(int count, Body body) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            body(i);
        });
    }
    while (ready.load() < count) std::this_thread::yield();
    go.store(true);
    for (std::thread& t : threads) t.join();
}

TEST(PlatformThreads, RacingFirstCallsMakeOneInstance) {
    ktest::LogCapture log;
    for (int round = 0; round < 20; ++round) {
        delete PlatformHelper::getInstance();
        const int before = PlatformHelper::instancesCreated();
        std::vector<PlatformHelper*> seen(8, nullptr);
        together(8, [&](int i) {
            seen[i] = PlatformHelper::getInstance();
            seen[i]->callbackPlatform(1001, "race");
        });
        EXPECT_EQ(PlatformHelper::instancesCreated(), before + 1);
        for (PlatformHelper* p : seen) EXPECT_EQ(p, PlatformHelper::getInstance());
    }
}

TEST(PlatformThreads, ListsStoredOnManyThreadsAreReadWhole) {
    ktest::LogCapture log;
    // Thread i delivers i + 1 entries named "t<i>"; a reader must only ever see a whole list.
    const int kWriters = 4;
    std::vector<std::string> texts;
    for (int i = 0; i < kWriters; ++i) {
        std::string json = "{\"data\":[";
        for (int k = 0; k <= i; ++k) {
            json += std::string(k ? "," : "") + "{\"user\":{\"name\":\"t" + std::to_string(i) +
                    "\",\"id\":" + std::to_string(k) + "},\"score\":1}";
        }
        texts.push_back(json + "]}");
    }
    std::atomic<int> broken{0};
    std::atomic<int> writersLeft{kWriters};
    together(kWriters + 2, [&](int i) {
        if (i < kWriters) {
            for (int r = 0; r < 50; ++r)
                PlatformHelper::getInstance()->onListScoreFBAndroid(texts[i]);
            writersLeft.fetch_sub(1);
            return;
        }
        while (writersLeft.load() > 0) {
            PlatformHelper::ScoreList list = PlatformHelper::getInstance()->getListScoreFB();
            if (list.empty()) continue;
            const std::string name = "t" + std::to_string(list.size() - 1);
            for (size_t k = 0; k < list.size(); ++k) {
                if (list[k].at("Name") != name || list[k].at("Id") != std::to_string(k)) {
                    broken.fetch_add(1);
                }
            }
        }
    });
    EXPECT_EQ(broken.load(), 0);
    EXPECT_FALSE(PlatformHelper::getInstance()->getListScoreFB().empty());
}

}  // namespace
