// Recycled memory for the many small, short-lived blocks of the engine's value maps.
//
// Every thread keeps a few free lists of blocks in 64-byte size classes up to 512 bytes; a block
// given back is kept for the next request of its class, up to a bounded amount per thread, so
// building and dropping thousands of small maps (a parsed save, a particle description) costs a
// pointer swap per block instead of a trip through the general allocator. A block may be given
// back on another thread than the one that took it. Larger blocks go straight to operator new.
#pragma once

#include <cstddef>
#include <new>

namespace kovrat {

namespace small_block {

constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kLargestPooled = 512;
// What one thread keeps at most per size class.
constexpr std::size_t kKeptBytesPerClass = 64 * 1024;

void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;

// Whether blocks are kept at all: builds with AddressSanitizer hand every block straight back, so
// that it can see each one come and go.
bool pooling() noexcept;

// Blocks of `bytes` this thread holds for reuse, and the most it keeps of them.
std::size_t cachedBlocks(std::size_t bytes) noexcept;
std::size_t keptLimit(std::size_t bytes) noexcept;

}  // namespace small_block

// A standard allocator over the pool.
template <typename T>
struct SmallBlockAllocator {
    using value_type = T;

    SmallBlockAllocator() noexcept = default;
    template <typename U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not pooled");
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(small_block::allocate(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept {
        small_block::release(block, n * sizeof(T));
    }

    template <typename U>
    bool operator==(const SmallBlockAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const SmallBlockAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace kovrat
