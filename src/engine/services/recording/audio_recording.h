// The audio output of tests and headless runs: every play is recorded, nothing is heard.
#pragma once

#include "platform/audio.h"

namespace engine {

/// Records each one-shot as a "sound" event (clip, volume scale, source, frame) and each start or stop of
/// a source's own clip as "sound" with a call name; a decoration source's as "decorationSound".
class RecordingAudioOutput : public platform::AudioOutput {
  public:
    void playOneShot(const platform::AudioSource& source, const platform::AudioClip& clip,
                     float volumeScale) override;
    void play(const platform::AudioSource& source) override;
    void stop(const platform::AudioSource& source) override;
};

}  // namespace engine
