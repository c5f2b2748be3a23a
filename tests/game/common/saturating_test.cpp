/*
 * Pins the edge behaviour of the integer helpers: sums clamp to the 64-bit range, the next level
 * number stops at the 32-bit maximum, and differences come back as text.
 */
#include "game/common/saturating.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using I64 = std::numeric_limits<std::int64_t>;
using I32 = std::numeric_limits<std::int32_t>;

TEST(Saturating, SumsStopAtTheEndsAndDifferencesAreExact) {
    EXPECT_EQ(game::saturatingAdd(I64::max(), 1), I64::max());
    EXPECT_EQ(game::saturatingAdd(I64::max() - 5, 10), I64::max());
    EXPECT_EQ(game::saturatingAdd(I64::min(), -150), I64::min());
    EXPECT_EQ(game::saturatingAdd(100, -150), -50);
    EXPECT_EQ(game::nextLevelNumber(I32::max()), I32::max());
    EXPECT_EQ(game::nextLevelNumber(I32::max() - 1), I32::max());
    EXPECT_EQ(game::nextLevelNumber(-1), 0);
    // The result is 2^64 - 1, beyond any signed 64-bit value, so plain subtraction would overflow.
    EXPECT_EQ(game::differenceText(I64::max(), I64::min()), "18446744073709551615");
    EXPECT_EQ(game::differenceText(I64::min(), I64::max()), "-18446744073709551615");
    EXPECT_EQ(game::differenceText(185, 100), "85");
    EXPECT_EQ(game::differenceText(0, 0), "0");
}

}  // namespace
