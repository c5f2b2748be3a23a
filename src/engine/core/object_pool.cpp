// The slow side of the object pool: carving slabs as blocks are asked for, and growing the arrays of
// freed blocks. Freed blocks wait in their class's array (platform/object_pool.h) for the next block
// of their size and are never given back: the scene's peak is small and comes again at every play.
#include "platform/object_pool.h"

namespace platform::detail {

constinit PoolClass poolClasses[PoolLargest / PoolGranule] = {};

namespace {

constexpr std::size_t SlabBytes = 16 * 1024;
constexpr std::size_t MinBlocksPerSlab = 8;

// A slab starts with a link to the previous one (one granule), so every slab stays reachable.
struct SlabHeader {
    SlabHeader* previous;
};
static_assert(sizeof(SlabHeader) <= PoolGranule);
constinit SlabHeader* g_slabs = nullptr;

// A new slab for a class; its blocks are handed out in address order as they are asked for, so the
// memory is touched only when used and a tree copied at once lands side by side.
void* fromNewSlab(PoolClass& sizeClass, std::size_t blockBytes) {
    std::size_t count = SlabBytes / blockBytes;
    if (count < MinBlocksPerSlab) count = MinBlocksPerSlab;
    auto* raw = static_cast<unsigned char*>(::operator new(PoolGranule + count * blockBytes));
    auto* header = reinterpret_cast<SlabHeader*>(raw);
    header->previous = g_slabs;
    g_slabs = header;
    sizeClass.next = raw + PoolGranule + blockBytes;
    sizeClass.end = raw + PoolGranule + count * blockBytes;
    return raw + PoolGranule;
}

}  // namespace

void* poolAllocateSlow(std::size_t bytes) {
    if (!HOLDFAST_POOLED_BLOCKS || bytes - 1 >= PoolLargest) return ::operator new(bytes == 0 ? 1 : bytes);
    const std::size_t index = (bytes - 1) / PoolGranule;
    PoolClass& sizeClass = poolClasses[index];
    const std::size_t blockBytes = (index + 1) * PoolGranule;
    if (sizeClass.next != sizeClass.end) {
        void* block = sizeClass.next;
        sizeClass.next += blockBytes;
        return block;
    }
    return fromNewSlab(sizeClass, blockBytes);
}

void poolFreeSlow(void* block) noexcept {
    ::operator delete(block);
}

void poolKeepFreedSlow(PoolClass& sizeClass, void* block) noexcept {
    // The array of addresses is never freed either; a block freed when memory for it ran out is lost,
    // not given to the wrong class.
    const std::size_t capacity = sizeClass.freedCapacity == 0 ? 256 : sizeClass.freedCapacity * 2;
    auto* grown = static_cast<void**>(::operator new(capacity * sizeof(void*), std::nothrow));
    if (!grown) return;
    for (std::size_t i = 0; i < sizeClass.freedCount; ++i) grown[i] = sizeClass.freed[i];
    ::operator delete(sizeClass.freed);
    sizeClass.freed = grown;
    sizeClass.freedCapacity = capacity;
    sizeClass.freed[sizeClass.freedCount++] = block;
}

}  // namespace platform::detail
