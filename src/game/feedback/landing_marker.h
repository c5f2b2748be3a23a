// Shows where the aimed shot will meet something and what will come of it, before the finger lifts: a
// marker whose shape and colour tell the outcome (the climber takes the hold, out of reach, a leap to a
// fall, below the hands, a plate, the climber itself, a miss, or wait for the climb), and the preview
// dots' outline in the same colour. It pulses while the preview dots are shown and is gone otherwise.
// It only reads the game; nothing it does changes a shot.
#pragma once

#include <string>

#include "game/crossbow/shot_forecast.h"
#include "platform/handle.h"
#include "platform/materials.h"
#include "platform/scene.h"

namespace game {

class Prediction;

/// The aim's landing marker.
class LandingMarker : public platform::ComponentOf<LandingMarker> {
  public:
    static constexpr std::string_view TypeName = "LandingMarker";

    platform::Ref<Prediction> prediction;         ///< the preview whose path is marked
    platform::Ref<platform::SceneObject> marker;  ///< the object put at the landing point
    float step = 0.25f;                           ///< metres between the path points tested
    float pulse = 0.15f;                          ///< share of its size the marker swells by
    float arrowRadius = 0.085f;                   ///< the flying arrow's girth, metres
    float contactLead = 0.3f;  ///< how far a stuck arrow's own position trails the wall's face
    float grazeDepth = 1.5f;   ///< how far in front of the wall's face the arrow's girth is looked at
    // The marker's look for each outcome: a shape (the material's texture) and a colour.
    platform::MaterialPtr holdLook, outOfReachLook, leapLook, belowLook, plateLook, climberLook, missLook,
        waitLook;
    platform::MaterialPtr dotOutline;  ///< the preview dots' outline, tinted with the outcome's colour

    // Run-time state, for the dump.
    std::string outcome;  ///< the outcome shown ("hold", "out of reach", ...), empty while hidden
    float distance = 0;   ///< for a wall hit, the distance the landing rule measured

    void onStart() override;
    void onLateUpdate() override;

  private:
    const platform::MaterialPtr& lookOf(ShotOutcome o) const;
    void hide();

    platform::Vector3 m_scale{1, 1, 1};
    platform::Color m_outlineColor;
};

}  // namespace game
