/*
 * Answers configuration lookups from stored text values, using the caller's fallback for a boolean
 * that is missing or does not parse.
 */
#include "engine/services/desktop/remote_config_desktop.h"

#include <fmt/format.h>

#include "platform/log.h"

namespace engine {

bool DesktopRemoteConfig::getBool(std::string_view key, bool fallback) {
    const auto text = m_values.find(key);
    if (!text) return fallback;
    if (auto parsed = RemoteValues::parseBool(*text)) return *parsed;
    // insert() reports true only the first time a key goes in, so repeated reads of a bad value do
    // not flood the log.
    if (m_warned.insert(std::string(key)).second)
        platform::Log::warning(
            fmt::format("[remote] {} = \"{}\": expected true or false; using {}", key, *text, fallback));
    return fallback;
}

std::optional<std::string> DesktopRemoteConfig::getString(std::string_view key) {
    return m_values.find(key);
}

void DesktopRemoteConfig::loadFolder(const std::filesystem::path& folder) {
    const auto file = folder / RemoteValues::FileName;
    // The existence check keeps the log from claiming a read when there was no file.
    if (m_values.loadFile(file) && std::filesystem::exists(file))
        platform::Log::info(fmt::format("[remote] read {}", file.string()));
}

}  // namespace engine
