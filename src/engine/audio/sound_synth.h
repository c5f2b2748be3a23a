// Turns a short sound description (waveform, pitch sweep, envelope, volume) into clip samples.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/audio.h"

namespace engine {

/// Shape of one period of the tone.
enum class Waveform { Sine, Square, Saw, Noise };

/// A synthesized sound as design data describes it.
struct SoundDescription {
    Waveform waveform = Waveform::Sine;  ///< tone shape
    float frequencyStart = 440.0f;       ///< Hz at the start (noise: how often the value changes)
    float frequencyEnd = 440.0f;         ///< Hz at the end; the pitch slides linearly between them
    float duration = 0.2f;               ///< seconds
    float attack = 0.005f;               ///< seconds of fade-in from silence
    float decay = 0.05f;                 ///< seconds of fade-out to silence at the end
    float volume = 0.8f;                 ///< peak level, 0-1
};

/// A description read from JSON, or what was wrong with it.
struct SoundDescriptionResult {
    SoundDescription description;  ///< valid when `error` is empty
    std::string error;             ///< "<pointer>: expected ..." on failure
    /// True when the description is usable.
    bool ok() const { return error.empty(); }
};

/// Reads one description; `pointer` is the JSON pointer of `value`, used in the error text.
SoundDescriptionResult parseSoundDescription(const nlohmann::json& value, const std::string& pointer);

/// A clip of a description (mono, AudioClip::SampleRate), its samples synthesized when first needed.
/// Noise is seeded from the clip's name, so a clip sounds the same on every load.
platform::AudioClip synthesizeSound(std::string name, const SoundDescription& description);

}  // namespace engine
