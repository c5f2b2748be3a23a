// Sound descriptions: what a synthesized clip sounds like (length, envelope, pitch, waveform), and how
// a bad description or sounds file is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/bank.h"
#include "engine/core/log_capture.h"
#include "engine/audio/sound_synth.h"

using engine::SoundDescription;
using engine::Waveform;

namespace {

// Counts the steps from below zero to zero or above, one per cycle, so the count divided by the
// time covered is the mean frequency. Both samples of a pair lie in [from, to), which is why the
// loop starts at from + 1; to must not exceed the size of s.
int risingZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

TEST(SoundSynth, ClipHasItsDurationSilentEndsAndItsPeakVolume) {
    SoundDescription d;
    d.waveform = Waveform::Square;
    // At 44100 samples a second 441 Hz makes a cycle of exactly 100 samples, so sample 1102, read
    // below, is the third of its cycle and well away from a jump of the square wave.
    d.frequencyStart = d.frequencyEnd = 441;
    d.duration = 0.5f;
    // The fade-in covers 0.05 * 44100 = 2205 samples, which puts its middle at sample 1102, where
    // the level is about 0.5 * 0.6 = 0.3.
    d.attack = 0.05f;
    d.decay = 0.1f;
    d.volume = 0.6f;
    auto clip = engine::synthesizeSound("beep", d);
    EXPECT_EQ(clip.name, "beep");
    EXPECT_EQ(clip.samples().size(), 22050u);
    EXPECT_FLOAT_EQ(clip.length(), 0.5f);
    EXPECT_NEAR(clip.samples().front(), 0.0f, 1e-6f);
    EXPECT_NEAR(clip.samples().back(), 0.0f, 1e-3f);
    float peak = 0;
    // A square wave swings to both sides of zero, so the peak is taken from absolute values.
    for (float v : clip.samples()) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.6f, 1e-4f);
    // Half way in the fade-in the level is half the peak.
    EXPECT_NEAR(std::fabs(clip.samples()[1102]), 0.3f, 0.01f);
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
    // The slide is linear, 200 + 800t Hz. Over the first tenth the mean is 240 Hz, or 24 cycles in
    // 0.1 s; over the last it is 960 Hz, or 96 cycles. A slide by equal ratios would give only
    // about 92 at the end and fail. The tolerance of 2 takes up cycles cut at the edges.
    EXPECT_NEAR(risingZeroCrossings(clip.samples(), 0, tenth), 24, 2);  // ~240 Hz over the first 0.1 s
    EXPECT_NEAR(risingZeroCrossings(clip.samples(), clip.samples().size() - tenth, clip.samples().size()), 96, 2);
}

TEST(SoundSynth, NoiseDependsOnTheNameOnly) {
    SoundDescription d;
    d.waveform = Waveform::Noise;
    d.frequencyStart = d.frequencyEnd = 8000;
    auto a = engine::synthesizeSound("splash", d);
    // Both lines use the same description, so equal samples show that the noise repeats from call
    // to call, and the differing ones below can only come from the name.
    EXPECT_EQ(a.samples(), engine::synthesizeSound("splash", d).samples());
    EXPECT_NE(a.samples(), engine::synthesizeSound("other", d).samples());
}

