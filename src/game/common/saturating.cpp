#include "game/common/saturating.h"

#include <limits>

namespace game {

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int32_t nextLevelNumber(std::int32_t level) {
    return level == std::numeric_limits<std::int32_t>::max() ? level : level + 1;
}

std::string differenceText(std::int64_t a, std::int64_t b) {
    // The true difference lies within ±(2^64 − 1), so its magnitude fits an unsigned 64-bit number,
    // which wrap-around subtraction gives exactly.
    const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    return a >= b ? std::to_string(ua - ub) : "-" + std::to_string(ub - ua);
}

}  // namespace game
