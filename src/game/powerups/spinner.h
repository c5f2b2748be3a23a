// Turns a pick-up's model slowly so it catches the eye on the wall.
#pragma once

#include <string_view>

#include "platform/math.h"
#include "platform/scene.h"

namespace game {

/// Rotates its object about its own axes at a steady rate of game time.
class Spinner : public platform::ComponentOf<Spinner> {
  public:
    static constexpr std::string_view TypeName = "Spinner";

    platform::Vector3 degreesPerSecond;  ///< Euler turn per second of game time, in local space

    void onUpdate() override;
};

}  // namespace game
