// A settings store that lives only as long as the process: tests, and the fallback when no save
// folder can be used.
#pragma once

#include <map>
#include <string>

#include "engine/services/store/stored_values.h"
#include "platform/settings_store.h"

namespace engine {

/// Keeps every value in memory; same kind rules as the persistent store.
class MemorySettingsStore : public platform::SettingsStore {
  public:
    std::int32_t getInt(std::string_view key, std::int32_t fallback) const override;
    float getFloat(std::string_view key, float fallback) const override;
    std::string getString(std::string_view key, std::string_view fallback) const override;
    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    std::optional<platform::StoredValue> get(std::string_view key) const override;
    std::vector<std::pair<std::string, platform::StoredValue>> entries() const override;
    /// Writes to memory cannot fail, so a batch needs nothing but its bounds.
    void beginBatch() override { ++m_batchDepth; }
    void endBatch() override {
        if (m_batchDepth > 0) --m_batchDepth;
    }

    /// Forgets every key.
    void clear() { m_values.clear(); }

  private:
    StoredValues m_values;
    int m_batchDepth = 0;
};

}  // namespace engine
