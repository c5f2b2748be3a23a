// Sounds that only decorate: the clang of an arrow glancing off a metal plate, and the low rumble of
// the lava that swells as it nears the climber's hands. They obey the player's sound switch like every
// effect, but take none of the sound controller's slots, draw no random numbers, and play on sources
// marked as decoration, so the run's record lists them apart from the game's own sounds.
#pragma once

#include <vector>

#include "game/hazards/lava.h"
#include "game/session/level_info.h"
#include "platform/audio.h"
#include "platform/handle.h"
#include "platform/scene.h"

namespace game {

/// The decoration sounds of the scene.
class DecorationSounds : public platform::ComponentOf<DecorationSounds> {
  public:
    static constexpr std::string_view TypeName = "DecorationSounds";

    /// The one that plays them (the first one created).
    static platform::Ref<DecorationSounds> Instance;

    platform::Ref<platform::AudioSource> effects;   ///< plays the one-shots
    platform::Ref<platform::AudioSource> rumble;    ///< its own clip, looping, is the lava's rumble
    std::vector<platform::AudioClipRef> metalHits;  ///< a glance off metal: each in turn
    float rumbleVolume = 0.7f;                      ///< the rumble's volume with the lava at the hands
    float rumbleNear = 1.0f;  ///< metres from the lava's surface up to the hands where it is loudest
    float rumbleFar = 7.0f;   ///< and where it falls silent

    /// A clang for an arrow glancing off metal, when sound is on.
    void PlayMetalHit();
    /// The rumble's volume for a gap in metres from the lava's surface up to the hands.
    float rumbleVolumeAt(float gap) const;

    void onAwake() override;
    void onUpdate() override;
    void onDestroy() override;

  private:
    std::size_t m_nextHit = 0;
    LiveLevelLava m_lava;
};

}  // namespace game
