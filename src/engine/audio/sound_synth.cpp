/*
 * Checks sound descriptions read from JSON and turns them into clips whose samples are computed on
 * demand. parseSoundDescription() rejects unknown fields and reads the numbers through
 * FieldReader, which keeps the first error. synthesizeSound() fixes the clip's length at once but
 * only stores a function for the samples. When that function runs, synthesizeSamples() steps a
 * phase through the waveform, bends its pitch and shapes it with the fades. Results depend only on
 * the name and the description.
 */
#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <fmt/format.h>

namespace engine {

namespace {

// Long enough for any effect or a short looping theme; guards against a typo making minutes of samples.
constexpr float MaxDuration = 30.0f;
constexpr float MaxFrequency = 20000.0f;

// Hashing bytes as unsigned char gives the same seed whether or not plain char is signed. Zero is
// replaced by 1 because xorshift would stay at zero for ever.
std::uint32_t nameSeed(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h ? h : 1u;
}

// Advances the state and maps it onto -1 to 1: a state near zero gives about -1, the largest gives
// 1.
float nextNoise(std::uint32_t& state) {
    state ^= state << 13;  // xorshift32
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) / float(0xFFFFFFFFu) * 2.0f - 1.0f;
}

// Reads several numbers in a row without a check after each. Once error is set, further calls do
// nothing, so the first problem is the one reported. It holds references, so the object and
// pointer text must outlive it.
struct FieldReader {
    const nlohmann::json& object;
    const std::string& pointer;
    std::string error;

    // Reads a number in [min, max]; missing keys keep `out` unless the field is required.
    void number(const char* key, float& out, float min, float max, bool required) {
        if (!error.empty()) return;
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) error = fmt::format("{}/{}: expected a number (missing)", pointer, key);
            return;
        }
        if (!it->is_number()) {
            error = fmt::format("{}/{}: expected a number, found {}", pointer, key, it->type_name());
            return;
        }
        double v = it->get<double>();
        // Written as a negated test so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(v >= min && v <= max)) {
            error = fmt::format("{}/{}: expected a number from {} to {}, found {}", pointer, key, min, max, v);
            return;
        }
        out = float(v);
    }
};

}  // namespace

SoundDescriptionResult parseSoundDescription(const nlohmann::json& value, const std::string& pointer) {
    SoundDescriptionResult result;
    if (!value.is_object()) {
        result.error = fmt::format("{}: expected a sound description object, found {}", pointer, value.type_name());
        return result;
    }
    // Unknown keys are errors, so a misspelt optional field is reported instead of quietly leaving
    // the default. A new field must be added here and to the message below.
    static const char* known[] = {"waveform", "frequencyStart", "frequencyEnd", "duration", "attack", "decay", "volume"};
    for (const auto& item : value.items()) {
        const std::string& key = item.key();  // a plain name: the lambda below captures it
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return key == k; }) == std::end(known)) {
            result.error = fmt::format("{}/{}: unknown field (expected one of waveform, frequencyStart, frequencyEnd, "
                                       "duration, attack, decay, volume)", pointer, key);
            return result;
        }
    }
    SoundDescription& d = result.description;
    if (auto it = value.find("waveform"); it != value.end()) {
        // A waveform that is not a string ends in the same error as an unknown name.
        const std::string name = it->is_string() ? it->get<std::string>() : std::string();
        if (name == "sine") d.waveform = Waveform::Sine;
        else if (name == "square") d.waveform = Waveform::Square;
        else if (name == "saw") d.waveform = Waveform::Saw;
        else if (name == "noise") d.waveform = Waveform::Noise;
        else {
            result.error = fmt::format("{}/waveform: expected \"sine\", \"square\", \"saw\" or \"noise\", found {}",
                                       pointer, it->dump());
            return result;
        }
    }
    FieldReader r{value, pointer, {}};
    r.number("frequencyStart", d.frequencyStart, 1.0f, MaxFrequency, true);
    // Must come between the two reads: without frequencyEnd the tone then holds its starting pitch
    // instead of sliding to the struct's default of 440.
    d.frequencyEnd = d.frequencyStart;
    r.number("frequencyEnd", d.frequencyEnd, 1.0f, MaxFrequency, false);
    r.number("duration", d.duration, 0.001f, MaxDuration, true);
    r.number("attack", d.attack, 0.0f, MaxDuration, false);
    r.number("decay", d.decay, 0.0f, MaxDuration, false);
    r.number("volume", d.volume, 0.0f, 1.0f, false);
    // When an error is set, the description may be only partly filled.
    result.error = std::move(r.error);
    return result;
}

