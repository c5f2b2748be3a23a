// Stretches an arrow's shaft while keeping its tip and tail at the shaft's ends.
#pragma once

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

/// The shaft scaler of an arrow.
class ArrowLengthScaler : public platform::ComponentOf<ArrowLengthScaler> {
  public:
    static constexpr std::string_view TypeName = "ArrowLengthScaler";

    platform::Ref<platform::SceneObject> Stick;        ///< the shaft, the part that is scaled
    platform::Ref<platform::SceneObject> Pointy;       ///< the tip (may be absent)
    platform::Ref<platform::SceneObject> Back;         ///< the tail (may be absent)
    platform::Ref<platform::SceneObject> PointyPivot;  ///< moves with the shaft: where the tip belongs
    platform::Ref<platform::SceneObject> BackPivot;    ///< moves with the shaft: where the tail belongs

    /// Local scale of the shaft (one when there is no shaft).
    platform::Vector3 scale() const;
    /// Scales the shaft, then moves tip and tail onto their pivots (they are never scaled).
    void setScale(platform::Vector3 value);
};

}  // namespace game
