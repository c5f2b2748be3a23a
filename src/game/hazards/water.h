// Scrolls the texture of a liquid surface's shared material, and puts it back when it goes.
#pragma once

#include "platform/materials.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

/// Moves a shared material's main texture offset every frame.
class Water : public platform::ComponentOf<Water> {
  public:
    static constexpr std::string_view TypeName = "Water";

    platform::MaterialPtr WaterMaterial;  ///< shared by every surface that shows this liquid
    platform::Vector2 direction;          ///< scroll direction; made unit length on creation
    float speed = 0;                      ///< texture units per game second

    void onAwake() override;
    void onUpdate() override;
    void onDestroy() override;
};

}  // namespace game
