// A pick-up on the wall that the climber collects by touching it. The kinds say what collecting does;
// this base only takes the pick-up out of the scene.
#pragma once

#include <string>

#include "platform/particles.h"
#include "platform/scene.h"

namespace game {

/// Base of every pick-up kind.
class PowerUp : public platform::Component {
  public:
    std::string Name;            ///< label for the designers; the game never reads it
    bool DestroyParent = false;  ///< remove the parent object (the whole pick-up) instead of this one

    /// Collects the pick-up; the base removes it (its object, or the parent when DestroyParent).
    virtual void UsePowerUp();

  protected:
    /// Lets the effect outlive the pick-up: detached where it is, played, and removed once it has run.
    static void PlayPickParticle(platform::ParticleSystem* particle);
};

}  // namespace game
