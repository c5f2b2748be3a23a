// The game's clips by name, synthesized from the sound descriptions of the design data at load.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio.h"

namespace engine {

/// Every clip of a sounds file, shared by the components that refer to them by name.
class AudioBank {
  public:
    /// Name of the sounds file inside the data folder.
    static constexpr std::string_view FileName = "sounds.json";

    /// Outcome of a load.
    struct LoadResult {
        std::string error;  ///< empty on success; else "<file>: <json pointer>: expected ..."
        /// True when every description loaded.
        bool ok() const { return error.empty(); }
    };

    /// Reads a sounds file: one object whose keys are clip names and whose values are descriptions.
    /// On failure nothing is added and the error names the file and the bad value.
    LoadResult loadFile(const std::filesystem::path& file);
    /// Same as loadFile() for a document already read; `source` names it in errors.
    LoadResult loadJson(const nlohmann::json& document, std::string_view source);

    /// The clip of a name, or null when there is none.
    platform::AudioClipRef clip(std::string_view name) const;
    /// Adds or replaces a clip under its own name.
    void add(platform::AudioClipRef clip);
    /// Every clip name, sorted.
    std::vector<std::string> names() const;

  private:
    std::map<std::string, platform::AudioClipRef, std::less<>> m_clips;
};

}  // namespace engine
