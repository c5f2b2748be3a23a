// Dust where the climber comes down hard on the ground and where it loses its grip. It watches the
// climber's pose and state from outside; nothing it does changes them.
#pragma once

#include "platform/handle.h"
#include "platform/particles.h"
#include "platform/scene.h"

namespace game {

class Character;

/// The climber's dust.
class ClimberEffects : public platform::ComponentOf<ClimberEffects> {
  public:
    static constexpr std::string_view TypeName = "ClimberEffects";

    platform::Ref<Character> character;                ///< the climber watched
    platform::Ref<platform::ParticleSystem> landDust;  ///< at the feet on a hard landing
    platform::Ref<platform::ParticleSystem> fallDust;  ///< at the hands as the grip is lost
    float hardLandingSpeed = 3.0f;                     ///< metres per second of fall that raise dust

    void onUpdate() override;

  private:
    bool m_started = false;
    float m_lastY = 0, m_fallSpeed = 0;
    bool m_lost = false;
};

}  // namespace game
