// Reading the dump's view of an object: the demo's story reads the game this way, and a test holds the
// solver's record to it.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace app {

/// The fields of the first component of `type` on a dumped object, or null when it has none.
inline const nlohmann::ordered_json* componentFields(const nlohmann::ordered_json& entry,
                                                     std::string_view type) {
    if (!entry.is_object()) return nullptr;
    for (const nlohmann::ordered_json& c : entry["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

}  // namespace app
