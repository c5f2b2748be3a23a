// The blocks scene objects and components live in: every size, freed and taken again, never shared.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/object_pool.h"

using platform::detail::poolAllocate;
using platform::detail::poolFree;

namespace {

struct Block {
    unsigned char* at;
    std::size_t bytes;
    unsigned char fill;
};

Block take(std::size_t bytes, unsigned char fill) {
    auto* at = static_cast<unsigned char*>(poolAllocate(bytes));
    std::memset(at, fill, bytes);
    return {at, bytes, fill};
}

bool intact(const Block& b) {
    for (std::size_t i = 0; i < b.bytes; ++i)
        if (b.at[i] != b.fill) return false;
    return true;
}

}  // namespace

TEST(ObjectPool, BlocksOfEverySizeStayApartAndKeepTheirContents) {
    // Neighbouring size classes, the largest pooled size and past it (the general allocator).
    const std::size_t sizes[] = {1, 15, 16, 17, 48, 200, 1023, 1024, 1025, 5000};
    std::vector<Block> blocks;
    for (int i = 0; i < 400; ++i)
        blocks.push_back(take(sizes[i % std::size(sizes)], static_cast<unsigned char>(i)));
    // Every other block back to the pool, then taken again (by other sizes too), then checked.
    for (std::size_t i = 0; i < blocks.size(); i += 2) poolFree(blocks[i].at, blocks[i].bytes);
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        blocks[i] = take(sizes[(i / 2) % std::size(sizes)], static_cast<unsigned char>(0xA5 ^ i));
    for (const Block& b : blocks) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % alignof(std::max_align_t), 0u);
        EXPECT_TRUE(intact(b)) << "a block of " << b.bytes << " bytes was written by someone else";
    }
    for (const Block& b : blocks) poolFree(b.at, b.bytes);
}
