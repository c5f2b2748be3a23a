// The audio source component: hands what it plays to the installed audio output.
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace platform {

// The count is taken from the argument before it is moved from, which relies on m_count being
// declared ahead of m_samples.
AudioClip::AudioClip(std::string clipName, std::vector<float> samples)
    : name(std::move(clipName)), m_count(samples.size()), m_samples(std::move(samples)) {}

AudioClip::AudioClip(std::string clipName, std::size_t sampleCount, std::function<std::vector<float>()> make)
    : name(std::move(clipName)), m_count(sampleCount), m_make(std::move(make)) {}

// A clip built with a maker runs it on the first call here; later calls return the kept samples.
const std::vector<float>& AudioClip::samples() const {
    if (m_make) {
        m_samples = m_make();
        // Holds the result to the count promised at construction, cutting a longer one and padding
        // a shorter one with silence.
        m_samples.resize(m_count);
        m_make = nullptr;
    }
    return m_samples;
}

void AudioClip::setSamples(std::vector<float> samples) {
    // A maker left in place would overwrite these samples on the next samples() call.
    m_make = nullptr;
    m_count = samples.size();
    m_samples = std::move(samples);
}

// Leaves m_playing and m_startedAt alone, so isPlaying() and stop() concern only the source's own
// clip.
void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot) {
        const SceneObject* o = gameObject();
        Log::warning(std::string("[audio] playOneShot without a clip on ") +
                     (o ? o->name() : std::string("?")));
        return;
    }
    AudioOutput::current().playOneShot(*this, *oneShot, volumeScale);
}

void AudioSource::play() {
    if (!clip) return;
    m_playing = true;
    m_startedAt = Time::realtimeSinceStartup();
    AudioOutput::current().play(*this);
}

// m_playing stays set after a clip runs out by itself, so the first stop() still reaches the
// output and a repeated one does not.
void AudioSource::stop() {
    if (!m_playing) return;
    m_playing = false;
    AudioOutput::current().stop(*this);
}

// Worked out from the clock, not asked of the output: a 2 s clip started at 10 s counts as playing
// until 12 s, and a looping one until stop().
bool AudioSource::isPlaying() const {
    if (!m_playing || !clip) return false;
    return loop || Time::realtimeSinceStartup() - m_startedAt < clip->length();
}

void AudioSource::setVolume(float value) {
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // Compared after clamping, so asking for 1.5 at volume 1 does not bother the output.
    if (clamped == volume) return;
    volume = clamped;
    AudioOutput::current().volumeChanged(*this);
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

HF_REGISTER_COMPONENT(AudioSource, [](auto& t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.state("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
    t.op("play", &AudioSource::play);
    t.op("stop", &AudioSource::stop);
    t.invariant("volume", "must be from 0 to 1",
                [](const AudioSource& s) { return s.volume >= 0 && s.volume <= 1; });
});

}  // namespace platform
