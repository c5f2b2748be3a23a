/*
 * Answers configuration reads from values held in memory and records each with the answer it gave.
 */
#include "engine/services/recording/remote_config_recording.h"

#include "engine/scene/runtime.h"

namespace engine {

bool RecordingRemoteConfig::getBool(std::string_view key, bool fallback) {
    const auto text = m_values.find(key);
    // A missing key and a text parseBool cannot read, such as "maybe", both end in the fallback.
    const auto parsed = text ? RemoteValues::parseBool(*text) : std::nullopt;
    const bool value = parsed.value_or(fallback);
    recordEvent("remote",
                {{"call", "getBool"}, {"key", std::string(key)}, {"default", fallback}, {"value", value}});
    return value;
}

std::optional<std::string> RecordingRemoteConfig::getString(std::string_view key) {
    auto text = m_values.find(key);
    // Null marks a missing key, apart from a stored empty text.
    recordEvent("remote", {{"call", "getString"},
                           {"key", std::string(key)},
                           {"value", text ? nlohmann::json(*text) : nlohmann::json()}});
    return text;
}

}  // namespace engine
