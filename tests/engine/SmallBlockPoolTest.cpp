// The per-thread block pool behind the value maps.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/SmallBlockPool.h"

namespace sb = kovrat::small_block;

namespace {

class SmallBlockPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sb::pooling()) GTEST_SKIP() << "this build hands every block straight back";
    }
};

}  // namespace

TEST_F(SmallBlockPoolTest, AReleasedBlockServesTheNextRequestOfItsSizeClass) {
    void* block = sb::allocate(100);
    const size_t before = sb::cachedBlocks(100);
    sb::release(block, 100);
    EXPECT_EQ(sb::cachedBlocks(100), before + 1);
    // 65..128 bytes share a class; other classes and large blocks do not take it.
    void* other = sb::allocate(40);
    void* large = sb::allocate(4096);
    EXPECT_NE(other, block);
    EXPECT_NE(large, block);
    void* again = sb::allocate(128);
    EXPECT_EQ(again, block);
    EXPECT_EQ(sb::cachedBlocks(100), before);
    sb::release(again, 128);
    sb::release(other, 40);
    sb::release(large, 4096);
    EXPECT_EQ(sb::cachedBlocks(4096), 0u);
}

TEST_F(SmallBlockPoolTest, AThreadKeepsABoundedNumberOfBlocks) {
    const size_t limit = sb::keptLimit(512);
    ASSERT_GT(limit, 0u);
    std::vector<void*> blocks;
    for (size_t i = 0; i < limit + 20; ++i) blocks.push_back(sb::allocate(512));
    for (void* b : blocks) sb::release(b, 512);
    EXPECT_EQ(sb::cachedBlocks(512), limit);
}

// Blocks may be given back on another thread; a thread that ends gives back what it kept, and a
// block released while it ends is not kept.
TEST_F(SmallBlockPoolTest, BlocksMoveBetweenThreadsAndAnEndingThreadKeepsNothing) {
    std::vector<void*> fromMain;
    for (int i = 0; i < 10; ++i) fromMain.push_back(sb::allocate(64));

    std::atomic<long> keptAtEnd{-1};
    std::atomic<long> keptDuringRun{-1};
    std::thread worker([&] {
        // Made before the pool registers its clean-up, so it is destroyed after it.
        struct Probe {
            std::atomic<long>* out;
            ~Probe() {
                sb::release(sb::allocate(64), 64);
                out->store(static_cast<long>(sb::cachedBlocks(64)));
            }
        };
        thread_local Probe probe{&keptAtEnd};
        (void)probe;
        for (void* b : fromMain) sb::release(b, 64);
        keptDuringRun.store(static_cast<long>(sb::cachedBlocks(64)));
    });
    worker.join();
    EXPECT_EQ(keptDuringRun.load(), 10);
    EXPECT_EQ(keptAtEnd.load(), 0);
}
