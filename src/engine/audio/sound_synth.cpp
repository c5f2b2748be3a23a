#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <fmt/format.h>

namespace engine {

namespace {

// Long enough for any effect or a looping theme; guards against a typo making minutes of samples.
constexpr float MaxDuration = 60.0f;
constexpr float MaxFrequency = 20000.0f;
constexpr double VibratoRate = 5.5;  // Hz of the pitch wobble
constexpr float Gate = 0.9f;         // share of a note's length that sounds, so repeated notes part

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

struct FieldReader {
    const nlohmann::json& object;
    const std::string& pointer;
    std::string& error;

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
        if (!(v >= min && v <= max)) {
            error =
                fmt::format("{}/{}: expected a number from {} to {}, found {}", pointer, key, min, max, v);
            return;
        }
        out = float(v);
    }

    void waveform(Waveform& out) {
        if (!error.empty()) return;
        auto it = object.find("waveform");
        if (it == object.end()) return;
        const std::string name = it->is_string() ? it->get<std::string>() : std::string();
        if (name == "sine")
            out = Waveform::Sine;
        else if (name == "square")
            out = Waveform::Square;
        else if (name == "saw")
            out = Waveform::Saw;
        else if (name == "triangle")
            out = Waveform::Triangle;
        else if (name == "noise")
            out = Waveform::Noise;
        else
            error = fmt::format(
                "{}/waveform: expected \"sine\", \"square\", \"saw\", \"triangle\" or \"noise\", "
                "found {}",
                pointer, it->dump());
    }

    // Every key must be one of `known`.
    void only(std::initializer_list<const char*> known) {
        if (!error.empty()) return;
        for (const auto& item : object.items()) {
            const std::string& key = item.key();  // a plain name: the lambda below captures it
            if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) !=
                known.end())
                continue;
            std::string list;
            for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            error = fmt::format("{}/{}: unknown field (expected one of {})", pointer, key, list);
            return;
        }
    }
};

// The envelope, filter and vibrato fields a layer and a track share.
void readShape(FieldReader& r, SoundTone& t) {
    r.waveform(t.waveform);
    r.number("attack", t.attack, 0.0f, MaxDuration, false);
    r.number("decay", t.decay, 0.0f, MaxDuration, false);
    r.number("pluck", t.pluck, 0.0f, 1000.0f, false);
    r.number("cutoff", t.cutoff, 0.0f, MaxFrequency, false);
    r.number("vibrato", t.vibrato, 0.0f, 0.5f, false);
    r.number("volume", t.volume, 0.0f, 1.0f, false);
}

void readLayers(const nlohmann::json& layers, const std::string& pointer, SoundDescription& d,
                std::string& error) {
    if (!layers.is_array()) {
        error = fmt::format("{}: expected an array of tone objects, found {}", pointer, layers.type_name());
        return;
    }
    for (std::size_t i = 0; i < layers.size() && error.empty(); ++i) {
        const std::string at = fmt::format("{}/{}", pointer, i);
        if (!layers[i].is_object()) {
            error = fmt::format("{}: expected a tone object, found {}", at, layers[i].type_name());
            return;
        }
        FieldReader r{layers[i], at, error};
        r.only({"waveform", "frequencyStart", "frequencyEnd", "start", "duration", "attack", "decay", "pluck",
                "cutoff", "vibrato", "volume"});
        SoundTone t;
        readShape(r, t);
        r.number("frequencyStart", t.frequencyStart, 1.0f, MaxFrequency, true);
        t.frequencyEnd = t.frequencyStart;
        r.number("frequencyEnd", t.frequencyEnd, 1.0f, MaxFrequency, false);
        r.number("start", t.start, 0.0f, MaxDuration, false);
        t.duration = d.duration - t.start;
        r.number("duration", t.duration, 0.001f, MaxDuration, false);
        if (error.empty() && t.start + t.duration > d.duration + 1e-4f)
            error = fmt::format("{}: expected the layer to end by the sound's end ({} s), it ends at {} s",
                                at, d.duration, t.start + t.duration);
        d.tones.push_back(t);
    }
}

