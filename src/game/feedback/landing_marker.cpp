/*
 * Each late update walks the predicted path in short straight segments, casts a ray along them and
 * puts the marker at the first hit on a tagged surface. The path and the dots that show an aim is
 * on both come from Prediction; when either is lacking, or nothing is hit, the marker is shrunk to
 * nothing. onStart has to save the marker's scale before that happens, since the swell is computed
 * from it.
 */
#include "game/feedback/landing_marker.h"

#include <cmath>

#include "game/crossbow/arbalet.h"
#include "game/crossbow/prediction.h"
#include "game/session/constants.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace game {

namespace {

// The surfaces an arrow stops at or glances off (an arrow flies on through every other trigger).
bool stopsArrows(const platform::SceneObject& o) {
    return o.compareTag(Constants::WallTag) || o.compareTag(Constants::MetalTag) ||
           o.compareTag(Constants::GroundTag);
}

}  // namespace

void LandingMarker::onStart() {
    if (platform::SceneObject* m = marker.get()) m_scale = m->transform().localScale();
}

void LandingMarker::onLateUpdate() {
    platform::SceneObject* m = marker.get();
    if (!m) return;
    Prediction* preview = prediction.get();
    platform::BezierPath* path = preview ? preview->predictedPath.get() : nullptr;
    bool found = false;
    platform::Vector3 at;
    if (path && !preview->points.empty() && step > 0) {
        // The first surface a segment of the path crosses is where the arrow will stop.
        const float length = path->length();
        platform::Vector3 from = path->pointAtDistance(0);
        // Running to length + step lets the clamp below test the last partial piece: a path of 1.1
        // with step 0.25 is sampled at 0.25, 0.5, 0.75, 1.0 and 1.1.
        for (float d = step; !found && d < length + step; d += step) {
            const platform::Vector3 to = path->pointAtDistance(std::min(d, length));
            const platform::Vector3 delta = to - from;
            const float span = delta.magnitude();
            platform::RaycastHit hit;
            if (span > 1e-5f && platform::Physics::raycast(from, delta / span, hit, span, surfaceLayers) &&
                stopsArrows(*hit.collider->gameObject())) {
                at = hit.point + hit.normal * 0.02f;
                found = true;
            }
            from = to;
        }
    }
    if (!found) {
        m->transform().setLocalScale({0, 0, 0});
        return;
    }
    // The bracketed sine term runs from 0 to 2, so the factor stays between 1 and 1 + pulse, or
    // 1.15 at the default; unscaled time keeps the beat steady in slow motion.
    const float swell = 1.0f + pulse * 0.5f * (1.0f + std::sin(platform::Time::unscaledTime() * 7.0f));
    m->transform().setPosition(at);
    m->transform().setLocalScale(m_scale * swell);
}

HF_REGISTER_COMPONENT(LandingMarker, [](auto& t) {
    t.field("prediction", &LandingMarker::prediction).required();
    t.field("marker", &LandingMarker::marker).required();
    t.field("surfaceLayers", &LandingMarker::surfaceLayers);
    t.field("step", &LandingMarker::step);
    t.field("pulse", &LandingMarker::pulse);
});

}  // namespace game
