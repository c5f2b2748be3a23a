/*
 * Turns audio calls into events instead of sound. The three methods share one pattern: kindOf()
 * picks the channel from the source, then the writer adds the call name, the source's object name
 * and the current frame. Nothing is kept between calls, so a stop is recorded even if no play came
 * before it.
 */
#include "engine/services/recording/audio_recording.h"

#include "engine/services/recording/recording.h"
#include "platform/time.h"

namespace engine {

namespace {
// A source without a scene object gets an empty name, so its sound is still recorded.
std::string_view sourceName(const platform::AudioSource& source) {
    const platform::SceneObject* o = source.gameObject();
    return o ? std::string_view(o->name()) : std::string_view();
}

// Decoration is kept apart, so the game's own sounds read the same with or without it.
std::string_view kindOf(const platform::AudioSource& source) {
    return source.decoration() ? "decorationSound" : "sound";
}
}  // namespace

void RecordingAudioOutput::playOneShot(const platform::AudioSource& source, const platform::AudioClip& clip,
                                       float volumeScale) {
    recordEventWith(kindOf(source), [&](EventWriter& w) {
        w.field("call", "playOneShot")
            .field("clip", clip.name)
            .field("volumeScale", volumeScale)
            .field("length", clip.length())
            .field("source", sourceName(source))
            .field("frame", platform::Time::frameCount());
    });
}

void RecordingAudioOutput::play(const platform::AudioSource& source) {
    // The source's own clip may be unset, in which case the name is empty; playOneShot() receives
    // its clip by reference and needs no such check.
    recordEventWith(kindOf(source), [&](EventWriter& w) {
        w.field("call", "play")
            .field("clip", source.clip ? std::string_view(source.clip->name) : std::string_view())
            .field("loop", source.loop)
            .field("source", sourceName(source))
            .field("frame", platform::Time::frameCount());
    });
}

void RecordingAudioOutput::stop(const platform::AudioSource& source) {
    // No clip is recorded for a stop; match it to its play by source name and frame.
    recordEventWith(kindOf(source), [&](EventWriter& w) {
        w.field("call", "stop")
            .field("source", sourceName(source))
            .field("frame", platform::Time::frameCount());
    });
}

}  // namespace engine
