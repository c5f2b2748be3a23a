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

// How far the boxes a segment is checked against reach beyond the colliders and the segment: more than
// any rounding between a box made here and the one the physics tests, so no meeting is ever missed.
constexpr float Slack = 0.01f;

// Steps whose path is first looked at as one box.
constexpr std::size_t StepsPerRun = 8;

struct Box {
    platform::Vector3 lo, hi;
};

bool boxesMeet(const Box& a, const Box& b) {
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
           b.lo.z <= a.hi.z;
}

platform::Vector3 lowest(platform::Vector3 a, platform::Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

platform::Vector3 highest(platform::Vector3 a, platform::Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Box grown(platform::Vector3 lo, platform::Vector3 hi, float by) {
    const platform::Vector3 e{by, by, by};
    return {lo - e, hi + e};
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
    SampledPath sampled;
    sampled.follow(path, settings.step);
    return forecastShot(sampled, climber, settings);
}

ShotForecast forecastShot(SampledPath& sampled, const Character* climber,
                          const ShotForecastSettings& settings) {
    ShotForecast out;
    const platform::BezierPath& path = sampled.path();
    const float length = sampled.length();
    // Only what stands within the path's box can meet the arrow: one look for it, and each step of the
    // path is cast (or its girth looked at) only where one of those colliders' boxes comes near it.
    const float girth = std::max(settings.arrowRadius, 0.0f);
    platform::Vector3 pathLo, pathHi;
    sampled.bounds(pathLo, pathHi);
    const Box around = grown(pathLo, pathHi, girth + Slack);
    std::vector<Box> near;
    for (platform::Collider* c : platform::Physics::overlapSphere(
             (around.lo + around.hi) * 0.5f, (around.hi - around.lo).magnitude() * 0.5f + Slack,
             settings.layerMask)) {
        const platform::Bounds b = c->bounds();
        near.push_back(grown(b.min(), b.max(), Slack));
    }
    std::optional<PathHit> found;
    const auto nearOne = [&](const Box& b) {
        return std::any_of(near.begin(), near.end(), [&](const Box& c) { return boxesMeet(b, c); });
    };
    for (std::size_t k = 0; !found && sampled.stepStart(k) < length; ++k) {
        // Steps go in runs: first the run's box from the path's table, with none of its points worked
        // out; most of the flight meets nothing.
        if (k % StepsPerRun == 0) {
            platform::Vector3 runLo, runHi;
            sampled.stepsBounds(k, StepsPerRun, runLo, runHi);
            const bool mayGraze = settings.arrowRadius > 0 && !(runHi.z + Slack < settings.grazeFromZ);
            if (!nearOne(grown(runLo, runHi, (mayGraze ? settings.arrowRadius : 0.0f) + Slack))) {
                k += StepsPerRun - 1;
                continue;
            }
        }
        const platform::Vector3 from = sampled.stepPoint(k), to = sampled.stepPoint(k + 1);
        const bool grazes = settings.arrowRadius > 0 && !(to.z < settings.grazeFromZ);
        const Box segment =
            grown(lowest(from, to), highest(from, to), (grazes ? settings.arrowRadius : 0.0f) + Slack);
        if (!nearOne(segment)) continue;
        found = firstOnSegment(from, to, sampled.stepStart(k), settings);
    }
    if (!found) {
        out.outcome = ShotOutcome::Miss;
        out.point =
            settings.hasWall ? sampled.pointAtDepth(settings.wallFrontZ) : path.pointAtDistance(length);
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