TEST(SoundSynth, BadDescriptionsNameTheFieldAndWhatWasExpected) {
    struct Case {
        const char* json;
        // Being a substring, it may stop early: the row for a negative duration leaves out the
        // limits, so changing them in the parser does not break this test.
        const char* error;  // substring
    };
    // The rows cover missing fields, wrong types, values out of range, an unknown waveform, a
    // misspelt field and a value that is no object. The misspelt "volumn" has to be refused, since
    // ignoring it would leave the sound at its default volume without a word.
    const Case cases[] = {
        {R"({"duration": 0.2})", "/jump/frequencyStart: expected a number (missing)"},
        {R"({"frequencyStart": 440})", "/jump/duration: expected a number (missing)"},
        {R"({"frequencyStart": "high", "duration": 0.2})", "/jump/frequencyStart: expected a number, found string"},
        {R"({"frequencyStart": 440, "duration": 0.2, "volume": 2})", "/jump/volume: expected a number from 0 to 1"},
        {R"({"frequencyStart": 440, "duration": -1})", "/jump/duration: expected a number from"},
        {R"({"frequencyStart": 440, "duration": 0.2, "waveform": "triangle"})", "/jump/waveform: expected \"sine\""},
        {R"({"frequencyStart": 440, "duration": 0.2, "volumn": 1})", "/jump/volumn: unknown field"},
        {R"([1, 2])", "/jump: expected a sound description object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto r = engine::parseSoundDescription(nlohmann::json::parse(c.json), "/jump");
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    // Only frequencyStart and duration are required; everything else, the waveform included, may
    // be left out.
    auto ok = engine::parseSoundDescription(nlohmann::json::parse(R"({"frequencyStart": 300, "duration": 0.1})"), "/x");
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_FLOAT_EQ(ok.description.frequencyEnd, 300) << "no slide unless asked";
}

TEST(AudioBank, LoadsEveryClipOrNoneAndNamesTheFile) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "holdfast-audio-bank";
    std::filesystem::create_directories(dir);
    const auto good = dir / "good.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before loadFile reads it.
    std::ofstream(good) << R"({"coin": {"waveform": "square", "frequencyStart": 900, "frequencyEnd": 1400, "duration": 0.12},
                              "fall": {"frequencyStart": 500, "frequencyEnd": 80, "duration": 0.8}})";
    engine::AudioBank bank;
    ASSERT_TRUE(bank.loadFile(good).ok());
    EXPECT_EQ(bank.names(), (std::vector<std::string>{"coin", "fall"}));
    EXPECT_NEAR(bank.clip("fall")->length(), 0.8f, 1e-4f);
    EXPECT_EQ(bank.clip("missing"), nullptr);

    const auto bad = dir / "bad.json";
    // "hit" is valid and only "ouch" lacks its frequencyStart, so an empty bank afterwards shows
    // that one bad entry discards the good ones too.
    std::ofstream(bad) << R"({"hit": {"frequencyStart": 440, "duration": 0.1}, "ouch": {"duration": 0.1}})";
    // The capture has to exist before the load, or the error logged by loadFile would be missed.
    engine::LogCapture logs;
    engine::AudioBank other;
    auto r = other.loadFile(bad);
    EXPECT_NE(r.error.find(bad.string() + ": /ouch/frequencyStart"), std::string::npos) << r.error;
    EXPECT_TRUE(other.names().empty()) << "nothing of a bad file is kept";
    EXPECT_TRUE(logs.contains("[audio]", platform::LogLevel::Error));
    EXPECT_FALSE(other.loadFile(dir / "absent.json").ok());
}

TEST(AudioBank, GameSoundsFileLoads) {
    engine::LogCapture logs;
    engine::AudioBank bank;
    auto r = bank.loadFile(std::filesystem::path(HOLDFAST_DATA_DIR) / engine::AudioBank::FileName);
    ASSERT_TRUE(r.ok()) << r.error;
    // With no names the loop below would pass without checking anything.
    ASSERT_FALSE(bank.names().empty());
    for (const auto& name : bank.names()) EXPECT_GT(bank.clip(name)->length(), 0.0f) << name;
}

}  // namespace

namespace {

TEST(AudioClipSamples, AreMadeOnceAndOnlyWhenAsked) {
    int made = 0;
    // The clip is given its sample count up front, so length() can answer 4410 / 44100 = 0.1 s
    // without calling the function that makes the samples.
    const platform::AudioClip clip("beep", 4410, [&made] {
        ++made;
        return std::vector<float>(4410, 0.25f);
    });
    EXPECT_FLOAT_EQ(clip.length(), 0.1f);  // a recording output needs only the length
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip.samples().size(), 4410u);
    // The second read must reuse the samples of the first; otherwise made would be 2 below.
    EXPECT_EQ(clip.samples().size(), 4410u);
    EXPECT_EQ(made, 1);
}

}  // namespace