void readTracks(const nlohmann::json& tracks, const std::string& pointer, float tempo, SoundDescription& d,
                std::string& error) {
    if (!tracks.is_array()) {
        error = fmt::format("{}: expected an array of tracks, found {}", pointer, tracks.type_name());
        return;
    }
    const float beat = 60.0f / tempo;
    for (std::size_t i = 0; i < tracks.size() && error.empty(); ++i) {
        const std::string at = fmt::format("{}/{}", pointer, i);
        const nlohmann::json& track = tracks[i];
        if (!track.is_object()) {
            error = fmt::format("{}: expected a track object, found {}", at, track.type_name());
            return;
        }
        FieldReader r{track, at, error};
        r.only({"name", "waveform", "attack", "decay", "pluck", "cutoff", "vibrato", "volume", "notes",
                "bend", "noteLength", "start", "repeat"});
        SoundTone shape;
        readShape(r, shape);
        float bend = 1.0f, noteLength = 0.0f, start = 0.0f, repeat = 1.0f;
        r.number("bend", bend, 0.01f, 100.0f, false);
        r.number("noteLength", noteLength, 0.0f, MaxDuration, false);
        r.number("start", start, 0.0f, MaxDuration, false);
        r.number("repeat", repeat, 1.0f, 1000.0f, false);
        if (!error.empty()) return;
        auto notes = track.find("notes");
        if (notes == track.end() || !notes->is_string()) {
            error = fmt::format("{}/notes: expected a string of notes like \"C4 E4/2 - G4\"", at);
            return;
        }
        const std::string text = notes->get<std::string>();
        float time = start;
        for (int pass = 0; pass < int(repeat) && error.empty(); ++pass) {
            std::size_t pos = 0;
            while (error.empty()) {
                pos = text.find_first_not_of(" \t\n|", pos);
                if (pos == std::string::npos) break;
                const std::size_t end = std::min(text.find_first_of(" \t\n|", pos), text.size());
                const std::string token = text.substr(pos, end - pos);
                pos = end;
                const std::size_t slash = token.find('/');
                const std::string name = token.substr(0, slash);
                float beats = 1.0f;
                if (slash != std::string::npos) {
                    char* stop = nullptr;
                    beats = std::strtof(token.c_str() + slash + 1, &stop);
                    if (*stop != '\0' || !(beats > 0.0f)) {
                        error = fmt::format("{}/notes: \"{}\": expected a positive number of beats after /",
                                            at, token);
                        break;
                    }
                }
                const float length = beats * beat;
                if (name != "-") {
                    const float f = noteFrequency(name);
                    if (f <= 0.0f) {
                        error = fmt::format(
                            "{}/notes: \"{}\": expected a note like C4, F#3 or Bb5, or - for a rest", at,
                            token);
                        break;
                    }
                    SoundTone t = shape;
                    t.frequencyStart = f;
                    t.frequencyEnd = std::min(f * bend, MaxFrequency);
                    t.start = time;
                    t.duration = noteLength > 0.0f ? noteLength : length * Gate;
                    if (t.start + t.duration > d.duration + 1e-4f) {
                        error = fmt::format("{}/notes: \"{}\" ends at {:.3f} s, after the sound's end ({} s)",
                                            at, token, t.start + t.duration, d.duration);
                        break;
                    }
                    d.tones.push_back(t);
                }
                time += length;
            }
        }
    }
}

}  // namespace

