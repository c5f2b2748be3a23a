// Float conversion checks shared by the loader and the script reader.
#include "engine/data/numbers.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/data/errors.h"

namespace engine {

// Refuses infinities and NaN first, then anything beyond float's largest value. That comparison is
// made on doubles because converting an out-of-range double to float is undefined in C++.
bool fitsFloat(double value) {
    if (!std::isfinite(value)) return false;
    if (std::abs(value) > double(std::numeric_limits<float>::max())) return false;
    // A real 0 passes, but 1e-50 does not: the cast turns it into 0.
    return value == 0.0 || static_cast<float>(value) != 0.0f;
}

// Integers count as numbers here; `out` keeps its old value on failure.
bool readFloat(const Json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    if (!fitsFloat(d)) return false;
    out = static_cast<float>(d);
    return true;
}

// Looks one level deep: nested arrays and non-number elements are skipped, not refused.
std::optional<UnfitNumber> unfitFloatIn(const Json& value, std::string_view pointer) {
    if (value.is_number()) {
        if (fitsFloat(value.get<double>())) return std::nullopt;
        return UnfitNumber{std::string(pointer), &value};
    }
    if (!value.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (value[i].is_number() && !fitsFloat(value[i].get<double>()))
            return UnfitNumber{pointerJoin(pointer, i), &value[i]};
    return std::nullopt;
}

std::string unfitFloatMessage(const Json& number) {
    return fmt::format(
        "expected a number a float can hold (finite, at most {:g} in size, and not so small it "
        "becomes 0), found {}",
        double(std::numeric_limits<float>::max()), number.dump());
}

}  // namespace engine
