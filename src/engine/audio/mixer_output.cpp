/*
 * Turns clips into 16-bit chunks, once per clip, and plays them on SDL2_mixer channels. Plays,
 * one-shots and stops go to the recorder before the check for an open device, so the record is the
 * same when no device opened. A source's own clip is remembered as a channel and chunk pair, and
 * later stops and volume changes act only while that channel still plays that chunk. One-shots are
 * not remembered, so they run on with the volume they started at.
 */
#include "engine/audio/mixer_output.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/sdl/sdl_library.h"
#include "platform/log.h"

namespace engine {

namespace {
// For use once the device opened, which needs both libraries loaded.
const sdl::Sdl2& sdlApi() {
    return *sdl::sdl2().api;
}
const sdl::Mixer& mix() {
    return *sdl::mixer().api;
}
}  // namespace

void MixerAudioOutput::ChunkDeleter::operator()(Mix_Chunk* c) const {
    // The samples belong to Converted::pcm; only the chunk header is freed here.
    if (c) mix().FreeChunk(c);
}

MixerAudioOutput::~MixerAudioOutput() {
    close();
}

bool MixerAudioOutput::open() {
    if (m_open) return true;
    if (!sdl::mixer().api) {
        platform::Log::warning("[audio] no sound, the game plays silently: " + sdl::mixer().error);
        return false;
    }
    // Audio is started here only if nobody else did, and m_startedSubsystem remembers it so that
    // close() shuts down only what this object started.
    if (!sdlApi().WasInit(SDL_INIT_AUDIO)) {
        if (sdlApi().InitSubSystem(SDL_INIT_AUDIO) != 0) {
            platform::Log::warning(
                fmt::format("[audio] no audio ({}); the game plays silently", sdlApi().GetError()));
            return false;
        }
        m_startedSubsystem = true;
    }
    // Clips are mono 16-bit at the clip rate; SDL converts to whatever the device wants.
    if (mix().OpenAudioDevice(platform::AudioClip::SampleRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        platform::Log::warning(
            fmt::format("[audio] no audio device ({}); the game plays silently", sdlApi().GetError()));
        if (m_startedSubsystem) sdlApi().QuitSubSystem(SDL_INIT_AUDIO);
        m_startedSubsystem = false;
        return false;
    }
    mix().AllocateChannels(Channels);
    m_open = true;
    const char* driver = sdlApi().GetCurrentAudioDriver();
    platform::Log::info(fmt::format("[audio] mixing on {}", driver ? driver : "?"));
    return true;
}

void MixerAudioOutput::close() {
    if (!m_open) return;
    // The order matters: channels stop before the buffers they read are freed, and the chunks are
    // freed while the mixer is still open.
    mix().HaltChannel(-1);
    m_ownChannel.clear();
    m_chunks.clear();
    mix().CloseAudio();
    if (m_startedSubsystem) sdlApi().QuitSubSystem(SDL_INIT_AUDIO);
    m_startedSubsystem = false;
    m_open = false;
}

void MixerAudioOutput::pauseAll(bool paused) {
    if (!m_open) return;
    if (paused)
        mix().Pause(-1);
    else
        mix().Resume(-1);
}

// Returns the cached chunk for a clip, converting it on first use; null when the clip has no
// samples or the mixer refuses it.
Mix_Chunk* MixerAudioOutput::chunkOf(const platform::AudioClip& clip) {
    auto it = m_chunks.find(&clip);
    // A clip freed and another made at the same address must not play the old sound.
    if (it != m_chunks.end() &&
        (it->second->samples != clip.sampleCount() || it->second->name != clip.name)) {
        mix().HaltChannel(-1);  // rare; no channel may still read the old samples
        // Every channel was just halted, so no source has a sound of its own any more.
        m_ownChannel.clear();
        m_chunks.erase(it);
        it = m_chunks.end();
    }
    if (it == m_chunks.end()) {
        // May synthesize the clip right here, so the first play of a sound can cost more than
        // later ones.
        const std::vector<float>& samples = clip.samples();
        if (samples.empty()) return nullptr;
        auto c = std::make_unique<Converted>();
        c->clip = &clip;
        c->samples = samples.size();
        c->name = clip.name;
        // The chunk will point into this buffer rather than copy it, so pcm must not be resized
        // once the chunk exists.
        c->pcm.resize(samples.size());
        std::transform(samples.begin(), samples.end(), c->pcm.begin(),
                       [](float s) { return short(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
        c->chunk.reset(mix().QuickLoad_RAW(reinterpret_cast<Uint8*>(c->pcm.data()),
                                           Uint32(c->pcm.size() * sizeof(short))));
        if (!c->chunk) {
            platform::Log::warning(
                fmt::format("[audio] cannot mix clip {}: {}", clip.name, sdlApi().GetError()));
            return nullptr;
        }
        it = m_chunks.emplace(&clip, std::move(c)).first;
    }
    return it->second->chunk.get();
}

// Takes any free channel and returns its number, or -1 on failure; loops is 0 to play once and -1
// to repeat until halted.
int MixerAudioOutput::startOn(Mix_Chunk* chunk, int loops, float volume) {
    int channel = mix().PlayChannel(-1, chunk, loops);
    if (channel < 0) {
        // Every channel busy: a new effect matters more than the oldest one.
        mix().HaltChannel(0);
        channel = mix().PlayChannel(-1, chunk, loops);
    }
    if (channel < 0) return -1;
    // A channel keeps the volume of its previous sound, so it is set on every start. The clamp
    // catches products above 1: a source at 0.8 with a scale of 1.5 gives 1.2, played at full
    // volume.
    mix().Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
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
    // Without this, playing again would layer the new sound over the old one and lose track of the
    // old channel.
    haltOwn(source);
    if (Mix_Chunk* chunk = chunkOf(*source.clip)) {
        const int channel = startOn(chunk, source.loop ? -1 : 0, source.volume);
        // Stored only after chunkOf(), which may clear this map.
        if (channel >= 0) m_ownChannel[&source] = {channel, chunk};
    }
}

void MixerAudioOutput::stop(const platform::AudioSource& source) {
    m_record.stop(source);
    if (m_open) haltOwn(source);
}

void MixerAudioOutput::volumeChanged(const platform::AudioSource& source) {
    if (!m_open) return;
    auto it = m_ownChannel.find(&source);
    if (it == m_ownChannel.end()) return;
    const OwnSound own = it->second;
    // The entry outlives a sound that ended by itself, and its channel may since have gone to
    // another sound whose volume must not change.
    if (mix().Playing(own.channel) && mix().GetChunk(own.channel) == own.chunk)
        mix().Volume(own.channel, int(std::lround(std::clamp(source.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerAudioOutput::haltOwn(const platform::AudioSource& source) {
    auto it = m_ownChannel.find(&source);
    if (it == m_ownChannel.end()) return;
    // Copied out because erasing the entry destroys the original.
    const OwnSound own = it->second;
    m_ownChannel.erase(it);
    if (mix().Playing(own.channel) && mix().GetChunk(own.channel) == own.chunk)
        mix().HaltChannel(own.channel);
}

int MixerAudioOutput::ownChannelVolume(const platform::AudioSource& source) const {
    auto it = m_ownChannel.find(&source);
    if (!m_open || it == m_ownChannel.end()) return -1;
    const OwnSound own = it->second;
    if (!mix().Playing(own.channel) || mix().GetChunk(own.channel) != own.chunk) return -1;
    // A volume of -1 asks SDL2_mixer for the current value without changing it.
    return mix().Volume(own.channel, -1);
}

int MixerAudioOutput::playingChannels() const {
    return m_open ? mix().Playing(-1) : 0;
}

}  // namespace engine
