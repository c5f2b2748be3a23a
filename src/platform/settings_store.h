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

/// Persistent settings; every write is committed when the call returns (or, inside a batch, when the
/// batch ends), and a kill of the process loses nothing committed.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    /// Opens a batch for its lifetime: the writes made meanwhile commit together or not at all.
    class Batch {
      public:
        /// Begins a batch on `store`.
        explicit Batch(SettingsStore& store) : m_store(store) { m_store.beginBatch(); }
        /// Ends it: the outermost batch commits its writes.
        ~Batch() { m_store.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        SettingsStore& m_store;
    };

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

    /// Starts a group of writes (nestable); reads inside it already see the group's writes.
    virtual void beginBatch() = 0;
    /// Ends the innermost group; ending the outermost commits all its writes at once, or, when that
    /// fails, none of them (reads then answer what was stored before the group).
    virtual void endBatch() = 0;

    /// The store the running game uses (asserts that one is installed).
    static SettingsStore& current();
    /// Installs the store the game uses (null to remove); the caller keeps ownership.
    static void setCurrent(SettingsStore* store);
};

}  // namespace platform
