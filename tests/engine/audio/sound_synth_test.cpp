// Sound descriptions: what a synthesized clip sounds like (length, envelope, pitch, waveform), and how
// a bad description or sounds file is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/audio/bank.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/log_capture.h"

using engine::SoundDescription;
using engine::Waveform;

namespace {

// Counts the steps from below zero to zero or above in samples [from, to). A plain tone has one
// such step per period, so the count over a known time gives its pitch. The loop starts at from +
// 1 because each step looks back at its left neighbour. A clip that begins at exactly 0 gets no
// crossing for its first rise.
int risingZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

TEST(SoundSynth, ClipHasItsDurationSilentEndsAndItsPeakVolume) {
    SoundDescription d;
    d.waveform = Waveform::Square;
    // At 44100 samples a second, 441 Hz makes a period of exactly 100 samples, which lets the
    // checks below pick a phase by index.
    d.frequencyStart = d.frequencyEnd = 441;
    d.duration = 0.5f;
    d.attack = 0.05f;
    d.decay = 0.1f;
    d.volume = 0.6f;
    auto clip = engine::synthesizeSound("beep", d);
    EXPECT_EQ(clip.name, "beep");
    EXPECT_EQ(clip.samples().size(), 22050u);
    EXPECT_FLOAT_EQ(clip.length(), 0.5f);
    EXPECT_NEAR(clip.samples().front(), 0.0f, 1e-6f);
    // The end gets a wider tolerance than the start: a straight 4410-sample fade that stops one
    // step short of zero would still hold about 0.6 / 4410 = 0.00014.
    EXPECT_NEAR(clip.samples().back(), 0.0f, 1e-3f);
    float peak = 0;
    for (float v : clip.samples()) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.6f, 1e-4f);
    // Half way in the fade-in the level is half of what the same point of a period reaches after it
    // (a quarter period in, on the square's flat top: its edges ring a little, being band-limited).
    const float faded = std::fabs(clip.samples()[1125]), full = std::fabs(clip.samples()[1125 + 1500]);
    // Sample 1125 is 51% of the way through the 2205-sample attack. The 1500 samples added are 15
    // whole periods, so sample 2625 has the same phase but lies past the attack. With a straight
    // fade, faded misses an exact half by about 0.01 * 0.6 = 0.006, inside the tolerance.
    EXPECT_GT(full, 0.5f);
    EXPECT_NEAR(faded, full / 2, 0.01f);
}

// Amplitude of the part of `s` at `hz` over `n` samples from `from`: a Hann-windowed Goertzel, scaled
// so that a sine of amplitude A reads A.
double amplitudeAt(const std::vector<float>& s, std::size_t from, std::size_t n, double hz) {
    // w is the phase step per sample at hz. The loop runs the Goertzel recurrence, which carries
    // just two past states, and re and im are read from those at the end. The caller must keep
    // from + n within s, and n at least 2, as the window divides by n - 1.
    const double w = 2.0 * std::numbers::pi * hz / platform::AudioClip::SampleRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
        windowSum += hann;
        const double s0 = hann * s[from + i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
    // A sine of amplitude A gives a magnitude of A * windowSum / 2, the other half sitting at the
    // negative frequency, so doubling and dividing by the window's sum returns A.
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

TEST(SoundSynth, SquareSawAndTriangleHoldTheirHarmonicsAndNothingFoldedBack) {
    struct Case {
        Waveform waveform;
        double pitch;
        bool oddOnly;
        int falloff;  // a harmonic k's amplitude is the fundamental's / k^falloff
    };
    const Case cases[] = {
        {Waveform::Square, 3520, true, 1},
        {Waveform::Saw, 2093, false, 1},
        {Waveform::Triangle, 2960, true, 2},
    };
    constexpr double Rate = platform::AudioClip::SampleRate;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.waveform));
        SoundDescription d;
        d.waveform = c.waveform;
        d.frequencyStart = d.frequencyEnd = float(c.pitch);
        d.duration = 1.0f;
        d.attack = d.decay = 0.01f;
        d.volume = 0.5f;
        const std::vector<float> s = engine::synthesizeSamples("tone", d);
        // Samples 11025 to 33074 of 44100 stay far from the 441-sample fades, which would spread
        // energy around each harmonic.
        const std::size_t from = 11025, n = 22050;  // the steady middle
        const double fundamental = amplitudeAt(s, from, n, c.pitch);
        // The checks below are relative to this level, so a silent clip must stop the test here.
        // At a peak of 0.5 the ideal saw has the weakest fundamental of the three, 2 / pi * 0.5 =
        // 0.32.
        ASSERT_GT(fundamental, 0.2);
        for (int k = 2; k * c.pitch < 3.0 * Rate; ++k) {
            if (c.oddOnly && k % 2 == 0) continue;
            const double f = k * c.pitch;
            // Multiplying by k^falloff undoes the expected drop: a square's third harmonic is a
            // third of the fundamental, times 3 gives 1; a triangle's is a ninth, times 9 gives 1.
            // Harmonics from 16000 Hz to half the rate, such as the square's fifth at 17600 Hz,
            // fall in neither branch.
            if (f < 16000) {
                // Below the top of the band the shape keeps its harmonics at their own levels.
                EXPECT_NEAR(amplitudeAt(s, from, n, f) * std::pow(k, c.falloff) / fundamental, 1.0, 0.03)
                    << "harmonic " << k;
            } else if (f > Rate / 2) {
                // Above half the sample rate a harmonic would fold back to here: nothing may be there.
                const double folded = std::abs(f - std::round(f / Rate) * Rate);
                // For the square, k = 7 is 24640 Hz and folds to |24640 - 44100| = 19460 Hz. The
                // nearest multiple of 3520 is 21120 Hz, 1660 Hz away, so energy at 19460 Hz does
                // not belong to the shape.
                const double nearest = std::round(folded / c.pitch) * c.pitch;
                if (std::abs(folded - nearest) < 50) continue;  // on a real harmonic: cannot tell apart
                EXPECT_LT(amplitudeAt(s, from, n, folded), fundamental * 1e-3)
                    << "harmonic " << k << " folded back to " << folded << " Hz";
            }
        }
    }
}

