// Memory for scene objects and components: blocks of a few sizes, handed out from free lists and
// carved from larger slabs, so making and freeing objects (a template copied every frame, a level
// spawned at the start of a play) rarely reaches the general allocator.
#pragma once

#include <cstddef>
#include <new>

namespace platform::detail {

#if defined(__SANITIZE_ADDRESS__)
#define HOLDFAST_POOLED_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOLDFAST_POOLED_BLOCKS 0
#endif
#endif
#ifndef HOLDFAST_POOLED_BLOCKS
#define HOLDFAST_POOLED_BLOCKS 1
#endif

/// Blocks are multiples of this size and aligned to it.
inline constexpr std::size_t PoolGranule = alignof(std::max_align_t);
/// Bigger blocks are rare: the general allocator serves them.
inline constexpr std::size_t PoolLargest = 1024;

/// One size class: freed blocks first, then the untouched rest of its newest slab. The freed blocks'
/// addresses sit in an array rather than in a list threaded through the blocks, so taking one never
/// reads the block itself: after a level loads, the blocks a start-up burst of copies takes are long
/// out of the cache, and a list would make each allocation wait for the previous block to arrive.
struct PoolClass {
    void** freed;  // addresses of freed blocks, the newest last
    std::size_t freedCount;
    std::size_t freedCapacity;
    unsigned char* next;
    unsigned char* end;
};
/// The size classes (plain data, never destroyed: blocks freed while the program exits still find it).
extern constinit PoolClass poolClasses[PoolLargest / PoolGranule];

/// A block from the rest of the newest slab or a new one, or from the general allocator.
void* poolAllocateSlow(std::size_t bytes);
/// Gives a block of the general allocator back.
void poolFreeSlow(void* block) noexcept;
/// Keeps a freed block when its class's array is full: the array grows.
void poolKeepFreedSlow(PoolClass& sizeClass, void* block) noexcept;

/// A block of at least `bytes` bytes, aligned for any scene object or component. Under AddressSanitizer
/// every block comes from the general allocator, so use after free is still caught.
inline void* poolAllocate(std::size_t bytes) {
    if (HOLDFAST_POOLED_BLOCKS && bytes - 1 < PoolLargest) {
        PoolClass& sizeClass = poolClasses[(bytes - 1) / PoolGranule];
        if (sizeClass.freedCount != 0) {
            void* block = sizeClass.freed[--sizeClass.freedCount];
            // The blocks asked for next are on their way while this one is filled in.
            if (sizeClass.freedCount >= 4) __builtin_prefetch(sizeClass.freed[sizeClass.freedCount - 4], 1);
            return block;
        }
    }
    return poolAllocateSlow(bytes);
}

/// Gives back a block from poolAllocate of the same size.
inline void poolFree(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (HOLDFAST_POOLED_BLOCKS && bytes - 1 < PoolLargest) {
        PoolClass& sizeClass = poolClasses[(bytes - 1) / PoolGranule];
        if (sizeClass.freedCount == sizeClass.freedCapacity) {
            poolKeepFreedSlow(sizeClass, block);
            return;
        }
        sizeClass.freed[sizeClass.freedCount++] = block;
        return;
    }
    poolFreeSlow(block);
}

/// Standard allocator over the pool (for std::allocate_shared of objects and components, and their
/// lists). The pool belongs to the game's thread, like the tracking slots: objects are made and freed
/// there.
template <class T>
class PoolAllocator {
  public:
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= PoolGranule, "the pool's blocks are max_align_t aligned");
        return static_cast<T*>(poolAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { poolFree(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform::detail
