// Bullet's blocks come from the engine's lists: they must read as calloc's did (zeroed, aligned as asked,
// whole), also when a block comes back dirty and goes out again, and blocks Bullet made before the engine
// took over must still be freed the way they were made.
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/physics/bullet_memory.h"

namespace {

bool allZero(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(BulletMemory, BlocksComeZeroedAndAlignedAgainAfterUse) {
    engine::installBulletMemory();
    struct Case {
        std::size_t size;
        int alignment;
    };
    const Case cases[] = {{1, 16},    {16, 16},   {17, 16},    {100, 16},    {240, 16}, {241, 16},
                          {1000, 16}, {5000, 16}, {16368, 16}, {100000, 16}, {48, 64},  {3000, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, aligned to " << c.alignment);
        for (int round = 0; round < 3; ++round) {  // the later rounds get blocks that were used and dirtied
            std::vector<void*> blocks;
            for (int i = 0; i < 4; ++i) {
                void* p = btAlignedAlloc(c.size, c.alignment);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::uintptr_t(c.alignment), 0u);
                EXPECT_TRUE(allZero(static_cast<unsigned char*>(p), c.size));
                std::memset(p, 0xAB, c.size);  // all of it is ours to write
                blocks.push_back(p);
            }
            for (void* p : blocks) btAlignedFree(p);
        }
    }
}

TEST(BulletMemory, BlocksMadeBeforeTheEngineTookOverAreFreedAsMade) {
    btAlignedAllocSetCustomAligned(nullptr, nullptr);  // Bullet's own allocator again
    std::vector<void*> earlier;
    for (std::size_t size : {8u, 200u, 70000u}) earlier.push_back(btAlignedAlloc(size, 16));
    engine::installBulletMemory();
    for (void* p : earlier) btAlignedFree(p);
    void* p = btAlignedAlloc(200, 16);  // and the lists still work
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(static_cast<unsigned char*>(p), 200));
    btAlignedFree(p);
}

}  // namespace
