// Turns a sound description into clip samples: a tone (waveform, pitch sweep, envelope, filter,
// volume), or a mix of such tones laid out in time as layers and as tracks of notes (a tune).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio.h"

namespace engine {

/// Shape of one period of the tone. Square, saw and triangle hold only the harmonics below 20 Hz, so
/// none folds back below half the sample rate as a tone that is not in the note.
enum class Waveform { Sine, Square, Saw, Triangle, Noise };

/// One tone: where it starts in its sound, how long it lasts, its pitch and its envelope.
struct SoundTone {
    Waveform waveform = Waveform::Sine;  ///< tone shape
    float frequencyStart = 440.0f;       ///< Hz at the start (noise: how often the value changes)
    float frequencyEnd = 440.0f;         ///< Hz at the end; the pitch slides between them
    float start = 0.0f;                  ///< seconds from the start of the sound
    float duration = 0.2f;               ///< seconds
    float attack = 0.005f;               ///< seconds of fade-in from silence
    float decay = 0.05f;                 ///< seconds of fade-out to silence at the end
    float pluck = 0.0f;                  ///< > 0: after the attack the level falls by e every 1/pluck s
    float cutoff = 0.0f;                 ///< > 0: a low-pass filter at this many Hz softens the tone
    float vibrato = 0.0f;                ///< depth of a 5.5 Hz pitch wobble, as a share of the pitch
    float volume = 0.8f;                 ///< peak level of the tone, 0-1 (in a mix: its share)
};

/// A synthesized sound as design data describes it: one tone, or a mix of tones brought to `volume`.
struct SoundDescription {
    Waveform waveform = Waveform::Sine;  ///< a single tone: its shape (see SoundTone)
    float frequencyStart = 440.0f;       ///< a single tone: Hz at the start
    float frequencyEnd = 440.0f;         ///< a single tone: Hz at the end
    float duration = 0.2f;               ///< seconds of the whole sound
    float attack = 0.005f;               ///< a single tone: seconds of fade-in
    float decay = 0.05f;                 ///< a single tone: seconds of fade-out
    float volume = 0.8f;                 ///< peak level of the sound, 0-1
    /// > 0: the sound repeats without a seam; its last loopBlend seconds fade over its start, so the
    /// clip lasts that much less than `duration`.
    float loopBlend = 0.0f;
    /// Layers and notes of a mixed sound (empty: the single tone above). The mix is scaled so that
    /// its loudest sample is `volume`: a mix never clips.
    std::vector<SoundTone> tones;
};

/// A description read from JSON, or what was wrong with it.
struct SoundDescriptionResult {
    SoundDescription description;  ///< valid when `error` is empty
    std::string error;             ///< "<pointer>: expected ..." on failure
    /// True when the description is usable.
    bool ok() const { return error.empty(); }
};

/// Reads one description; `pointer` is the JSON pointer of `value`, used in the error text.
/// Besides the single tone's fields a description may hold "layers" (tone objects with an optional
/// "start") and "tracks" (a "tempo" in beats per minute and, per track, tone fields and "notes": a
/// string like "C4 E4/2 - G#3/0.5", a note name or "-" for a rest, "/beats" its length, default one beat).
SoundDescriptionResult parseSoundDescription(const nlohmann::json& value, const std::string& pointer);

/// The samples of a description (mono, AudioClip::SampleRate); noise is seeded from `name`.
std::vector<float> synthesizeSamples(const std::string& name, const SoundDescription& description);

/// A clip of a description, its samples synthesized when first needed.
/// Noise is seeded from the clip's name, so a clip sounds the same on every load.
platform::AudioClip synthesizeSound(std::string name, const SoundDescription& description);

/// Frequency in Hz of a note name such as "A4" (440), "C#5" or "Bb2"; 0 when it is not a note.
float noteFrequency(std::string_view note);

}  // namespace engine
