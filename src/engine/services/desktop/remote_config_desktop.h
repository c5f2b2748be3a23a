// Remote configuration of the desktop game: remote-config.json in the save folder, then --remote overrides.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "engine/services/remote_config_values.h"
#include "platform/remote_config.h"

namespace engine {

/// Answers from the loaded values; a value that is not a boolean is logged once per key.
class DesktopRemoteConfig : public platform::RemoteConfig {
  public:
    bool getBool(std::string_view key, bool fallback) override;
    std::optional<std::string> getString(std::string_view key) override;

    /// Reads remote-config.json from a folder (values already set by overrides win afterwards too:
    /// call this before applying overrides).
    void loadFolder(const std::filesystem::path& folder);
    /// The values answered from.
    RemoteValues& values() { return m_values; }

  private:
    RemoteValues m_values;
    std::set<std::string, std::less<>> m_warned;
};

}  // namespace engine
