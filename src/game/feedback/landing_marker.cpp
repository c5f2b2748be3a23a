/*
 * Forecasts the aimed shot once per frame and shows the result on a marker object and on the dots'
 * outline material. onLateUpdate samples the preview's path, hands it to forecastShot with the
 * settings built here, then applies the look, place and size for the outcome. When there is
 * nothing to preview, hide undoes the display instead. onStart has to save the marker's scale and
 * the outline's colour first, because both are overwritten afterwards and restored from those
 * copies.
 */
#include "game/feedback/landing_marker.h"

#include <cmath>

#include "game/crossbow/arbalet.h"
#include "game/crossbow/prediction.h"
#include "game/session/constants.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace game {

namespace {

// The layers the flying arrow meets: those its own layer collides with.
int arrowMask(const Prediction& preview) {
    // The constant is a fallback for when no arrow is loaded; a loaded arrow's own layer wins, so
    // the forecast tests what that arrow would hit.
    int layer = Constants::Arrowlayer;
    if (Arbalet* crossbow = preview.arbalet.get())
        if (Arrow* loaded = crossbow->currentArrow()) layer = loaded->gameObject()->layer();
    return platform::Physics::layerCollisionMask(layer);
}

}  // namespace

// Must read both values before the first late update changes them.
void LandingMarker::onStart() {
    if (platform::SceneObject* m = marker.get()) m_scale = m->transform().localScale();
    if (dotOutline) m_outlineColor = dotOutline->color();
}

// Returns a reference to the member, so no material pointer is copied. The look may be null, which
// callers have to check.
const platform::MaterialPtr& LandingMarker::lookOf(ShotOutcome o) const {
    switch (o) {
        case ShotOutcome::Hold:
            return holdLook;
        case ShotOutcome::OutOfReach:
            return outOfReachLook;
        case ShotOutcome::Leap:
            return leapLook;
        case ShotOutcome::Below:
            return belowLook;
        case ShotOutcome::Plate:
            return plateLook;
        case ShotOutcome::Climber:
            return climberLook;
        case ShotOutcome::Miss:
            return missLook;
        case ShotOutcome::Wait:
            return waitLook;
    }
    // Reached only by a value outside the listed outcomes.
    return holdLook;
}

// Hides by zero scale and leaves the object active. m_scale is untouched, so the next shown frame
// brings the size back. The outline material gets its starting colour back, since the tint was
// written into the material itself.
void LandingMarker::hide() {
    if (platform::SceneObject* m = marker.get()) m->transform().setLocalScale({0, 0, 0});
    if (dotOutline) dotOutline->setColor(m_outlineColor);
    outcome.clear();
    distance = 0;
}

void LandingMarker::onLateUpdate() {
    platform::SceneObject* m = marker.get();
    Prediction* preview = prediction.get();
    platform::BezierPath* path = preview ? preview->predictedPath.get() : nullptr;
    if (!m || !path || preview->points.empty()) return hide();

    ShotForecastSettings settings;
    settings.layerMask = arrowMask(*preview);
    settings.step = step;
    settings.arrowRadius = arrowRadius;
    settings.contactLead = contactLead;
    // Without a live level or a wall collider, the wall settings keep their defaults.
    if (LevelInfo* level = liveLevel())
        if (platform::BoxCollider* wall = level->wallCollider.get()) {
            // The front face is the one with the lowest z. With that face at z 10 and a grazeDepth
            // of 1.5, grazeFromZ is 8.5.
            settings.wallFrontZ = wall->bounds().min().z;
            settings.hasWall = true;
            settings.grazeFromZ = settings.wallFrontZ - grazeDepth;
        }
    GameManager* gm = GameManager::Instance.get();
    const Character* climber = gm ? gm->character.get() : nullptr;
    // The path is sampled at the same step the settings carry, so the forecast is told the true
    // spacing. The climber may be null here.
    const ShotForecast f = forecastShot(*preview->sampledPath(step), climber, settings);
    outcome = std::string(shotOutcomeName(f.outcome));
    distance = f.judgement.distance;

    const platform::MaterialPtr& look = lookOf(f.outcome);
    // An outcome without a look leaves the marker's last material in place.
    if (look)
        if (auto* renderer = m->getComponent<platform::MeshRenderer>()) renderer->setSharedMaterial(look);
    if (dotOutline && look) {
        platform::Color c = look->color();
        // Only the hue follows the outcome; the outline keeps the opacity saved at the start.
        c.a = m_outlineColor.a;
        dotOutline->setColor(c);
    }
    // Just off the surface, towards the view; on the climber, in front of its body.
    platform::Vector3 at = f.point + f.normal * 0.02f;
    if (f.outcome == ShotOutcome::Climber) at.z -= 0.3f;
    // The sine term is mapped to 0..1, so a pulse of 0.15 swells the marker between 1 and 1.15
    // times its size, about once every 0.9 s. Unscaled time keeps the rhythm steady in slow
    // motion.
    const float swell = 1.0f + pulse * 0.5f * (1.0f + std::sin(platform::Time::unscaledTime() * 7.0f));
    m->transform().setPosition(at);
    // Scales from the saved size, not the current one; otherwise the swell would compound each
    // frame and a hidden marker would stay at zero.
    m->transform().setLocalScale(m_scale * swell);
}

HF_REGISTER_COMPONENT(LandingMarker, [](auto& t) {
    t.field("prediction", &LandingMarker::prediction).required();
    t.field("marker", &LandingMarker::marker).required();
    t.field("step", &LandingMarker::step);
    t.field("pulse", &LandingMarker::pulse);
    t.field("arrowRadius", &LandingMarker::arrowRadius);
    t.field("contactLead", &LandingMarker::contactLead);
    t.field("grazeDepth", &LandingMarker::grazeDepth);
    t.field("holdLook", &LandingMarker::holdLook);
    t.field("outOfReachLook", &LandingMarker::outOfReachLook);
    t.field("leapLook", &LandingMarker::leapLook);
    t.field("belowLook", &LandingMarker::belowLook);
    t.field("plateLook", &LandingMarker::plateLook);
    t.field("climberLook", &LandingMarker::climberLook);
    t.field("missLook", &LandingMarker::missLook);
    t.field("waitLook", &LandingMarker::waitLook);
    t.field("dotOutline", &LandingMarker::dotOutline);
    t.state("outcome", &LandingMarker::outcome);
    t.state("distance", &LandingMarker::distance);
});

}  // namespace game
