// Remote configuration of tests and headless runs: values set by hand, every read recorded.
#pragma once

#include "engine/services/remote_config_values.h"
#include "platform/remote_config.h"

namespace engine {

/// Records each read as a "remote" event (key, default, value).
class RecordingRemoteConfig : public platform::RemoteConfig {
  public:
    bool getBool(std::string_view key, bool fallback) override;
    std::optional<std::string> getString(std::string_view key) override;

    /// The values answered from.
    RemoteValues& values() { return m_values; }
    /// Shortcut: sets a value.
    void set(std::string key, std::string value) { m_values.set(std::move(key), std::move(value)); }

  private:
    RemoteValues m_values;
};

}  // namespace engine
