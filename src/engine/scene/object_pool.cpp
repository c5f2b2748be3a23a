// Free lists of blocks by size class, over slabs carved as blocks are asked for. Freed blocks wait
// for the next block of their class and are never given back (the scene's peak is small and comes again at
// every play). Under AddressSanitizer every block comes from the general allocator, so use after
// free is still caught.
#include "platform/object_pool.h"

#include <cstdint>

namespace platform::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif
#else
constexpr bool Pooled = true;
#endif

constexpr std::size_t Granule = alignof(std::max_align_t);
constexpr std::size_t LargestPooled = 1024;  // bigger blocks are rare: the general allocator serves them
constexpr std::size_t ClassCount = LargestPooled / Granule;
constexpr std::size_t SlabBytes = 16 * 1024;
constexpr std::size_t MinBlocksPerSlab = 8;

struct FreeBlock {
    FreeBlock* next;
};

// A slab starts with a link to the previous one (one granule), so every slab stays reachable.
struct SlabHeader {
    SlabHeader* previous;
};
static_assert(sizeof(SlabHeader) <= Granule);

// One size class: freed blocks first, then the untouched rest of its newest slab.
struct SizeClass {
    FreeBlock* free;
    unsigned char* next;
    unsigned char* end;
};

// Plain data with no destructor: objects freed while the program exits still find it intact.
struct Pool {
    SizeClass classes[ClassCount];
    SlabHeader* slabs;
};
Pool g_pool{};

std::size_t classOf(std::size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / Granule;
}

// A new slab for `cls`; its blocks are handed out in address order as they are asked for, so the
// memory is touched only when used and a tree copied at once lands side by side.
void* fromNewSlab(SizeClass& sizeClass, std::size_t blockBytes) {
    std::size_t count = SlabBytes / blockBytes;
    if (count < MinBlocksPerSlab) count = MinBlocksPerSlab;
    auto* raw = static_cast<unsigned char*>(::operator new(Granule + count * blockBytes));
    auto* header = reinterpret_cast<SlabHeader*>(raw);
    header->previous = g_pool.slabs;
    g_pool.slabs = header;
    sizeClass.next = raw + Granule + blockBytes;
    sizeClass.end = raw + Granule + count * blockBytes;
    return raw + Granule;
}

}  // namespace

void* poolAllocate(std::size_t bytes) {
    if (!Pooled || bytes > LargestPooled) return ::operator new(bytes);
    SizeClass& sizeClass = g_pool.classes[classOf(bytes)];
    if (FreeBlock* block = sizeClass.free) {
        sizeClass.free = block->next;
        return block;
    }
    const std::size_t blockBytes = (classOf(bytes) + 1) * Granule;
    if (sizeClass.next != sizeClass.end) {
        void* block = sizeClass.next;
        sizeClass.next += blockBytes;
        return block;
    }
    return fromNewSlab(sizeClass, blockBytes);
}

void poolFree(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!Pooled || bytes > LargestPooled) {
        ::operator delete(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    SizeClass& sizeClass = g_pool.classes[classOf(bytes)];
    freed->next = sizeClass.free;
    sizeClass.free = freed;
}

}  // namespace platform::detail
