// Counters that stop at the top of their range instead of wrapping: the coin balance and the level
// number only ever grow in play, and a wrapped value would show a negative balance or level.
#pragma once

#include <cstdint>
#include <string>

namespace game {

/// a + b, held within the range of a 64-bit balance.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);

/// level + 1, held at the largest 32-bit level.
std::int32_t nextLevelNumber(std::int32_t level);

/// The decimal text of a − b, exact for any two balances (the difference may not fit in 64 bits).
std::string differenceText(std::int64_t a, std::int64_t b);

}  // namespace game
