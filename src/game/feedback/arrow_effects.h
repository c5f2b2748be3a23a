// What an arrow shows beyond its flight: sparks, a ricochet streak and a clang where it glances off
// metal, and a soft shadow on the wall once it is stuck. Reads the arrow, never changes it.
#pragma once

#include "platform/handle.h"
#include "platform/particles.h"
#include "platform/scene.h"

namespace game {

class Arrow;

/// Sparks, ricochet and shadow of one arrow.
class ArrowEffects : public platform::ComponentOf<ArrowEffects> {
  public:
    static constexpr std::string_view TypeName = "ArrowEffects";

    platform::Ref<Arrow> arrow;                      ///< the arrow shown
    platform::Ref<platform::ParticleSystem> sparks;  ///< played when it glances off metal
    platform::Ref<platform::Tracer> ricochet;        ///< flies off the metal it glances off
    platform::Ref<platform::SceneObject> shadow;     ///< shown while it sticks in the wall

    void onStart() override;
    void onUpdate() override;

    /// The way the ricochet streak leaves metal centred at `metal`, for an arrow flying along `flight`
    /// that struck it at `hit`: on along the plate, back off its face and a little out past the nearer
    /// edge, so that it reads as a glance on a screen that looks at the wall.
    static platform::Vector3 ricochetDirection(platform::Vector3 flight, platform::Vector3 hit,
                                               platform::Vector3 metal);

  private:
    // The arrow just glanced off metal: the sparks, the streak and the clang.
    void showGlance();
    // Scales the shadow to the arrow's state; true when it is stuck.
    bool showShadow();
    platform::Vector3 m_shadowScale{1, 1, 1};
    int m_glanceFrame = -1;
};

}  // namespace game
