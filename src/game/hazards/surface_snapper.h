// Pushes an object placed against a surface sideways and vertically so that its front face lies within
// the front face of another box.
#pragma once

#include <array>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace game {

/// Four front-face corners of a box's world bounds: bottom-left, top-left, top-right, bottom-right.
std::array<platform::Vector3, 4> frontFaceCorners(const platform::Bounds& bounds);

/// Snaps its object onto another box's front face.
class SurfaceSnapper : public platform::ComponentOf<SurfaceSnapper> {
  public:
    static constexpr std::string_view TypeName = "SurfaceSnapper";

    platform::Ref<platform::BoxCollider> myCollider;  ///< own box collider, taken on creation
    std::array<platform::Vector3, 4> myPoints{};      ///< its front-face corners, taken on creation only
    std::array<platform::Vector3, 4> OtherPoints{};   ///< the other box's corners, taken at each snap

    /// Moves the object so that its front face lies within `collToSnap`'s; needs a box collider.
    void XY_Frontsnap(platform::Collider* collToSnap);

    void onAwake() override;
};

}  // namespace game
