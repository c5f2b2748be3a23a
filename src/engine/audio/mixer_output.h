// Sound the player hears: the audio output that mixes what audio sources play on SDL2_mixer. Each
// call is also recorded as the recording output does, so the state dump shows the same sounds in
// window and headless runs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/recording/audio_recording.h"
#include "platform/audio.h"

struct Mix_Chunk;

namespace engine {

/// SDL2_mixer output. With no audio device it stays closed and only records.
class MixerAudioOutput : public platform::AudioOutput {
  public:
    /// Mixing channels for layered one-shots.
    static constexpr int Channels = 24;

    MixerAudioOutput() = default;
    ~MixerAudioOutput() override;
    MixerAudioOutput(const MixerAudioOutput&) = delete;
    MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

    /// Opens the audio device (SDL's audio subsystem is started if needed); false with an "[audio]"
    /// log line when there is none, which is not an error: the game plays on silently.
    bool open();
    /// Stops everything and closes the device.
    void close();
    /// True while a device is open.
    bool isOpen() const { return m_open; }
    /// Pauses (true) or resumes every channel, for a paused application.
    void pauseAll(bool paused);

    void playOneShot(const platform::AudioSource& source, const platform::AudioClip& clip,
                     float volumeScale) override;
    void play(const platform::AudioSource& source) override;
    void stop(const platform::AudioSource& source) override;
    void volumeChanged(const platform::AudioSource& source) override;

    /// Channels sounding now.
    int playingChannels() const;
    /// Sounds started on the device since it opened (one-shots and own clips).
    int started() const { return m_started; }
    /// The mixing volume (0 to MIX_MAX_VOLUME) of the channel that plays the source's own clip; -1
    /// when none does.
    int ownChannelVolume(const platform::AudioSource& source) const;

  private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const;
    };
    struct Converted {
        const platform::AudioClip* clip = nullptr;  // identity check against address reuse
        std::size_t samples = 0;
        std::string name;
        std::vector<short> pcm;
        std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
    };
    Mix_Chunk* chunkOf(const platform::AudioClip& clip);
    int startOn(Mix_Chunk* chunk, int loops, float volume);

    RecordingAudioOutput m_record;
    bool m_open = false;
    bool m_startedSubsystem = false;
    std::map<const platform::AudioClip*, std::unique_ptr<Converted>> m_chunks;
    struct OwnSound {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;  // a finished channel may be reused by another sound
    };
    void haltOwn(const platform::AudioSource& source);

    std::map<const platform::AudioSource*, OwnSound> m_ownChannel;  // each source's own clip
    int m_started = 0;
};

}  // namespace engine
