/*
 * Reports each audio call as a "sound" event carrying the source's object name and the current
 * frame, so that a run's sounds can be read in order from its events.
 */
#include "engine/services/audio_recording.h"

#include "engine/scene/runtime.h"
#include "platform/time.h"

namespace engine {

namespace {
std::string sourceName(const platform::AudioSource& source) {
    // A source without a game object is recorded under an empty name.
    const platform::SceneObject* o = source.gameObject();
    return o ? o->name() : std::string();
}
}  // namespace

void RecordingAudioOutput::playOneShot(const platform::AudioSource& source, const platform::AudioClip& clip,
                                       float volumeScale) {
    // The clip is the one passed in; source.clip is not looked at.
    recordEvent("sound",
                fieldsOf("call", "playOneShot", "clip", clip.name, "volumeScale", volumeScale, "length",
                         clip.length(), "source", sourceName(source), "frame", platform::Time::frameCount()));
}

void RecordingAudioOutput::play(const platform::AudioSource& source) {
    // Playing a source that has no clip is still recorded, with an empty clip name.
    recordEvent("sound",
                fieldsOf("call", "play", "clip", source.clip ? source.clip->name : std::string(), "loop",
                         source.loop, "source", sourceName(source), "frame", platform::Time::frameCount()));
}

void RecordingAudioOutput::stop(const platform::AudioSource& source) {
    recordEvent("sound", fieldsOf("call", "stop", "source", sourceName(source), "frame",
                                  platform::Time::frameCount()));
}

}  // namespace engine
