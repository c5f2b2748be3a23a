#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/scene_internal.h"
#include "platform/camera.h"
#include "platform/registry.h"

namespace platform {

HF_REGISTER_COMPONENT(Camera, [](auto& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.invariant("fieldOfView", "must be between 1 and 179 degrees",
                [](const Camera& c) { return c.fieldOfView >= 1 && c.fieldOfView <= 179; });
    t.invariant("nearClipPlane", "must be positive and below farClipPlane",
                [](const Camera& c) { return c.nearClipPlane > 0 && c.nearClipPlane < c.farClipPlane; });
});

}  // namespace platform

// Named by the engine's link options (src/engine/CMakeLists.txt), so a program that links the engine
// as a static library keeps this file and its registration.
extern "C" void holdfast_keep_camera_registration() {}

namespace engine {

CameraView makeCameraView(platform::Vector3 position, platform::Quaternion rotation, float fieldOfView,
                          float nearPlane, float farPlane, float aspect) {
    CameraView v;
    // glm's constructor takes w first, unlike the x, y, z, w order often used for storage.
    const glm::quat q(rotation.w, rotation.x, rotation.y, rotation.z);
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(position.x, position.y, position.z)) *
                            glm::mat4_cast(glm::normalize(q));
    // The object's pose maps eye to world, so its inverse is the view matrix. Scale is left out of
    // the pose and cannot distort the view.
    v.view = glm::inverse(world);
    // Eye space keeps +z forward (left-handed like the scene), so the projection is the left-handed one.
    v.projection =
        glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), std::max(aspect, 1e-3f),
                              std::max(nearPlane, 1e-4f), std::max(farPlane, nearPlane + 1e-3f));
    v.viewProjection = v.projection * v.view;
    v.position = position;
    v.right = rotation * platform::Vector3::right();
    v.up = rotation * platform::Vector3::up();
    return v;
}

CameraView findCameraView(platform::Scene& scene, float aspect) {
    const platform::SceneObject* fallback = nullptr;
    for (const std::shared_ptr<platform::Component>& c : liveComponents(scene)) {
        if (!c || !c->isActiveAndEnabled()) continue;
        if (const auto* cam = platform::SceneObject::componentAs<const platform::Camera>(*c)) {
            const platform::Transform& t = cam->gameObject()->transform();
            CameraView v = makeCameraView(t.position(), t.rotation(), cam->fieldOfView, cam->nearClipPlane,
                                          cam->farClipPlane, aspect);
            v.background = cam->backgroundColor;
            return v;
        }
        if (!fallback && c->typeName() == "CameraController") fallback = c->gameObject();
    }
    if (fallback)
        return makeCameraView(fallback->transform().position(), fallback->transform().rotation(), 60, 0.3f,
                              1000, aspect);
    // No camera in the scene: look at the origin from the front and a little above.
    return makeCameraView({0, 3, -10}, platform::Quaternion::Euler(10, 0, 0), 60, 0.3f, 1000, aspect);
}

}  // namespace engine
