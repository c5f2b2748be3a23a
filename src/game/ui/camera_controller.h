// The game camera: glides up with the climber at each climb (with the crossbow's platform) and zooms
// toward the climber's hands on a win.
#pragma once

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace game {

/// Follow moves and the victory zoom.
class CameraController : public platform::ComponentOf<CameraController> {
  public:
    static constexpr std::string_view TypeName = "CameraController";

    platform::Ref<platform::SceneObject> arbaletAndPlatform;  ///< rises with the camera
    float speedMoving = 2;                                    ///< seconds per follow move
    float distanceForCamera = 8;              ///< camera height above the climber after a move
    float distanceForArbaletAndPlatform = 5;  ///< platform height above the climber after a move
    float victoryZoomLength = 5;              ///< distance the victory zoom travels
    float victoryZoomDuration = 1;            ///< seconds of the victory zoom
    platform::Ease victoryZoomEase = platform::DefaultEase;  ///< easing of the victory zoom

    platform::Tween tween;          ///< the victory zoom
    platform::Tween camreaTween;    ///< the camera's latest follow move
    platform::Tween platformTween;  ///< the platform's latest follow move

    /// Glides camera and platform to fixed heights above the climber.
    void MoveCmaera();
    /// Victory zoom toward the climber's hands.
    void GameEndZoom();
    /// The victory zoom toward a hands position taken now.
    void ZoomTowards(platform::Vector3 hands);
    /// Stops the camera's and the platform's tweens where they are.
    void OnReset();
};

}  // namespace game
