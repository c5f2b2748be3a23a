// Coins: adds to the player's balance.
#pragma once

#include <string_view>

#include "game/powerups/power_up.h"
#include "platform/handle.h"
#include "platform/particles.h"

namespace game {

/// Adds `value` coins to the balance.
class AddMoneyPowerUp : public platform::ComponentOf<AddMoneyPowerUp, PowerUp> {
  public:
    static constexpr std::string_view TypeName = "AddMoneyPowerUp";

    int value = 0;                                         ///< coins added
    platform::Ref<platform::ParticleSystem> pickParticle;  ///< played where the pick-up was; may be none

    void UsePowerUp() override;
};

}  // namespace game
