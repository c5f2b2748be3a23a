// Sound clips, the audio source component that plays them, and the output the engine mixes them on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {

/// A sound: mono float samples at a fixed rate, synthesized from a sound description when data loads.
struct AudioClip {
    /// Samples per second of every clip.
    static constexpr int SampleRate = 44100;

    AudioClip() = default;
    /// A clip of the given samples.
    AudioClip(std::string clipName, std::vector<float> samples);
    /// A clip of `sampleCount` samples that `make` produces the first time they are needed: a headless
    /// run, which only records what plays, never makes them.
    AudioClip(std::string clipName, std::size_t sampleCount, std::function<std::vector<float>()> make);

    /// Name the design data refers to the clip by.
    std::string name;

    /// Mono samples in [-1, 1].
    const std::vector<float>& samples() const;
    /// Replaces the samples.
    void setSamples(std::vector<float> samples);
    /// Number of samples (known without making them).
    std::size_t sampleCount() const { return m_count; }
    /// Length in seconds.
    float length() const { return float(m_count) / float(SampleRate); }

  private:
    std::size_t m_count = 0;
    mutable std::vector<float> m_samples;
    mutable std::function<std::vector<float>()> m_make;
};

/// Clips are shared between the components that hold them.
using AudioClipRef = std::shared_ptr<const AudioClip>;

/// Plays clips: one-shot effects layered on each other, or one clip of its own that can loop.
class AudioSource : public ComponentOf<AudioSource> {
  public:
    static constexpr std::string_view TypeName = "AudioSource";

    /// The source's own clip, played by play().
    AudioClipRef clip;
    /// Volume of everything this source plays, 0-1.
    float volume = 1.0f;
    /// play() repeats the clip until stopped.
    bool loop = false;
    /// play() is called as the source becomes enabled.
    bool playOnAwake = false;

    /// Plays a clip once at volume × volumeScale, over whatever else is playing.
    void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    /// Starts the source's own clip from the beginning.
    void play();
    /// Stops the source's own clip.
    void stop();
    /// True while the source's own clip plays (a looping clip plays until stopped).
    bool isPlaying() const;
    /// Sets `volume` (clamped to 0-1); the own clip, if it plays, follows at once.
    void setVolume(float value);

    /// Marks what the source plays as decoration (a clang, the lava's rumble): it changes nothing the
    /// game decides, so the run's record lists it as "decorationSound", apart from the game's sounds.
    void setDecoration(bool decoration) { m_decoration = decoration; }
    /// True for a decoration source.
    bool decoration() const { return m_decoration; }

    /// Starts the own clip when playOnAwake is set.
    void onEnable() override;
    /// Stops the own clip.
    void onDisable() override;

  private:
    bool m_playing = false;
    bool m_decoration = false;
    float m_startedAt = 0.0f;
};

/// Where the engine sends what audio sources play (the recording back end, or the mixer).
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    /// A one-shot clip started on `source` at a volume scale (the source's own volume applies on top).
    virtual void playOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale) = 0;
    /// The source's own clip started.
    virtual void play(const AudioSource& source) = 0;
    /// The source's own clip stopped.
    virtual void stop(const AudioSource& source) = 0;
    /// The source's volume changed (its own clip may be playing). Not recorded: a fade would fill the
    /// record with a line per frame.
    virtual void volumeChanged(const AudioSource& source) { (void)source; }

    /// The output in use (the engine's recording output when none was installed).
    static AudioOutput& current();
    /// Installs the output (null restores the default); the caller keeps ownership.
    static void setCurrent(AudioOutput* output);
};

}  // namespace platform
