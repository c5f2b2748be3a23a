// One per level: recolours the session manager's four shared materials on its first frame, so every
// object using them takes the level's colours.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace game {

/// The colours of one level.
class ColorPalette : public platform::ComponentOf<ColorPalette> {
  public:
    static constexpr std::string_view TypeName = "ColorPalette";

    platform::Color groundColor;
    platform::Color wallColor;
    platform::Color metalColor;
    platform::Color predictionColor;  ///< the trajectory preview's dots

    void onStart() override;
};

}  // namespace game
