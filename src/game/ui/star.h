// A decorative star: it pops up from nothing, ramps up its sparkles, shrinks away and removes itself.
#pragma once

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace game {

/// One star's life cycle, started on its object's first frame.
class Star : public platform::ComponentOf<Star> {
  public:
    static constexpr std::string_view TypeName = "Star";

    platform::Vector3 maxScale;                        ///< scale at the end of the pop
    float BornDuration = 0;                            ///< seconds of the pop
    float Lifetime = 0;                                ///< seconds of the sparkle ramp
    float DeathDuration = 0;                           ///< seconds of the shrink
    platform::Ref<platform::ParticleSystem> particle;  ///< the sparkles
    float particleMaxEmitionCount = 0;                 ///< sparkles per second at the end of the ramp

    platform::Tween tween;  ///< the tween of the current phase
    float emition = 0;      ///< the emission rate being ramped

    void onStart() override;
    /// Starts the cycle again when a hidden panel cut it off, so the star still finishes and goes.
    void onEnable() override;
    /// Stops the cycle and kills the tweens of the object it animates.
    void onDestroy() override;

  private:
    platform::Routine Life();
    platform::RoutineHandle m_life;
    bool m_begun = false;
};

}  // namespace game
