// Removes its object after a delay; added at run time to effects that must outlive what made them.
#pragma once

#include <string_view>

#include "platform/scene.h"

namespace game {

/// Destroys its own object on request, after a delay of game time.
class SelfDestruct : public platform::ComponentOf<SelfDestruct> {
  public:
    static constexpr std::string_view TypeName = "SelfDestruct";

    /// Destroys this object `time` seconds (game time) from now.
    void DestroySelf(float time);
};

}  // namespace game
