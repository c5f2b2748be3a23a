// Remote settings as text by key: read from remote-config.json and from --remote KEY=VALUE.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Remote values by key; later sources replace earlier ones.
class RemoteValues {
  public:
    /// Name of the file in the save folder.
    static constexpr std::string_view FileName = "remote-config.json";

    /// Reads a JSON object of key to boolean, number or string. A missing file is not an error (nothing
    /// is read); a bad one is logged with its path and what was expected, and nothing of it is kept.
    bool loadFile(const std::filesystem::path& file);
    /// Takes "KEY=VALUE"; false (and a log line) when there is no '=' or the key is empty.
    bool addOverride(std::string_view keyEqualsValue);
    /// Sets a value.
    void set(std::string key, std::string value) { m_values[std::move(key)] = std::move(value); }
    /// The text at a key.
    std::optional<std::string> find(std::string_view key) const;
    /// Every value, sorted by key.
    const std::map<std::string, std::string, std::less<>>& all() const { return m_values; }

    /// "true"/"1"/"yes"/"on" and "false"/"0"/"no"/"off" (any case); empty for anything else.
    static std::optional<bool> parseBool(std::string_view text);

  private:
    std::map<std::string, std::string, std::less<>> m_values;
};

}  // namespace engine
