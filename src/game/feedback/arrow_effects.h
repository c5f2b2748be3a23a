// What an arrow shows beyond its flight: sparks where it glances off metal, and a soft shadow on the
// wall once it is stuck. Reads the arrow, never changes it.
#pragma once

#include "platform/handle.h"
#include "platform/particles.h"
#include "platform/scene.h"

namespace game {

class Arrow;

/// Sparks and shadow of one arrow.
class ArrowEffects : public platform::ComponentOf<ArrowEffects> {
  public:
    static constexpr std::string_view TypeName = "ArrowEffects";

    platform::Ref<Arrow> arrow;                      ///< the arrow shown
    platform::Ref<platform::ParticleSystem> sparks;  ///< played when it glances off metal
    platform::Ref<platform::SceneObject> shadow;     ///< shown while it sticks in the wall

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(platform::Collider& other) override;

  private:
    // Scales the shadow to the arrow's state; true when it is stuck.
    bool showShadow();
    bool m_landed = false;  // as the arrow was at the end of the last frame
    platform::Vector3 m_shadowScale{1, 1, 1};
};

}  // namespace game