TEST(SoundSynth, ALoopRunsFromItsEndIntoItsStartWithoutASeam) {
    // Attack and decay must be 0 here: a fade to silence would bring both ends to zero and hide a
    // seam whether or not the blend works.
    auto loop = engine::parseSoundDescription(
        nlohmann::json::parse(
            R"({"waveform": "sine", "frequencyStart": 441, "duration": 0.1013, "attack": 0, "decay": 0,
                "volume": 0.5, "loopBlend": 0.02})"),
        "/rumble");
    ASSERT_TRUE(loop.ok()) << loop.error;
    const platform::AudioClip clip = engine::synthesizeSound("rumble", loop.description);
    const std::vector<float>& s = clip.samples();
    EXPECT_EQ(s.size(), clip.sampleCount());
    // 4467 samples for the duration less 882 for the blend leave 3585.
    EXPECT_EQ(s.size(), std::size_t(std::lround(0.1013 * 44100)) - std::size_t(std::lround(0.02 * 44100)))
        << "the blended end is cut off";
    // The largest change between neighbours is the yardstick for the join, about 0.5 * 2 * pi /
    // 100 = 0.03 for this sine.
    float step = 0;
    for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), step)
        << "from the last sample to the first, as within the clip";

    // Without the blend a period that does not fit the length jumps at the join.
    loop.description.loopBlend = 0;
    const std::vector<float> plain = engine::synthesizeSamples("rumble", loop.description);
    // 4467 samples are 44.67 periods, so a sine that starts at 0 would stop near -0.42, more than
    // ten normal steps from its start.
    EXPECT_GT(std::abs(plain.front() - plain.back()), 3 * step);

    // The limit in the message is half the duration, 0.1 / 2 = 0.05, and 0.06 is just over it.
    auto bad = engine::parseSoundDescription(
        nlohmann::json::parse(R"({"frequencyStart": 441, "duration": 0.1, "loopBlend": 0.06})"), "/r");
    EXPECT_NE(bad.error.find("/r/loopBlend: expected a number from 0 to 0.05"), std::string::npos)
        << bad.error;
}

TEST(SoundSynth, PitchSlidesFromStartToEndFrequency) {
    SoundDescription d;
    d.waveform = Waveform::Sine;
    d.frequencyStart = 200;
    d.frequencyEnd = 1000;
    d.duration = 1.0f;
    d.attack = d.decay = 0;
    auto clip = engine::synthesizeSound("sweep", d);
    const std::size_t tenth = clip.samples().size() / 10;
    EXPECT_NEAR(risingZeroCrossings(clip.samples(), 0, tenth), 24, 2);  // ~240 Hz over the first 0.1 s
    // On a straight slide the last tenth runs from 920 to 1000 Hz, 96 periods in 0.1 s. A slide by
    // equal ratios would average about 924 Hz there and give 92, outside the tolerance.
    EXPECT_NEAR(risingZeroCrossings(clip.samples(), clip.samples().size() - tenth, clip.samples().size()), 96,
                2);
}

TEST(SoundSynth, NoiseDependsOnTheNameOnly) {
    SoundDescription d;
    d.waveform = Waveform::Noise;
    d.frequencyStart = d.frequencyEnd = 8000;
    auto a = engine::synthesizeSound("splash", d);
    // The samples are compared for exact equality, so the noise must be a repeatable sequence:
    // drawing on the clock or on random state shared between calls would fail here.
    EXPECT_EQ(a.samples(), engine::synthesizeSound("splash", d).samples());
    EXPECT_NE(a.samples(), engine::synthesizeSound("other", d).samples());
}

