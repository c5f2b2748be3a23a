#include "game/crossbow/shot_forecast.h"

#include <algorithm>
#include <optional>

#include "game/climber/character_collision_callback.h"
#include "game/common/splashable.h"
#include "game/crossbow/arrow.h"
#include "game/session/constants.h"
#include "platform/physics.h"

namespace game {

namespace {

// What the arrow's contact rules do with a collider's object, in the order they test it.
enum class Surface { None, Splash, Metal, Wall, Climber, Ground };

Surface surfaceOf(platform::SceneObject& o) {
    if (splashableOn(o)) return Surface::Splash;
    if (o.compareTag(Constants::MetalTag)) return Surface::Metal;
    if (o.compareTag(Constants::WallTag)) return Surface::Wall;
    // The arrow sticks in a collider tagged as the player; any collider of the climber that hears
    // contacts (its body, or a child relaying them) dies of the arrow's hold touching it.
    if (o.compareTag(Constants::PlayerTag) || o.getComponent<CharacterCollisionCallback>() ||
        o.getComponent<Character>())
        return Surface::Climber;
    if (o.compareTag(Constants::GroundTag)) return Surface::Ground;
    return Surface::None;
}

struct PathHit {
    platform::RaycastHit hit;
    float distance = 0;  // along the path
    Surface surface = Surface::None;
};

// The first collider the arrow reacts to along the segment [from, to]; colliders it flies through
// (a finish line, a trigger without a rule) are looked past. The arrow has a girth: a collider that
// comes within `radius` of the segment's end touches it too (an edge of the wall it grazes).
std::optional<PathHit> firstOnSegment(platform::Vector3 from, platform::Vector3 to, float startDistance,
                                      const ShotForecastSettings& settings) {
    const platform::Vector3 delta = to - from;
    const float span = delta.magnitude();
    if (span <= 1e-5f) return std::nullopt;
    const platform::Vector3 dir = delta / span;
    float travelled = 0;
    for (int tries = 0; tries < 8 && travelled < span; ++tries) {
        platform::RaycastHit hit;
        if (!platform::Physics::raycast(from + dir * travelled, dir, hit, span - travelled,
                                        settings.layerMask))
            break;
        const Surface s = surfaceOf(*hit.collider->gameObject());
        const float at = travelled + hit.distance;
        if (s != Surface::None) return PathHit{hit, startDistance + at, s};
        travelled = at + 1e-3f;
    }
    if (settings.arrowRadius <= 0 || to.z < settings.grazeFromZ) return std::nullopt;
    for (platform::Collider* c :
         platform::Physics::overlapSphere(to, settings.arrowRadius, settings.layerMask)) {
        const Surface s = surfaceOf(*c->gameObject());
        if (s == Surface::None) continue;
        PathHit graze{{}, startDistance + span, s};
        graze.hit.point = c->closestPointOnBounds(to);
        graze.hit.normal = -platform::Vector3::forward();
        graze.hit.collider = c;
        return graze;
    }
    return std::nullopt;
}

// Where the path passes the depth `z` (the path's end when it never does).
platform::Vector3 pointAtDepth(const platform::BezierPath& path, float z) {
    const float length = path.length();
    float lo = 0, hi = length;
    if (path.pointAtDistance(hi).z < z) return path.pointAtDistance(hi);
    for (int i = 0; i < 30; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (path.pointAtDistance(mid).z < z ? lo : hi) = mid;
    }
    return path.pointAtDistance(hi);
}

ShotOutcome outcomeOf(LandingVerdict v) {
    switch (v) {
        case LandingVerdict::Busy:
            return ShotOutcome::Wait;
        case LandingVerdict::NotAbove:
        case LandingVerdict::TooClose:
            return ShotOutcome::Below;
        case LandingVerdict::OutOfReachFromGround:
            return ShotOutcome::OutOfReach;
        case LandingVerdict::FirstClimb:
        case LandingVerdict::Climb:
            return ShotOutcome::Hold;
        case LandingVerdict::WrongJump:
            return ShotOutcome::Leap;
    }
    return ShotOutcome::Hold;
}

}  // namespace

std::string_view shotOutcomeName(ShotOutcome outcome) {
    switch (outcome) {
        case ShotOutcome::Hold:
            return "hold";
        case ShotOutcome::OutOfReach:
            return "out of reach";
        case ShotOutcome::Leap:
            return "leap";
        case ShotOutcome::Below:
            return "below the hands";
        case ShotOutcome::Plate:
            return "plate";
        case ShotOutcome::Climber:
            return "climber";
        case ShotOutcome::Miss:
            return "miss";
        case ShotOutcome::Wait:
            return "wait";
    }
    return "";
}

ShotForecast forecastShot(const platform::BezierPath& path, const Character* climber,
                          const ShotForecastSettings& settings) {
    ShotForecast out;
    const float length = path.length();
    const float step = std::max(settings.step, 0.01f);
    std::optional<PathHit> found;
    platform::Vector3 from = path.pointAtDistance(0);
    for (float d = 0; !found && d < length; d += step) {
        const platform::Vector3 to = path.pointAtDistance(std::min(d + step, length));
        found = firstOnSegment(from, to, d, settings);
        from = to;
    }
    if (!found) {
        out.outcome = ShotOutcome::Miss;
        out.point = settings.hasWall ? pointAtDepth(path, settings.wallFrontZ) : path.pointAtDistance(length);
        out.normal = -platform::Vector3::forward();
        return out;
    }
    out.point = found->hit.point;
    out.normal = found->hit.normal;
    switch (found->surface) {
        case Surface::Metal:
            out.outcome = ShotOutcome::Plate;
            return out;
        case Surface::Climber:
            out.outcome = ShotOutcome::Climber;
            return out;
        case Surface::Splash:
        case Surface::Ground:
            out.outcome = ShotOutcome::Below;
            return out;
        case Surface::Wall:
        case Surface::None:
            break;
    }
    if (!climber) {
        out.outcome = ShotOutcome::Hold;
        return out;
    }
    // The arrow stops a little after its tip reaches the face; its own position is then behind the tip,
    // and the hold point is taken from there along its axis, as the landing will.
    const float at = std::max(0.0f, found->distance - settings.contactLead);
    out.holdPoint = Arrow::holdPointOf(path.pointAtDistance(at), path.directionAtDistance(at),
                                       climber->transform()->position().z);
    out.judgement = climber->judgeLanding(out.holdPoint);
    out.outcome = outcomeOf(out.judgement.verdict);
    return out;
}

}  // namespace game
