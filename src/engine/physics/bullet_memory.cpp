// Bullet's memory. Bullet allocates and frees small blocks all through a step and whenever a collider is
// built, moved between trees or parked: broadphase proxies, tree nodes, the search stack of every new
// proxy, shapes, objects. Its own allocator takes each from calloc, which bypasses the C library's fast
// per-thread caches, so each block costs hundreds of instructions. Here freed blocks wait on per-size
// lists of the thread and are handed out again, zeroed as calloc's would be: Bullet gets the same memory
// contents, only at other addresses.
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace engine {

namespace {

// Every block starts with a header; its last word, just before what Bullet gets, is odd and says which
// list the block belongs to. Bullet's own allocator keeps the (even) address of its calloc block there,
// which is how blocks made before the pool was installed are told apart.
constexpr std::size_t HeaderSize = 16;
// Block sizes, header included: every 16 bytes up to 256 (tree nodes, proxies and shapes differ by little),
// then doubling up to 16 KiB.
constexpr std::size_t BlockBytes[] = {32,  48,  64,  80,  96,  112,  128,  144,  160,  176,  192,
                                      208, 224, 240, 256, 512, 1024, 2048, 4096, 8192, 16384};
constexpr int ClassCount = int(std::size(BlockBytes));
constexpr std::uintptr_t OwnBlock = ClassCount;  // a block of its own: large or aligned beyond 16
constexpr std::size_t KeptBytesLimit = std::size_t(4) << 20;  // per thread; beyond, blocks go back
// Room each new world makes sure of: this many blocks of each size up to 256 bytes, fewer up to 1 KiB.
constexpr std::uint32_t ReservedSmall = 48, ReservedLarger = 16;
constexpr std::size_t ReservedUpTo = 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    FreeBlock* lists[ClassCount] = {};
    std::uint32_t counts[ClassCount] = {};
    std::size_t keptBytes = 0;
    ~Pool();
};

thread_local bool t_poolGone = false;  // set once the thread's pool has been torn down
thread_local Pool t_pool;

Pool::~Pool() {
    t_poolGone = true;
    for (FreeBlock*& list : lists)
        while (list) {
            FreeBlock* next = list->next;
            std::free(list);
            list = next;
        }
}

int classOf(std::size_t block) {
    if (block <= 256) return block <= 32 ? 0 : int((block - 32 + 15) / 16);
    for (int c = 15; c < ClassCount; ++c)
        if (block <= BlockBytes[c]) return c;
    return -1;
}

void keep(int c, char* raw) {
    auto* b = reinterpret_cast<FreeBlock*>(raw);
    b->next = t_pool.lists[c];
    t_pool.lists[c] = b;
    ++t_pool.counts[c];
    t_pool.keptBytes += BlockBytes[c];
}

std::uintptr_t& tagOf(void* payload) {
    return static_cast<std::uintptr_t*>(payload)[-1];
}

void* allocate(std::size_t size, int alignment) {
    const int c = alignment <= int(HeaderSize) ? classOf(size + HeaderSize) : -1;
    if (c >= 0) {
        char* raw = nullptr;
        if (!t_poolGone && t_pool.lists[c]) {
            FreeBlock* b = t_pool.lists[c];
            t_pool.lists[c] = b->next;
            --t_pool.counts[c];
            t_pool.keptBytes -= BlockBytes[c];
            raw = reinterpret_cast<char*>(b);
        } else {
            raw = static_cast<char*>(std::malloc(BlockBytes[c]));
            if (!raw) return nullptr;
        }
        char* payload = raw + HeaderSize;
        tagOf(payload) = (std::uintptr_t(c) << 1) | 1;
        std::memset(payload, 0, size);
        return payload;
    }
    const std::size_t align = std::size_t(alignment) > HeaderSize ? std::size_t(alignment) : HeaderSize;
    // calloc, as before: a large block (the collision configuration's pools take megabytes) comes as fresh
    // zero pages from the system that nobody touches until they are used.
    char* raw = static_cast<char*>(std::calloc(1, size + HeaderSize + align));
    if (!raw) return nullptr;
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + HeaderSize + align - 1) & ~(align - 1);
    char* payload = reinterpret_cast<char*>(at);
    tagOf(payload) = (OwnBlock << 1) | 1;
    static_cast<void**>(static_cast<void*>(payload))[-2] = raw;
    return payload;
}

void release(void* payload) {
    if (!payload) return;
    const std::uintptr_t tag = tagOf(payload);
    if (!(tag & 1)) {  // made by Bullet's own allocator
        std::free(static_cast<void**>(payload)[-1]);
        return;
    }
    const std::uintptr_t c = tag >> 1;
    if (c == OwnBlock) {
        std::free(static_cast<void**>(payload)[-2]);
        return;
    }
    char* raw = static_cast<char*>(payload) - HeaderSize;
    const std::size_t bytes = BlockBytes[c];
    if (t_poolGone || t_pool.keptBytes + bytes > KeptBytesLimit) {
        std::free(raw);
        return;
    }
    keep(int(c), raw);
}

}  // namespace

void installBulletMemory() {
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer must see every block come and go
    btAlignedAllocSetCustomAligned(allocate, release);
    // The first step of a level builds every collider of it: room for them is taken now, while loading,
    // rather than block by block inside that frame.
    if (t_poolGone) return;
    for (int c = 0; c < ClassCount && BlockBytes[c] <= ReservedUpTo; ++c)
        while (t_pool.counts[c] < (BlockBytes[c] <= 256 ? ReservedSmall : ReservedLarger)) {
            char* raw = static_cast<char*>(std::malloc(BlockBytes[c]));
            if (!raw) return;
            keep(c, raw);
        }
#endif
}

}  // namespace engine
