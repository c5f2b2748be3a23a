/*
 * Answers each get from an in-process map and puts each set straight into it; an open batch
 * changes nothing here, so a value set inside one is readable at once.
 */
#include "engine/services/store/memory_settings_store.h"

namespace engine {

namespace {

// Finding by the view first means a std::string key is built only for a new entry. An overwrite
// replaces the kind along with the value: setInt then setString on one key leaves a string.
template <typename Map>
void put(Map& values, std::string_view key, platform::StoredValue value) {
    const auto it = values.find(key);
    if (it != values.end())
        it->second = std::move(value);
    else
        values.emplace(std::string(key), std::move(value));
}

}  // namespace

std::int32_t MemorySettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
    return storedInt(m_values, key, fallback);
}

float MemorySettingsStore::getFloat(std::string_view key, float fallback) const {
    return storedFloat(m_values, key, fallback);
}

std::string MemorySettingsStore::getString(std::string_view key, std::string_view fallback) const {
    return storedString(m_values, key, fallback);
}

void MemorySettingsStore::setInt(std::string_view key, std::int32_t value) {
    put(m_values, key, value);
}

void MemorySettingsStore::setFloat(std::string_view key, float value) {
    put(m_values, key, value);
}

void MemorySettingsStore::setString(std::string_view key, std::string_view value) {
    // Copied into an owned string, so the caller's buffer may go once this returns.
    put(m_values, key, std::string(value));
}

// True for a value of whatever kind.
bool MemorySettingsStore::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

std::optional<platform::StoredValue> MemorySettingsStore::get(std::string_view key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, platform::StoredValue>> MemorySettingsStore::entries() const {
    // A copy, so later sets do not alter a list already handed out.
    return {m_values.begin(), m_values.end()};
}

}  // namespace engine