float noteFrequency(std::string_view note) {
    static constexpr int Semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return 0.0f;
    int semitone = Semitones[note[0] - 'A'];
    std::size_t i = 1;
    if (note[i] == '#')
        semitone += 1, ++i;
    else if (note[i] == 'b')
        semitone -= 1, ++i;
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '9') return 0.0f;
    const int midi = (note[i] - '0' + 1) * 12 + semitone;
    return float(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

SoundDescriptionResult parseSoundDescription(const nlohmann::json& value, const std::string& pointer) {
    SoundDescriptionResult result;
    if (!value.is_object()) {
        result.error =
            fmt::format("{}: expected a sound description object, found {}", pointer, value.type_name());
        return result;
    }
    SoundDescription& d = result.description;
    std::string& error = result.error;
    FieldReader r{value, pointer, error};
    r.only({"waveform", "frequencyStart", "frequencyEnd", "duration", "attack", "decay", "volume", "layers",
            "tracks", "tempo", "loopBlend"});
    const bool mixed = value.contains("layers") || value.contains("tracks");
    r.waveform(d.waveform);
    r.number("frequencyStart", d.frequencyStart, 1.0f, MaxFrequency, !mixed);
    d.frequencyEnd = d.frequencyStart;
    r.number("frequencyEnd", d.frequencyEnd, 1.0f, MaxFrequency, false);
    r.number("duration", d.duration, 0.001f, MaxDuration, true);
    r.number("attack", d.attack, 0.0f, MaxDuration, false);
    r.number("decay", d.decay, 0.0f, MaxDuration, false);
    r.number("volume", d.volume, 0.0f, 1.0f, false);
    if (error.empty()) r.number("loopBlend", d.loopBlend, 0.0f, d.duration / 2.0f, false);
    float tempo = 120.0f;
    r.number("tempo", tempo, 20.0f, 400.0f, value.contains("tracks"));
    if (error.empty())
        if (auto it = value.find("layers"); it != value.end()) readLayers(*it, pointer + "/layers", d, error);
    if (error.empty())
        if (auto it = value.find("tracks"); it != value.end())
            readTracks(*it, pointer + "/tracks", tempo, d, error);
    if (error.empty() && mixed && d.tones.empty())
        error = fmt::format("{}: expected at least one layer or note", pointer);
    return result;
}

namespace {

std::size_t samplesOf(float seconds) {
    return static_cast<std::size_t>(std::lround(double(seconds) * platform::AudioClip::SampleRate));
}

// Square, saw and triangle are sums of sines: only the harmonics up to HarmonicTop are summed, so none
// lies above half the sample rate to fold back as a false tone. The top ones fade in over HarmonicFade,
// so a rising or falling pitch lets partials in and out without a click.
constexpr double HarmonicTop = 20000.0;
constexpr double HarmonicFade = 3000.0;
static_assert(HarmonicTop < platform::AudioClip::SampleRate / 2.0);

// A triangle's harmonics fall as 1/k²: past this one they are 60 dB below the fundamental and left out.
constexpr int TriangleTop = 31;

// One sample of a band-limited square, saw or triangle of `frequency` at `phase` (0-1): the shape of
// the plain waveform (square +1 then -1, saw from -1 up to 1, triangle from -1 up at the half to 1).
// 1/k for every harmonic a tone of 20 Hz or more holds (division is slow in the innermost loop).
constexpr int ReciprocalCount = 1024;
constexpr auto Reciprocals = [] {
    std::array<double, ReciprocalCount + 1> r{};
    for (int k = 1; k <= ReciprocalCount; ++k) r[std::size_t(k)] = 1.0 / k;
    return r;
}();

double reciprocal(int k) {
    return k <= ReciprocalCount ? Reciprocals[std::size_t(k)] : 1.0 / k;
}

double bandLimited(Waveform waveform, double phase, double frequency) {
    const double angle = 2.0 * std::numbers::pi * phase;
    const double c1 = std::cos(angle), s1 = std::sin(angle);
    // Square and triangle hold only odd harmonics: step two at a time.
    const int step = waveform == Waveform::Saw ? 1 : 2;
    const double cStep = step == 1 ? c1 : c1 * c1 - s1 * s1, sStep = step == 1 ? s1 : 2.0 * s1 * c1;
    int top = int(HarmonicTop / frequency);
    if (waveform == Waveform::Triangle) top = std::min(top, TriangleTop);
    const int unfaded = std::min(top, int((HarmonicTop - HarmonicFade) / frequency));
    const bool triangle = waveform == Waveform::Triangle;
    double c = c1, s = s1, sum = 0.0;  // cos and sin of k × angle, turned on by a step per harmonic
    int k = 1;
    auto next = [&] {
        const double turned = c * cStep - s * sStep;
        s = s * cStep + c * sStep;
        c = turned;
        k += step;
    };
    for (; k <= unfaded; next()) {
        const double r = reciprocal(k);
        sum += triangle ? c * r * r : s * r;
    }
    for (; k <= top; next()) {  // a smooth step down to 0 at the top
        const double x = (k * frequency - (HarmonicTop - HarmonicFade)) / HarmonicFade;
        const double r = reciprocal(k) * (1.0 - x * x * (3.0 - 2.0 * x));
        sum += triangle ? c * r * reciprocal(k) : s * r;
    }
    switch (waveform) {
        case Waveform::Square:
            return 4.0 / std::numbers::pi * sum;
        case Waveform::Saw:
            return -2.0 / std::numbers::pi * sum;
        default:
            return -8.0 / (std::numbers::pi * std::numbers::pi) * sum;
    }
}

// Adds one tone, `gain` × its own level, into `out` from its start on.
void addTone(std::vector<float>& out, const SoundTone& d, float gain, std::uint32_t seed) {
    const std::size_t first = samplesOf(d.start);
    if (first >= out.size()) return;
    const std::size_t count = std::min(samplesOf(d.duration), out.size() - first);
    std::uint32_t noiseState = seed;
    float noiseValue = nextNoise(noiseState);
    double phase = 0.0, filtered = 0.0;
    const double rate = platform::AudioClip::SampleRate;
    const double smoothing = d.cutoff > 0 ? 1.0 - std::exp(-2.0 * std::numbers::pi * d.cutoff / rate) : 1.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double progress = count > 1 ? double(i) / double(count - 1) : 0.0;
        double frequency = d.frequencyStart + (d.frequencyEnd - d.frequencyStart) * progress;
        if (d.vibrato > 0) frequency *= 1.0 + d.vibrato * std::sin(2.0 * std::numbers::pi * VibratoRate * t);
        double sample = 0.0;
        switch (d.waveform) {
            case Waveform::Sine:
                sample = std::sin(2.0 * std::numbers::pi * phase);
                break;
            case Waveform::Square:
            case Waveform::Saw:
            case Waveform::Triangle:
                sample = bandLimited(d.waveform, phase, frequency);
                break;
            case Waveform::Noise:
                sample = noiseValue;
                break;
        }
        filtered += smoothing * (sample - filtered);
        // Linear fade in and out; when they overlap the quieter one wins, so the ends are always silent.
        double envelope = 1.0;
        if (d.attack > 0) envelope = std::min(envelope, t / d.attack);
        if (d.decay > 0) envelope = std::min(envelope, (double(d.duration) - t) / d.decay);
        envelope = std::clamp(envelope, 0.0, 1.0);
        if (d.pluck > 0 && t > d.attack) envelope *= std::exp(-double(d.pluck) * (t - d.attack));
        out[first + i] += float(filtered * envelope * d.volume * gain);

        phase += frequency / rate;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            if (d.waveform == Waveform::Noise) noiseValue = nextNoise(noiseState);
        }
    }
}

}  // namespace