TEST(SoundSynth, BadDescriptionsNameTheFieldAndWhatWasExpected) {
    struct Case {
        const char* json;
        const char* error;  // substring
    };
    const Case cases[] = {
        {R"({"duration": 0.2})", "/jump/frequencyStart: expected a number (missing)"},
        {R"({"frequencyStart": 440})", "/jump/duration: expected a number (missing)"},
        {R"({"frequencyStart": "high", "duration": 0.2})",
         "/jump/frequencyStart: expected a number, found string"},
        {R"({"frequencyStart": 440, "duration": 0.2, "volume": 2})",
         "/jump/volume: expected a number from 0 to 1"},
        {R"({"frequencyStart": 440, "duration": -1})", "/jump/duration: expected a number from"},
        {R"({"frequencyStart": 440, "duration": 0.2, "waveform": "hum"})",
         "/jump/waveform: expected \"sine\""},
        {R"({"frequencyStart": 440, "duration": 0.2, "volumn": 1})", "/jump/volumn: unknown field"},
        {R"([1, 2])", "/jump: expected a sound description object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The pointer passed in, /jump, must come back at the front of each message, so that the
        // reader learns which sound is wrong.
        auto r = engine::parseSoundDescription(nlohmann::json::parse(c.json), "/jump");
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    // Two fields are enough; the others are optional, and frequencyEnd takes its value from
    // frequencyStart.
    auto ok = engine::parseSoundDescription(
        nlohmann::json::parse(R"({"frequencyStart": 300, "duration": 0.1})"), "/x");
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_FLOAT_EQ(ok.description.frequencyEnd, 300) << "no slide unless asked";
}

TEST(AudioBank, LoadsEveryClipOrNoneAndNamesTheFile) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "holdfast-audio-bank";
    std::filesystem::create_directories(dir);
    const auto good = dir / "good.json";
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // loadFile opens it. Opening also truncates what an earlier run left in this fixed folder.
    std::ofstream(good)
        << R"({"coin": {"waveform": "square", "frequencyStart": 900, "frequencyEnd": 1400, "duration": 0.12},
                              "fall": {"frequencyStart": 500, "frequencyEnd": 80, "duration": 0.8}})";
    engine::AudioBank bank;
    ASSERT_TRUE(bank.loadFile(good).ok());
    EXPECT_EQ(bank.names(), (std::vector<std::string>{"coin", "fall"}));
    EXPECT_NEAR(bank.clip("fall")->length(), 0.8f, 1e-4f);
    EXPECT_EQ(bank.clip("missing"), nullptr);

    const auto bad = dir / "bad.json";
    // The valid hit stands before the faulty ouch, so a bank that added clips as it read them
    // would be left holding hit.
    std::ofstream(bad) << R"({"hit": {"frequencyStart": 440, "duration": 0.1}, "ouch": {"duration": 0.1}})";
    // Must exist before the load, or the error logged during it would not be captured.
    engine::LogCapture logs;
    engine::AudioBank other;
    auto r = other.loadFile(bad);
    EXPECT_NE(r.error.find(bad.string() + ": /ouch/frequencyStart"), std::string::npos) << r.error;
    EXPECT_TRUE(other.names().empty()) << "nothing of a bad file is kept";
    EXPECT_TRUE(logs.contains("[audio]", platform::LogLevel::Error));
    EXPECT_FALSE(other.loadFile(dir / "absent.json").ok());
}

