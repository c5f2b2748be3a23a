// Where the scene is seen from: the first active camera, else the object carrying the game's camera
// controller, else a default view of the origin.
#pragma once

#include <glm/glm.hpp>

#include "platform/math.h"

namespace platform {
class Scene;
}

namespace engine {

/// Matrices and clear colour of one frame's view.
struct CameraView {
    glm::mat4 view{1.0f};            ///< world to eye (eye looks along +z of its object)
    glm::mat4 projection{1.0f};      ///< eye to clip
    glm::mat4 viewProjection{1.0f};  ///< both
    platform::Vector3 position;      ///< eye in world space
    platform::Vector3 right, up;     ///< eye axes in world space (particles face the eye)
    platform::Color background{0.19f, 0.30f, 0.47f, 1.0f};  ///< clear colour
};

/// The view of `scene` for a screen of the given aspect (width / height).
CameraView findCameraView(platform::Scene& scene, float aspect);

/// The view from a pose with a lens (vertical field of view in degrees).
CameraView makeCameraView(platform::Vector3 position, platform::Quaternion rotation, float fieldOfView,
                          float nearPlane, float farPlane, float aspect);

}  // namespace engine
