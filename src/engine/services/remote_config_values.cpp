/*
 * Keeps settings as text in one map, whatever type they had in the file, and turns text into a
 * boolean only when asked. loadFile() and addOverride() write into the same map, so for a given
 * key the later call wins.
 */
#include "engine/services/remote_config_values.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace engine {

bool RemoteValues::loadFile(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code overload, a path that cannot be checked counts as missing instead of
    // throwing.
    if (!std::filesystem::exists(file, ec)) return true;
    std::ifstream in(file);
    if (!in) {
        platform::Log::warning(
            fmt::format("[remote] {}: cannot be read; remote settings keep their defaults", file.string()));
        return false;
    }
    // Passing false makes a syntax error come back as a discarded value rather than an exception.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        platform::Log::warning(
            fmt::format("[remote] {}: expected a JSON object of setting name to value; "
                        "remote settings keep their defaults",
                        file.string()));
        return false;
    }
    // Collected aside so that a bad entry leaves m_values untouched: {"a": true, "b": []} fails at
    // b, and a is not stored either.
    std::map<std::string, std::string, std::less<>> read;
    for (const auto& [key, value] : doc.items()) {
        // Numbers keep their JSON form: 1 becomes "1", which parseBool() reads as true, but 1.0
        // becomes "1.0", which it rejects.
        if (value.is_boolean())
            read[key] = value.get<bool>() ? "true" : "false";
        else if (value.is_string())
            read[key] = value.get<std::string>();
        else if (value.is_number())
            read[key] = value.dump();
        else {
            platform::Log::warning(fmt::format(
                "[remote] {}: {}: expected a boolean, number or string, found {}; "
                "remote settings keep their defaults",
                file.string(), (nlohmann::json::json_pointer() / key).to_string(), value.type_name()));
            return false;
        }
    }
    // Merges into the map: keys the file does not mention keep their values.
    for (auto& [k, v] : read) m_values[k] = std::move(v);
    return true;
}

bool RemoteValues::addOverride(std::string_view keyEqualsValue) {
    // The first '=' splits the text: "a=b=c" sets a to "b=c", and "a=" sets a to empty text.
    const auto eq = keyEqualsValue.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        platform::Log::warning(fmt::format("[remote] --remote {}: expected KEY=VALUE", keyEqualsValue));
        return false;
    }
    set(std::string(keyEqualsValue.substr(0, eq)), std::string(keyEqualsValue.substr(eq + 1)));
    return true;
}

std::optional<std::string> RemoteValues::find(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

std::optional<bool> RemoteValues::parseBool(std::string_view text) {
    std::string t(text);
    // std::tolower() needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
    if (t == "false" || t == "0" || t == "no" || t == "off") return false;
    return std::nullopt;
}

}  // namespace engine
