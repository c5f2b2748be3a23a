// The one component the game plays its sound effects through: clip slots, the player's sound switch,
// and an optional cap on how many effects are in flight.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/handle.h"
#include "platform/scene.h"

namespace game {

/// Plays effects one-shot on one source; capped effects each hold a countdown slot while they sound.
class SoundController : public platform::ComponentOf<SoundController> {
  public:
    static constexpr std::string_view TypeName = "SoundController";

    /// The controller every part plays through (the first one created).
    static platform::Ref<SoundController> Instance;

    platform::Ref<platform::AudioSource> OneShotAudioSourse;    ///< plays every effect
    platform::Ref<platform::AudioSource> MainThemeAudioSourse;  ///< the theme; configured in the scene only
    bool limitAudioCount = false;                               ///< effects through PlaySound are capped
    int maxAudioCount = 0;                                      ///< slots, the cap on effects in flight
    float extraAudioDelay = 0.0f;  ///< seconds added to a clip's length while it holds a slot

    std::vector<platform::AudioClipRef> jumpSounds;  ///< one at random per jump
    std::vector<platform::AudioClipRef> arrowThrow;  ///< one at random per shot
    platform::AudioClipRef fallSound;                ///< climber falls to death
    platform::AudioClipRef SuccessSound;             ///< level won
    platform::AudioClipRef FailSound;                ///< game over
    platform::AudioClipRef waterFall;                ///< splash into the lava
    platform::AudioClipRef powerUpPickSound;         ///< extra-arrows power-up picked
    platform::AudioClipRef coinPickSound;            ///< coin power-up picked

    /// Seconds left on each slot; a slot is free at 0 or less.
    std::vector<float> timers;

    /// Plays a clip at full volume when sound is on and (with the cap) a slot can be taken.
    void PlaySound(const platform::AudioClipRef& sound);
    /// Picks one clip at random, then plays it as PlaySound(clip) does.
    void PlaySound(const std::vector<platform::AudioClipRef>& sounds);
    /// Plays a clip at a volume scale when sound is on; never capped.
    void PlaySoundUnrestricted(const platform::AudioClipRef& sound, float volumeScale);
    /// Plays one random clip at full volume when sound is on; never capped.
    void PlaySoundUnrestricted(const std::vector<platform::AudioClipRef>& sounds);
    /// Takes the first free slot for the clip's length plus extraAudioDelay; false when none is free.
    bool checkIfCanPlay(const platform::AudioClipRef& clip);

    void onAwake() override;
    void onUpdate() override;

  private:
    static bool soundOn();
};

}  // namespace game
