// Shows where the aimed shot will meet the wall: a marker at the first point of the preview path that
// touches a surface, pulsing while the preview dots are shown and gone otherwise. It only reads the
// game; nothing it does changes a shot.
#pragma once

#include "platform/handle.h"
#include "platform/scene.h"

namespace game {

class Prediction;

/// The aim's landing marker.
class LandingMarker : public platform::ComponentOf<LandingMarker> {
  public:
    static constexpr std::string_view TypeName = "LandingMarker";

    platform::Ref<Prediction> prediction;         ///< the preview whose path is marked
    platform::Ref<platform::SceneObject> marker;  ///< the object put at the landing point
    int surfaceLayers = 0;                        ///< layer mask of the surfaces a shot meets
    float step = 0.25f;                           ///< metres between the path points tested
    float pulse = 0.15f;                          ///< share of its size the marker swells by

    void onStart() override;
    void onLateUpdate() override;

  private:
    platform::Vector3 m_scale{1, 1, 1};
};

}  // namespace game