namespace {

// Used both for the length a clip announces and for the samples made later, so the two agree.
std::size_t sampleCountOf(const SoundDescription& d) {
    return static_cast<std::size_t>(std::lround(double(d.duration) * platform::AudioClip::SampleRate));
}

std::vector<float> synthesizeSamples(const std::string& name, const SoundDescription& d) {
    const std::size_t count = sampleCountOf(d);
    std::vector<float> samples(count);
    std::uint32_t noiseState = nameSeed(name);
    float noiseValue = nextNoise(noiseState);
    double phase = 0.0;
    const double rate = platform::AudioClip::SampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        // Runs from 0 at the first sample to exactly 1 at the last; a single sample would
        // otherwise divide by zero. Sweeping 400 to 800 Hz over five samples, the third has
        // progress 0.5 and 600 Hz.
        const double progress = count > 1 ? double(i) / double(count - 1) : 0.0;
        const double frequency = d.frequencyStart + (d.frequencyEnd - d.frequencyStart) * progress;
        double sample = 0.0;
        switch (d.waveform) {
            case Waveform::Sine: sample = std::sin(2.0 * std::numbers::pi * phase); break;
            case Waveform::Square: sample = phase < 0.5 ? 1.0 : -1.0; break;
            case Waveform::Saw: sample = 2.0 * phase - 1.0; break;
            case Waveform::Noise: sample = noiseValue; break;
        }
        // Linear fade in and out; when they overlap the quieter one wins, so the ends are always silent.
        double envelope = 1.0;
        if (d.attack > 0) envelope = std::min(envelope, t / d.attack);
        // With a duration of 0.2 and a decay of 0.05, the level at 0.175 s is 0.025 / 0.05 = 0.5.
        // A fade of zero is skipped, which also avoids dividing by zero.
        if (d.decay > 0) envelope = std::min(envelope, (double(d.duration) - t) / d.decay);
        envelope = std::clamp(envelope, 0.0, 1.0);
        samples[i] = float(sample * envelope * d.volume);

        // Phase counts periods and is added up step by step, so a changing frequency bends the
        // wave without jumps. Computing it from t and the current frequency would not follow the
        // sweep.
        phase += frequency / rate;
        if (phase >= 1.0) {
            // Keeps the fraction so no time is lost: 0.9 + 0.25 gives 1.15, which carries on at
            // 0.15.
            phase -= std::floor(phase);
            // Noise holds one random value for a whole period, so a higher frequency changes it
            // more often.
            if (d.waveform == Waveform::Noise) noiseValue = nextNoise(noiseState);
        }
    }
    return samples;
}

}  // namespace

platform::AudioClip synthesizeSound(std::string name, const SoundDescription& d) {
    const std::size_t count = sampleCountOf(d);
    // A separate copy, because name is moved into the clip in the same call that builds the
    // function. The description is captured by value, as the caller's may be gone when the samples
    // are made.
    std::string seedName = name;
    // Made the first time something plays it on a real output: a headless run never pays for it.
    return platform::AudioClip(std::move(name), count,
                               [seedName = std::move(seedName), d] { return synthesizeSamples(seedName, d); });
}

}  // namespace engine
