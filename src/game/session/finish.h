// The finish at the top of a level's wall: the trigger the climber reaches and the victory effects.
#pragma once

#include <vector>

#include "platform/handle.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace game {

/// The level's finish trigger and its victory effects.
class Finish : public platform::ComponentOf<Finish> {
  public:
    static constexpr std::string_view TypeName = "Finish";

    platform::Ref<platform::Collider> finishCollider;                   ///< the trigger the climber reaches
    std::vector<platform::Ref<platform::ParticleSystem>> winParticles;  ///< played one after another
    int index = 0;  ///< next effect to play; each level load makes a fresh finish, so it is never reset

    /// Plays the victory effects, one every 0.6 s of game time, the first 0.6 s after the call.
    void PlayWinParticles();
    /// Stops the victory effects' routine and enables the finish trigger again.
    void ResetFinish();

  private:
    platform::Routine WonParticlesCorutine();
};

}  // namespace game