namespace {

// The samples of a loop are followed by their own start: the last `blend` samples are laid over the
// first ones, fading from the end into the start, and then cut off, so the join has no seam.
void blendIntoLoop(std::vector<float>& samples, std::size_t blend) {
    if (blend == 0 || blend * 2 > samples.size()) return;
    const std::size_t tail = samples.size() - blend;
    for (std::size_t i = 0; i < blend; ++i) {
        const float w = float(i) / float(blend);
        samples[i] = samples[i] * w + samples[tail + i] * (1.0f - w);
    }
    samples.resize(tail);
}

std::size_t clipSamples(const SoundDescription& d) {
    return samplesOf(d.duration) - samplesOf(d.loopBlend);
}

}  // namespace

std::vector<float> synthesizeSamples(const std::string& name, const SoundDescription& d) {
    std::vector<float> samples(samplesOf(d.duration));
    const std::uint32_t seed = nameSeed(name);
    float peak = 0.0f;
    if (d.tones.empty()) {
        SoundTone t;
        t.waveform = d.waveform;
        t.frequencyStart = d.frequencyStart;
        t.frequencyEnd = d.frequencyEnd;
        t.duration = d.duration;
        t.attack = d.attack;
        t.decay = d.decay;
        t.volume = d.volume;
        addTone(samples, t, 1.0f, seed);
        // A band-limited edge overshoots a little: the tone is brought down to peak at its volume.
        for (float s : samples) peak = std::max(peak, std::abs(s));
        if (peak > d.volume)
            for (float& s : samples) s *= d.volume / peak;
    } else {
        for (std::size_t i = 0; i < d.tones.size(); ++i)
            addTone(samples, d.tones[i], 1.0f, nameSeed(name + "#" + std::to_string(i)));
        // The mix's loudest moment is brought to the sound's volume.
        for (float s : samples) peak = std::max(peak, std::abs(s));
        if (peak > 0.0f)
            for (float& s : samples) s *= d.volume / peak;
    }
    blendIntoLoop(samples, samplesOf(d.loopBlend));
    return samples;
}

platform::AudioClip synthesizeSound(std::string name, const SoundDescription& d) {
    const std::size_t count = clipSamples(d);
    std::string seedName = name;
    // Made the first time something plays it on a real output: a headless run never pays for it.
    return platform::AudioClip(std::move(name), count, [seedName = std::move(seedName), d] {
        return synthesizeSamples(seedName, d);
    });
}

}  // namespace engine
