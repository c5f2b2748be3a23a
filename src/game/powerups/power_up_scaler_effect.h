// Makes a pick-up grow in from nothing and then shrink away again, after which it is gone.
#pragma once

#include <string_view>

#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace game {

/// Grow to `maxScale`, shrink to nothing, destroy the object. There is no hold in between.
class PowerUpScalerEffect : public platform::ComponentOf<PowerUpScalerEffect> {
  public:
    static constexpr std::string_view TypeName = "PowerUpScalerEffect";

    platform::Vector3 maxScale = platform::Vector3::one();  ///< full-size local scale
    float BornDuration = 0;                                 ///< seconds to grow
    float DeathDuration = 0;                                ///< seconds to shrink
    platform::Tween tween;                                  ///< the running grow or shrink

    void onStart() override;
    void onDestroy() override;

  private:
    platform::Routine Sequence();
};

}  // namespace game
