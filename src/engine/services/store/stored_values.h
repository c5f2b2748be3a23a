// The values a settings store keeps in memory, and the typed reads both stores answer from them: a
// missing key, or one stored as another kind, gives the caller's fallback.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/settings_store.h"

namespace engine {

/// Key to value, looked up by string_view without a copy.
using StoredValues = std::map<std::string, platform::StoredValue, std::less<>>;

/// The value of kind T at `key`, or null when missing or of another kind.
template <typename T>
const T* storedValue(const StoredValues& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

/// The int at `key`, else `fallback`.
inline std::int32_t storedInt(const StoredValues& values, std::string_view key, std::int32_t fallback) {
    const auto* v = storedValue<std::int32_t>(values, key);
    return v ? *v : fallback;
}

/// The float at `key`, else `fallback`.
inline float storedFloat(const StoredValues& values, std::string_view key, float fallback) {
    const auto* v = storedValue<float>(values, key);
    return v ? *v : fallback;
}

/// The string at `key`, else `fallback`.
inline std::string storedString(const StoredValues& values, std::string_view key, std::string_view fallback) {
    const auto* v = storedValue<std::string>(values, key);
    return v ? *v : std::string(fallback);
}

}  // namespace engine
