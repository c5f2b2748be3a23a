// Sound output through SDL2_mixer on the dummy audio driver: every one-shot is started and recorded,
// nothing sounds when nothing was played, own clips loop until stopped and follow volume changes, a
// decoration source is recorded apart, and no device is no error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer_output.h"
#include "engine/core/event_recorder.h"
#include "engine/scene/runtime.h"
#include "platform/audio.h"

namespace {

platform::AudioClipRef tone(const char* name, float seconds) {
    std::vector<float> samples(std::size_t(seconds * platform::AudioClip::SampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(float(i) * 0.06f);
    return std::make_shared<platform::AudioClip>(name, std::move(samples));
}

// Chooses the audio driver for one test and puts the old choice back.
class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (m_old.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
    }

  private:
    std::string m_old;
};

class MixerOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::current()->recorder().clear();
        source = rt.scene().createObject("Speaker")->addComponent<platform::AudioSource>();
    }
    void TearDown() override { platform::AudioOutput::setCurrent(nullptr); }

    int recordedSounds() const {
        int n = 0;
        for (const auto& e : engine::Runtime::current()->recorder().events()) n += e.kind == "sound";
        return n;
    }

    engine::Runtime rt;
    platform::AudioSource* source = nullptr;
};

TEST_F(MixerOutputTest, OneShotsSoundOnTheDummyDeviceAndSilenceWhenNothingPlays) {
    AudioDriver dummy("dummy");
    engine::MixerAudioOutput mixer;
    ASSERT_TRUE(mixer.open());
    platform::AudioOutput::setCurrent(&mixer);
    EXPECT_EQ(mixer.playingChannels(), 0);
    rt.runFrames(3);
    EXPECT_EQ(mixer.playingChannels(), 0);  // the game played nothing: nothing is heard

    const platform::AudioClipRef hit = tone("hit", 2.0f);
    source->playOneShot(hit, 0.5f);
    source->playOneShot(hit, 1.0f);  // layered, not restarted
    source->playOneShot(tone("coin", 2.0f));
    EXPECT_EQ(mixer.started(), 3);
    EXPECT_EQ(mixer.playingChannels(), 3);
    EXPECT_EQ(recordedSounds(), 3);  // the dump sees window runs like headless ones

    // More one-shots than channels: the newest still start.
    for (int i = 0; i < engine::MixerAudioOutput::Channels + 4; ++i) source->playOneShot(hit);
    EXPECT_EQ(mixer.started(), 3 + engine::MixerAudioOutput::Channels + 4);
    EXPECT_EQ(mixer.playingChannels(), engine::MixerAudioOutput::Channels);
    mixer.close();
    EXPECT_EQ(mixer.playingChannels(), 0);
}

TEST_F(MixerOutputTest, OwnClipLoopsUntilStoppedWithoutStoppingOneShots) {
    AudioDriver dummy("dummy");
    engine::MixerAudioOutput mixer;
    ASSERT_TRUE(mixer.open());
    platform::AudioOutput::setCurrent(&mixer);
    source->clip = tone("music", 0.05f);
    source->loop = true;
    source->play();
    source->playOneShot(tone("hit", 2.0f));
    EXPECT_EQ(mixer.playingChannels(), 2);
    source->play();  // restarts, does not add a second loop
    EXPECT_EQ(mixer.playingChannels(), 2);
    source->stop();
    EXPECT_EQ(mixer.playingChannels(), 1);
    source->stop();  // a second stop leaves the one-shot alone
    EXPECT_EQ(mixer.playingChannels(), 1);
}

TEST_F(MixerOutputTest, AVolumeChangeReachesAPlayingLoopAndDecorationIsRecordedApart) {
    AudioDriver dummy("dummy");
    engine::MixerAudioOutput mixer;
    ASSERT_TRUE(mixer.open());
    platform::AudioOutput::setCurrent(&mixer);
    source->clip = tone("rumble", 0.05f);
    source->loop = true;
    source->setDecoration(true);
    source->setVolume(0.5f);
    EXPECT_EQ(mixer.ownChannelVolume(*source), -1) << "nothing plays yet";
    source->play();
    EXPECT_EQ(mixer.ownChannelVolume(*source), 64);
    source->setVolume(0.25f);
    EXPECT_EQ(mixer.ownChannelVolume(*source), 32) << "the loop follows at once";
    source->setVolume(3.0f);
    EXPECT_EQ(source->volume, 1.0f);
    EXPECT_EQ(mixer.ownChannelVolume(*source), 128);
    source->playOneShot(tone("clang", 0.5f));
    source->stop();

    EXPECT_EQ(recordedSounds(), 0) << "none among the game's sounds";
    std::vector<std::string> calls;
    for (const auto& e : engine::Runtime::current()->recorder().ofKind("decorationSound"))
        calls.push_back(e.fields["call"]);
    EXPECT_EQ(calls, (std::vector<std::string>{"play", "playOneShot", "stop"})) << "volume changes are not";
}

TEST_F(MixerOutputTest, NoAudioDeviceIsNoErrorAndStillRecords) {
    AudioDriver none("no-such-audio-driver");
    engine::MixerAudioOutput mixer;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mixer.open());
    testing::internal::GetCapturedStderr();
    platform::AudioOutput::setCurrent(&mixer);
    source->playOneShot(tone("hit", 0.1f));
    source->clip = tone("music", 0.1f);
    source->play();
    source->stop();
    EXPECT_EQ(mixer.started(), 0);
    EXPECT_EQ(mixer.playingChannels(), 0);
    EXPECT_EQ(recordedSounds(), 3);
}

}  // namespace