TEST(SoundSynth, NotesLayersAndTracksBuildAMixBroughtToItsVolume) {
    EXPECT_FLOAT_EQ(engine::noteFrequency("A4"), 440.0f);
    EXPECT_NEAR(engine::noteFrequency("C4"), 261.63f, 0.01f);
    EXPECT_NEAR(engine::noteFrequency("Bb3"), engine::noteFrequency("A#3"), 1e-3f);
    // No real note has frequency 0, so 0 can stand for a name that cannot be read: an unknown
    // letter, a missing or two-digit octave, lower case or nothing at all.
    for (const char* bad : {"H4", "C", "C#", "C10", "c4", ""})
        EXPECT_EQ(engine::noteFrequency(bad), 0.0f) << bad;

    // Two beats at 120 bpm: a note, a rest; a layer starts halfway.
    auto r =
        engine::parseSoundDescription(nlohmann::json::parse(R"({"duration": 1.0, "volume": 0.5, "tempo": 120,
        "layers": [{"waveform": "noise", "frequencyStart": 4000, "start": 0.5, "duration": 0.2, "cutoff": 2000}],
        "tracks": [{"waveform": "triangle", "notes": "A4 -", "pluck": 3}]})"),
                                      "/mix");
    ASSERT_TRUE(r.ok()) << r.error;
    // The layer comes first and the note second; the rest adds no tone. ASSERT guards the use of
    // tones[1] below.
    ASSERT_EQ(r.description.tones.size(), 2u);
    EXPECT_FLOAT_EQ(r.description.tones[1].start, 0.0f);
    // A beat is 60 / 120 = 0.5 s, and the note sounds for 90% of it.
    EXPECT_NEAR(r.description.tones[1].duration, 0.45f, 1e-5f) << "a note sounds for most of its beat";
    const std::vector<float> samples = engine::synthesizeSamples("mix", r.description);
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f, 1e-4f);
    EXPECT_EQ(samples.front(), 0.0f);
    EXPECT_NEAR(samples.back(), 0.0f, 1e-6f) << "nothing sounds at the end, so a loop does not click";
    // 0.47 s lies after the note's end at 0.45 and before the layer's start at 0.5, so the sum
    // there must be exactly 0.
    EXPECT_EQ(samples[std::size_t(0.47 * platform::AudioClip::SampleRate)], 0.0f) << "the rest is silent";

    struct Case {
        const char* json;
        const char* error;
    };
    // In the A4/2 row a beat lasts 1 s at tempo 60 and the number after the slash counts beats, so
    // the note needs 2 s in a 1 s sound. The layer at 0.5 overruns in the same way: 0.5 + 0.6 =
    // 1.1 s.
    const Case cases[] = {
        {R"({"duration": 1, "tracks": [{"notes": "A4"}]})", "/m/tempo: expected a number (missing)"},
        {R"({"duration": 1, "tempo": 60, "tracks": [{"notes": "A4 Q4"}]})", "/m/tracks/0/notes: \"Q4\""},
        {R"({"duration": 1, "tempo": 60, "tracks": [{"notes": "A4/x"}]})", "positive number of beats"},
        {R"({"duration": 1, "tempo": 60, "tracks": [{"notes": "A4/2"}]})", "after the sound's end"},
        {R"({"duration": 1, "layers": [{"frequencyStart": 100, "start": 0.5, "duration": 0.6}]})",
         "/m/layers/0"},
        {R"({"duration": 1, "layers": []})", "at least one layer"},
        {R"({"duration": 1, "layers": [{"frequencyStart": 100, "pitch": 2}]})", "/m/layers/0/pitch: unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto bad = engine::parseSoundDescription(nlohmann::json::parse(c.json), "/m");
        EXPECT_FALSE(bad.ok());
        EXPECT_NE(bad.error.find(c.error), std::string::npos) << bad.error;
    }
}

TEST(AudioBank, GameSoundsFileLoads) {
    engine::LogCapture logs;
    engine::AudioBank bank;
    auto r = bank.loadFile(std::filesystem::path(HOLDFAST_DATA_DIR) / engine::AudioBank::FileName);
    ASSERT_TRUE(r.ok()) << r.error;
    // With no names, both loops over the bank would pass without checking a clip.
    ASSERT_FALSE(bank.names().empty());
    for (const auto& name : bank.names()) EXPECT_GT(bank.clip(name)->length(), 0.0f) << name;
    // The theme loops: long enough not to tire, silent at both ends, never clipping.
    const platform::AudioClipRef theme = bank.clip("MainTheme");
    ASSERT_NE(theme, nullptr);
    EXPECT_GE(theme->length(), 20.0f);
    const std::vector<float>& s = theme->samples();
    EXPECT_LT(std::abs(s.front()), 1e-3f);
    EXPECT_LT(std::abs(s.back()), 1e-3f);
    for (const auto& name : bank.names()) {
        float peak = 0;
        for (float v : bank.clip(name)->samples()) peak = std::max(peak, std::abs(v));
        EXPECT_LT(peak, 1.0f) << name;
    }
}

}  // namespace

namespace {

// The clip is built from a sample count and a function that makes the samples later. length() must
// come from the count alone, 4410 / 44100 = 0.1 s, and the first samples() call must keep its
// result so that the second does not run the function again.
TEST(AudioClipSamples, AreMadeOnceAndOnlyWhenAsked) {
    // Declared before the clip, whose function holds a reference to it.
    int made = 0;
    const platform::AudioClip clip("beep", 4410, [&made] {
        ++made;
        return std::vector<float>(4410, 0.25f);
    });
    EXPECT_FLOAT_EQ(clip.length(), 0.1f);  // a recording output needs only the length
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip.samples().size(), 4410u);
    EXPECT_EQ(clip.samples().size(), 4410u);
    EXPECT_EQ(made, 1);
}

}  // namespace
