/*
 * Moves the camera by starting tweens toward positions worked out from the climber at the time of
 * the call. The follow moves and the victory zoom each keep their latest tween in a field, and
 * OnReset uses those fields to find the objects whose tweens must stop. Without a climber,
 * MoveCmaera and GameEndZoom do nothing.
 */
#include "game/ui/camera_controller.h"

#include "game/climber/character.h"
#include "game/session/game_manager.h"
#include "platform/registry.h"

namespace game {

namespace {

// Normalised linear blend of two rotations along the shorter way.
platform::Quaternion nlerp(platform::Quaternion a, platform::Quaternion b, float t) {
    // A quaternion and its negation are the same rotation. A negative dot product means the blend
    // would take the long way round, so b is negated first.
    if (platform::Quaternion::Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    const platform::Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                                 a.w + (b.w - a.w) * t};
    // A linear blend shortens the quaternion: halfway between two with dot product 0 its length is
    // about 0.71. Normalising makes it a valid rotation again.
    return q.normalized();
}

}  // namespace

void CameraController::MoveCmaera() {
    GameManager* gm = GameManager::Instance.get();
    Character* climber = gm ? gm->character.get() : nullptr;
    if (!climber) return;
    const float yC = climber->transform()->position().y;
    // The target is fixed when the move starts: a climber at height 10 with the default distances
    // sends the camera to 18 and the platform to 15.
    camreaTween = platform::Tween::moveY(*gameObject(), yC + distanceForCamera, speedMoving);
    if (platform::SceneObject* platformObject = arbaletAndPlatform.get())
        platformTween =
            platform::Tween::moveY(*platformObject, yC + distanceForArbaletAndPlatform, speedMoving);
}

void CameraController::GameEndZoom() {
    GameManager* gm = GameManager::Instance.get();
    if (Character* climber = gm ? gm->character.get() : nullptr) ZoomTowards(climber->handsPivot());
}

void CameraController::ZoomTowards(platform::Vector3 hands) {
    GameManager* gm = GameManager::Instance.get();
    Character* climber = gm ? gm->character.get() : nullptr;
    platform::SceneObject& camera = *gameObject();
    const platform::Vector3 c = camera.transform().position();
    platform::Vector3 d = (hands - c) * victoryZoomLength;
    // The sideways component is swapped for the climber's depth on purpose: the zoom keeps to height
    // and depth when the climber stands at z 0.
    d.x = climber ? climber->transform()->position().z : 0.0f;
    // Normalising makes the travel exactly victoryZoomLength, however far the hands are. With
    // length 5, the climber at z 0 and hands - c = (2, 3, 4), d becomes (0, 15, 20), its direction
    // (0, 0.6, 0.8) and the move (0, 3, 4).
    tween = platform::Tween::move(camera, c + d.normalized() * victoryZoomLength, victoryZoomDuration);
    tween.setEase(victoryZoomEase);
    platform::Ref<platform::SceneObject> cam = &camera;
    tween.onUpdate([cam, hands] {
        platform::SceneObject* o = cam.get();
        if (!o) return;
        platform::Transform& t = o->transform();
        // The direction is taken again from the camera's current position, as the camera moves
        // during the zoom; hands stays the point passed in.
        const platform::Quaternion look = platform::Quaternion::LookRotation(hands - t.position());
        // Each update turns the camera about 5% of the remaining way, so the turn slows as it
        // nears its goal and its speed depends on the update rate.
        t.setRotation(nlerp(t.rotation(), look, 0.05f));
    });
}

void CameraController::OnReset() {
    // Killing by target also reaches an earlier follow move whose handle was overwritten by a
    // later one. The camera is the target of two of these handles, so validity is checked anew for
    // each.
    for (platform::Tween* t : {&tween, &camreaTween, &platformTween})
        if (t->valid())
            if (platform::Tracked* target = t->target()) platform::Tween::killAll(target);
}

namespace {
// Easing kinds by their data names, for the zoom's easing setting.
bool registerEaseNames() {
    platform::TypeDesc& d = platform::mutableTypeOf<platform::Ease>();
    if (d.registered) return true;
    d.name = "Ease";
    // Covers the values from 0 up to and including InOutBounce, so an easing numbered after it
    // would get no name.
    for (int e = 0; e <= static_cast<int>(platform::Ease::InOutBounce); ++e)
        d.enumerators.emplace_back(std::string(platform::easeName(static_cast<platform::Ease>(e))), e);
    d.registered = true;
    return true;
}
// Initialising this constant runs the registration at start-up. Statics in one source file
// initialise from top to bottom, so it belongs above the component registration that has an easing
// field.
[[maybe_unused]] const bool easeNamesRegistered = registerEaseNames();
}  // namespace

HF_REGISTER_COMPONENT(CameraController, [](auto& t) {
    t.field("arbaletAndPlatform", &CameraController::arbaletAndPlatform);
    t.field("speedMoving", &CameraController::speedMoving);
    t.field("distanceForCamera", &CameraController::distanceForCamera);
    t.field("distanceForArbaletAndPlatform", &CameraController::distanceForArbaletAndPlatform);
    t.field("victoryZoomLength", &CameraController::victoryZoomLength);
    t.field("victoryZoomDuration", &CameraController::victoryZoomDuration);
    t.field("victoryZoomEase", &CameraController::victoryZoomEase);
    t.state("tween", &CameraController::tween);
    t.state("camreaTween", &CameraController::camreaTween);
    t.state("platformTween", &CameraController::platformTween);
    t.op("MoveCmaera", &CameraController::MoveCmaera);
    t.op("GameEndZoom", &CameraController::GameEndZoom);
    t.op("OnReset", &CameraController::OnReset);
});

}  // namespace game
