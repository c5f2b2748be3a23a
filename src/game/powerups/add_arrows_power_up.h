// Extra arrows: raises the live level's allowance and reloads the crossbow.
#pragma once

#include <string_view>

#include "game/powerups/power_up.h"
#include "platform/handle.h"
#include "platform/particles.h"

namespace game {

/// Adds `value` arrows to the level being played.
class AddArrowsPowerUp : public platform::ComponentOf<AddArrowsPowerUp, PowerUp> {
  public:
    static constexpr std::string_view TypeName = "AddArrowsPowerUp";

    int value = 0;                                         ///< arrows added to the allowance
    platform::Ref<platform::ParticleSystem> pickParticle;  ///< played where the pick-up was; may be none

    void UsePowerUp() override;
};

}  // namespace game
