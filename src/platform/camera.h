// The camera the window renders the scene through: its object's world pose is the eye (looking along
// the object's forward axis, +z), these fields are the lens.
#pragma once

#include <string_view>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

/// A perspective camera; the window draws through the first active one.
class Camera : public ComponentOf<Camera> {
  public:
    static constexpr std::string_view TypeName = "Camera";

    /// Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    /// Distance of the near clipping plane.
    float nearClipPlane = 0.3f;
    /// Distance of the far clipping plane.
    float farClipPlane = 1000.0f;
    /// Colour the frame is cleared to behind the scene.
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
};

}  // namespace platform
