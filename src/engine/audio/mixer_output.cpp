#include "engine/audio/mixer_output.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include "platform/log.h"

namespace engine {

void MixerAudioOutput::ChunkDeleter::operator()(Mix_Chunk* c) const {
    // The samples belong to Converted::pcm; only the chunk header is freed here.
    if (c) Mix_FreeChunk(c);
}

MixerAudioOutput::~MixerAudioOutput() {
    close();
}

bool MixerAudioOutput::open() {
    if (m_open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            platform::Log::warning(
                fmt::format("[audio] no audio ({}); the game plays silently", SDL_GetError()));
            return false;
        }
        m_startedSubsystem = true;
    }
    // Clips are mono 16-bit at the clip rate; SDL converts to whatever the device wants.
    if (Mix_OpenAudioDevice(platform::AudioClip::SampleRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        platform::Log::warning(
            fmt::format("[audio] no audio device ({}); the game plays silently", Mix_GetError()));
        if (m_startedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_startedSubsystem = false;
        return false;
    }
    Mix_AllocateChannels(Channels);
    m_open = true;
    platform::Log::info(
        fmt::format("[audio] mixing on {}", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return true;
}

void MixerAudioOutput::close() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    m_ownChannel.clear();
    m_chunks.clear();
    Mix_CloseAudio();
    if (m_startedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_startedSubsystem = false;
    m_open = false;
}

void MixerAudioOutput::pauseAll(bool paused) {
    if (!m_open) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

Mix_Chunk* MixerAudioOutput::chunkOf(const platform::AudioClip& clip) {
    auto it = m_chunks.find(&clip);
    // A clip freed and another made at the same address must not play the old sound.
    if (it != m_chunks.end() &&
        (it->second->samples != clip.sampleCount() || it->second->name != clip.name)) {
        Mix_HaltChannel(-1);  // rare; no channel may still read the old samples
        m_ownChannel.clear();
        m_chunks.erase(it);
        it = m_chunks.end();
    }
    if (it == m_chunks.end()) {
        const std::vector<float>& samples = clip.samples();
        if (samples.empty()) return nullptr;
        auto c = std::make_unique<Converted>();
        c->clip = &clip;
        c->samples = samples.size();
        c->name = clip.name;
        c->pcm.resize(samples.size());
        std::transform(samples.begin(), samples.end(), c->pcm.begin(),
                       [](float s) { return short(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
        c->chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->pcm.data()),
                                         Uint32(c->pcm.size() * sizeof(short))));
        if (!c->chunk) {
            platform::Log::warning(fmt::format("[audio] cannot mix clip {}: {}", clip.name, Mix_GetError()));
            return nullptr;
        }
        it = m_chunks.emplace(&clip, std::move(c)).first;
    }
    return it->second->chunk.get();
}

int MixerAudioOutput::startOn(Mix_Chunk* chunk, int loops, float volume) {
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0) {
        // Every channel busy: a new effect matters more than the oldest one.
        Mix_HaltChannel(0);
        channel = Mix_PlayChannel(-1, chunk, loops);
    }
    if (channel < 0) return -1;
    Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    ++m_started;
    return channel;
}

void MixerAudioOutput::playOneShot(const platform::AudioSource& source, const platform::AudioClip& clip,
                                   float volumeScale) {
    m_record.playOneShot(source, clip, volumeScale);
    if (!m_open) return;
    if (Mix_Chunk* chunk = chunkOf(clip)) startOn(chunk, 0, source.volume * volumeScale);
}

void MixerAudioOutput::play(const platform::AudioSource& source) {
    m_record.play(source);
    if (!m_open || !source.clip) return;
    haltOwn(source);
    if (Mix_Chunk* chunk = chunkOf(*source.clip)) {
        const int channel = startOn(chunk, source.loop ? -1 : 0, source.volume);
        if (channel >= 0) m_ownChannel[&source] = {channel, chunk};
    }
}

void MixerAudioOutput::stop(const platform::AudioSource& source) {
    m_record.stop(source);
    if (m_open) haltOwn(source);
}

void MixerAudioOutput::haltOwn(const platform::AudioSource& source) {
    auto it = m_ownChannel.find(&source);
    if (it == m_ownChannel.end()) return;
    const OwnSound own = it->second;
    m_ownChannel.erase(it);
    if (Mix_Playing(own.channel) && Mix_GetChunk(own.channel) == own.chunk) Mix_HaltChannel(own.channel);
}

int MixerAudioOutput::playingChannels() const {
    return m_open ? Mix_Playing(-1) : 0;
}

}  // namespace engine
