// Per-thread free lists. The lists are plain zero-initialised thread data, so reaching them costs
// no guard; the first block a thread keeps registers a drainer that gives every kept block back
// to operator delete when the thread ends. Blocks released after that go straight back too.
#include "engine/base/SmallBlockPool.h"

#include <cstdint>

namespace kovrat {
namespace small_block {

namespace {

// AddressSanitizer can only see misuse of blocks that really come and go, so its builds keep no
// blocks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

constexpr std::size_t kClasses = kLargestPooled / kClassBytes;

struct FreeBlock {
    FreeBlock* next;
};

struct ThreadLists {
    FreeBlock* head[kClasses];
    std::uint32_t count[kClasses];
    bool drainerRegistered;
    bool threadEnding;
};

thread_local ThreadLists t_lists;

constexpr std::size_t classOf(std::size_t bytes) {
    return (bytes - 1) / kClassBytes;
}
constexpr std::size_t classBytes(std::size_t c) {
    return (c + 1) * kClassBytes;
}
constexpr std::uint32_t keptLimitOf(std::size_t c) {
    return static_cast<std::uint32_t>(kKeptBytesPerClass / classBytes(c));
}

void drain() noexcept {
    for (std::size_t c = 0; c < kClasses; ++c) {
        while (FreeBlock* block = t_lists.head[c]) {
            t_lists.head[c] = block->next;
            ::operator delete(block);
        }
        t_lists.count[c] = 0;
    }
}

struct Drainer {
    ~Drainer() {
        t_lists.threadEnding = true;
        drain();
    }
};

void registerDrainer() {
    static thread_local Drainer drainer;
    (void)drainer;
}

}  // namespace

void* allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (!kPooling || bytes > kLargestPooled) return ::operator new(bytes);
    const std::size_t c = classOf(bytes);
    if (FreeBlock* block = t_lists.head[c]) {
        t_lists.head[c] = block->next;
        --t_lists.count[c];
        return block;
    }
    return ::operator new(classBytes(c));
}

void release(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (!kPooling || bytes > kLargestPooled) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = classOf(bytes);
    if (t_lists.threadEnding || t_lists.count[c] >= keptLimitOf(c)) {
        ::operator delete(block);
        return;
    }
    if (!t_lists.drainerRegistered) {
        t_lists.drainerRegistered = true;
        registerDrainer();
    }
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = t_lists.head[c];
    t_lists.head[c] = freed;
    ++t_lists.count[c];
}

bool pooling() noexcept {
    return kPooling;
}

std::size_t cachedBlocks(std::size_t bytes) noexcept {
    if (bytes == 0 || bytes > kLargestPooled) return 0;
    return t_lists.count[classOf(bytes)];
}

std::size_t keptLimit(std::size_t bytes) noexcept {
    if (!kPooling || bytes == 0 || bytes > kLargestPooled) return 0;
    return keptLimitOf(classOf(bytes));
}

}  // namespace small_block
}  // namespace kovrat
