// Keeps a tiled texture at one apparent size on a surface designers stretched, by giving the surface its
// own material copy whose tiling grows with the stretch.
#pragma once

#include "platform/handle.h"
#include "platform/materials.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

/// Retiles a stretched surface on its first frame.
class PatternScaler : public platform::ComponentOf<PatternScaler> {
  public:
    static constexpr std::string_view TypeName = "PatternScaler";

    platform::Ref<platform::MeshRenderer> surface;  ///< the stretched surface; lies in its local x–z plane
    platform::Vector2 NormalSurfaceScale{1, 1};     ///< combined (x, z) scale at which the tiling looks right
    platform::MaterialPtr NewMaterial;              ///< the surface's own copy

    /// Copies the surface's material and multiplies its tiling by the stretch of x and z.
    void RescaleMaterial();

    void onStart() override;
};

}  // namespace game
