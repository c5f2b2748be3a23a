// What a shot along the aim preview will do, told before the finger lifts: the first thing the arrow
// meets on the path and, for the wall, what the climber's landing rule will make of it. It reads the
// scene and changes nothing.
#pragma once

#include <limits>
#include <string_view>

#include "game/climber/character.h"
#include "game/crossbow/sampled_path.h"
#include "platform/bezier_path.h"
#include "platform/math.h"

namespace game {

/// How a shot will end, as the aim shows it.
enum class ShotOutcome {
    Hold,        ///< sticks where the climber will take it
    OutOfReach,  ///< sticks higher than the climber can jump from the ground: wasted
    Leap,        ///< sticks beyond reach while the climber hangs: it leaps for it and falls
    Below,       ///< sticks at or below the hands (or too near them), in the ground or in the lava: wasted
    Plate,       ///< glances off a metal plate: wasted
    Climber,     ///< hits the climber and knocks it off
    Miss,        ///< meets nothing: over the top or past the wall
    Wait,        ///< sticks while the climber is still on its way: refused for now
};

/// The outcome's name in the state dump ("hold", "out of reach", ...).
std::string_view shotOutcomeName(ShotOutcome outcome);

/// The forecast of one shot.
struct ShotForecast {
    ShotOutcome outcome = ShotOutcome::Miss;
    platform::Vector3 point;   ///< where the path meets the surface (for a miss: where it passes the wall)
    platform::Vector3 normal;  ///< the surface's normal there (-z for a miss)
    /// For the wall: where the climber would grab the arrow, and the landing rule's own verdict.
    platform::Vector3 holdPoint;
    LandingJudgement judgement;
};

/// Settings of the forecast.
struct ShotForecastSettings {
    int layerMask = 0;         ///< the layers the flying arrow meets
    float step = 0.25f;        ///< metres between the path points tested
    float arrowRadius = 0.1f;  ///< the arrow's girth: what comes this near its path touches it
    /// Girth is looked at only from this depth on (each look walks every collider; what an arrow can
    /// graze, the wall's edges, the plates and the climber, stands near the wall's face).
    float grazeFromZ = -std::numeric_limits<float>::infinity();
    float contactLead = 0.3f;  ///< how far the arrow's own position trails the surface when it sticks
    float wallFrontZ = 0;      ///< depth of the wall's face, where a miss is shown
    bool hasWall = false;      ///< false: a miss is shown at the path's end
};

/// Follows `path` to the first collider of `settings.layerMask` that an arrow reacts to (the wall, the
/// ground, metal, the climber, something to splash into) and judges it; `climber` may be null (a wall
/// hit is then a hold).
ShotForecast forecastShot(const platform::BezierPath& path, const Character* climber,
                          const ShotForecastSettings& settings);
/// The same forecast along a path sampled beforehand (`follow` with `settings.step`).
ShotForecast forecastShot(SampledPath& path, const Character* climber, const ShotForecastSettings& settings);

}  // namespace game
