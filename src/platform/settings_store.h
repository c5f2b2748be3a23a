// The persistent key-value store of the player's progress: int, float and string values by key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

/// A stored value: 32-bit int, float or string.
using StoredValue = std::variant<std::int32_t, float, std::string>;

/// Persistent settings; every write is durable when the call returns.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    /// The int at `key`, or `fallback` when missing or of another kind.
    virtual std::int32_t getInt(std::string_view key, std::int32_t fallback) const = 0;
    /// The float at `key`, or `fallback` when missing or of another kind.
    virtual float getFloat(std::string_view key, float fallback) const = 0;
    /// The string at `key`, or `fallback` when missing or of another kind.
    virtual std::string getString(std::string_view key, std::string_view fallback) const = 0;
    /// Stores an int.
    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    /// Stores a float.
    virtual void setFloat(std::string_view key, float value) = 0;
    /// Stores a string.
    virtual void setString(std::string_view key, std::string_view value) = 0;
    /// True when a value is stored at `key`.
    virtual bool hasKey(std::string_view key) const = 0;
    /// The value at `key`, if any.
    virtual std::optional<StoredValue> get(std::string_view key) const = 0;
    /// Every key with its value, sorted by key.
    virtual std::vector<std::pair<std::string, StoredValue>> entries() const = 0;

    /// The store the running game uses (asserts that one is installed).
    static SettingsStore& current();
    /// Installs the store the game uses (null to remove); the caller keeps ownership.
    static void setCurrent(SettingsStore* store);
};

}  // namespace platform
