/*
 * Turns a JSON object of sound descriptions into named, shared clips. loadFile() reads and parses
 * the text, then hands the document to loadJson(), which checks each entry and builds its clip.
 * Clips gather in a local list and enter the map only once every entry has passed. Failures are
 * logged and also returned as text.
 */
#include "engine/audio/bank.h"

#include <fstream>

#include <fmt/format.h>

#include "engine/audio/sound_synth.h"
#include "platform/log.h"

namespace engine {

AudioBank::LoadResult AudioBank::loadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        LoadResult r{fmt::format("{}: cannot be read (expected a sounds file)", file.string())};
        platform::Log::error("[audio] " + r.error);
        return r;
    }
    // With exceptions turned off, a syntax error gives a discarded value, which is tested next.
    nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded()) {
        LoadResult r{fmt::format("{}: not valid JSON", file.string())};
        platform::Log::error("[audio] " + r.error);
        return r;
    }
    return loadJson(document, file.string());
}

AudioBank::LoadResult AudioBank::loadJson(const nlohmann::json& document, std::string_view source) {
    if (!document.is_object()) {
        LoadResult r{fmt::format("{}: (root): expected an object of clip name to sound description", source)};
        platform::Log::error("[audio] " + r.error);
        return r;
    }
    std::vector<platform::AudioClipRef> made;
    for (const auto& [name, value] : document.items()) {
        // json_pointer escapes special characters in the name: a clip called "a/b" is reported as
        // "/a~1b".
        const std::string pointer = (nlohmann::json::json_pointer() / name).to_string();
        SoundDescriptionResult parsed = parseSoundDescription(value, pointer);
        if (!parsed.ok()) {
            LoadResult r{fmt::format("{}: {}", source, parsed.error)};
            platform::Log::error("[audio] " + r.error);
            return r;
        }
        made.push_back(
            std::make_shared<const platform::AudioClip>(synthesizeSound(name, parsed.description)));
    }
    // Reached only when no entry failed, so a bad file leaves the earlier clips as they were.
    for (auto& c : made) add(std::move(c));
    return {};
}

platform::AudioClipRef AudioBank::clip(std::string_view name) const {
    auto it = m_clips.find(name);
    return it == m_clips.end() ? nullptr : it->second;
}

void AudioBank::add(platform::AudioClipRef clip) {
    if (!clip) return;
    // std::move is only a cast here, so the name can still be read as the key before the
    // assignment takes the pointer. An existing clip of that name is replaced.
    m_clips[clip->name] = std::move(clip);
}

std::vector<std::string> AudioBank::names() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : m_clips) out.push_back(name);
    return out;
}

}  // namespace engine
