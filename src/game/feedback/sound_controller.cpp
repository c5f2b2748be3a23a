/*
 * Plays effects one-shot through a single source, subject to the player's sound setting and, for
 * PlaySound, an optional cap on effects at a time. The cap is a set of countdown timers made in
 * onAwake: checkIfCanPlay takes a free one, onUpdate runs them down, and a request that finds none
 * free is dropped, not queued. The unrestricted methods skip the timers, so their clips neither
 * need a slot nor use one up.
 */
#include "game/feedback/sound_controller.h"

#include "game/session/app_data.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace game {

platform::Ref<SoundController> SoundController::Instance;

void SoundController::onAwake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        platform::Log::info("More than one SoundController");
        scene()->destroy(this);  // the component only; its object stays
    }
    // One timer per slot, all free at 0. The number is fixed here, so raising maxAudioCount later
    // adds no slots; a count of 0 with the cap on silences everything sent through PlaySound.
    timers.assign(static_cast<std::size_t>(maxAudioCount > 0 ? maxAudioCount : 0), 0.0f);
}

void SoundController::onUpdate() {
    // With the cap off the timers stand still, and PlaySound does not consult them.
    if (!limitAudioCount) return;
    // Scaled time, unclamped: slow motion keeps slots taken for longer in real time.
    const float dt = platform::Time::deltaTime();
    for (float& t : timers) t -= dt;
}

bool SoundController::soundOn() {
    return AppData::Sound() > 0.0f;
}

// This test also books the slot, so call it once per effect, just before playing. With a 1.5 s
// clip and extraAudioDelay 0.25 the slot is held for 1.75 s; a null clip counts as 0 s.
bool SoundController::checkIfCanPlay(const platform::AudioClipRef& clip) {
    for (float& t : timers) {
        if (t <= 0.0f) {
            t = (clip ? clip->length() : 0.0f) + extraAudioDelay;
            return true;
        }
    }
    return false;
}

// The sound setting is checked first so that a muted effect takes no slot.
void SoundController::PlaySound(const platform::AudioClipRef& sound) {
    if (!soundOn()) return;
    if (limitAudioCount && !checkIfCanPlay(sound)) return;
    if (OneShotAudioSourse) OneShotAudioSourse->playOneShot(sound, 1.0f);
}

void SoundController::PlaySound(const std::vector<platform::AudioClipRef>& sounds) {
    if (!soundOn() || sounds.empty()) return;
    // The draw comes before the slot test: a dropped effect still used up a random number.
    const auto& sound = sounds[static_cast<std::size_t>(platform::Random::rangeInt(0, int(sounds.size())))];
    if (limitAudioCount && !checkIfCanPlay(sound)) return;
    if (OneShotAudioSourse) OneShotAudioSourse->playOneShot(sound, 1.0f);
}

void SoundController::PlaySoundUnrestricted(const platform::AudioClipRef& sound, float volumeScale) {
    if (!soundOn()) return;
    if (OneShotAudioSourse) OneShotAudioSourse->playOneShot(sound, volumeScale);
}

// The empty test has to precede the draw, because an empty list has no element to index.
void SoundController::PlaySoundUnrestricted(const std::vector<platform::AudioClipRef>& sounds) {
    if (!soundOn() || sounds.empty()) return;
    const auto& sound = sounds[static_cast<std::size_t>(platform::Random::rangeInt(0, int(sounds.size())))];
    if (OneShotAudioSourse) OneShotAudioSourse->playOneShot(sound, 1.0f);
}

HF_REGISTER_COMPONENT(SoundController, [](auto& t) {
    t.field("OneShotAudioSourse", &SoundController::OneShotAudioSourse).required();
    t.field("MainThemeAudioSourse", &SoundController::MainThemeAudioSourse);
    t.field("limitAudioCount", &SoundController::limitAudioCount);
    t.field("maxAudioCount", &SoundController::maxAudioCount);
    t.field("extraAudioDelay", &SoundController::extraAudioDelay);
    t.field("jumpSounds", &SoundController::jumpSounds).nonEmpty();
    t.field("arrowThrow", &SoundController::arrowThrow).nonEmpty();
    t.field("fallSound", &SoundController::fallSound);
    t.field("SuccessSound", &SoundController::SuccessSound);
    t.field("FailSound", &SoundController::FailSound);
    t.field("waterFall", &SoundController::waterFall);
    t.field("powerUpPickSound", &SoundController::powerUpPickSound);
    t.field("coinPickSound", &SoundController::coinPickSound);
    t.state("timers", &SoundController::timers);
    t.invariant("maxAudioCount", "must not be negative",
                [](const SoundController& c) { return c.maxAudioCount >= 0; });
    t.invariant("extraAudioDelay", "must not be negative",
                [](const SoundController& c) { return c.extraAudioDelay >= 0; });
});

}  // namespace game
