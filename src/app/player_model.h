// A player model for the solver: it plays a level as a new player does, with the eyes on the landing
// ring. Once the climber hangs still and a reaction time has passed, it picks a spot about 2 m above the
// hands and a little to one side (off the metal plates, inside the wall), misses that spot by a finger's
// error, drags until the ring sits there and lifts. The lava's clock runs all the while. Its habits are
// fixed here, before any level was tuned with it, so that no level can be tuned to the model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/solve_script.h"

namespace app {

/// How the model plays (the same for every level).
struct PlayerHabits {
    double reaction = 0.5;        ///< seconds from the climber hanging still to the finger's press
    double up = 2.0;              ///< metres above the hands the spot is picked
    double upSpread = 0.3;        ///< "about": the spot's height varies this much either way
    double sideMin = 0.7;         ///< metres to a side, at least
    double sideMax = 1.9;         ///< and at most
    double fingerError = 0.25;    ///< metres: standard deviation of the miss on each axis
    double wallMargin = 0.25;     ///< metres a spot keeps from the wall's edges
    double plateMargin = 0.15;    ///< metres a spot keeps from a plate's edges
    double steadyInterval = 2.1;  ///< seconds between presses of the steady pace
};

/// The model's habits.
inline constexpr PlayerHabits Habits{};

/// The model's own random generator (never the game's): a seed gives one row of draws on every machine.
class ModelRandom {
  public:
    explicit ModelRandom(std::uint64_t seed) : m_state(seed) {}
    /// Uniform in [0, 1).
    double uniform();
    /// Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    /// Normal with mean 0 and standard deviation 1.
    double normal();

  private:
    std::uint64_t next();
    std::uint64_t m_state;
};

/// An axis-aligned rectangle on the wall's face (x across, y up).
struct WallRect {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool contains(double x, double y, double margin = 0) const {
        return x >= left - margin && x <= right + margin && y >= bottom - margin && y <= top + margin;
    }
};

/// Picks the spot the model aims for from hands at (`x`, `y`): on the wall and off the plates when such a
/// spot can be drawn; `found` false when none could (the spot is then the last one drawn).
struct SpotChoice {
    double x = 0, y = 0;
    bool found = false;
};
SpotChoice chooseSpot(ModelRandom& random, double x, double y, const WallRect& wall,
                      const std::vector<WallRect>& plates);

/// Why a lost run ended.
enum class StuckCause { None, Arrows, Lava, Fell, Trapped, Timeout };
/// Its name in the report ("arrows", "lava", ...).
const char* stuckCauseName(StuckCause cause);

/// One game played by the model.
struct PlayerRun {
    std::string error;  ///< set when the game could not be played
    bool won = false;
    /// Smallest gap between the hands and the lava's surface from the first hold on, metres.
    double closestLava = std::numeric_limits<double>::infinity();
    int arrowsLeft = 0;     ///< arrows left at the end
    int allowance = 0;      ///< the level's arrows at the end, pick-ups counted
    int shots = 0;          ///< arrows fired
    int misses = 0;         ///< shots that did not raise the hands
    int missesInARow = 0;   ///< the longest row of them
    double ringOffset = 0;  ///< how far the ring was from the aimed point at the lift, mean over shots
    double height = 0;      ///< the hands' height at the last hold reached
    double time = 0;        ///< game time at the end
    StuckCause cause = StuckCause::None;
    bool trapped = false;  ///< met a position from which no aim gives a hold, with arrows left
};

/// What a model run is played with.
struct PlayerRunConfig {
    std::string dataDir;
    int level = 1;
    std::uint64_t gameSeed = 1;   ///< the game's random generator
    std::uint64_t modelSeed = 1;  ///< the model's own
    std::filesystem::path workDir;
};

/// Plays one game with the model in this process (run it in a forked copy: the process keeps the game).
PlayerRun playAsPlayer(const PlayerRunConfig& config);

/// The level's solution climbed at a steady pace: its holds reached one every `Habits.steadyInterval`
/// seconds from its first, against the lava of its own game. `closestLava` is the smallest gap between
/// the hands on a hold and the lava as the climber leaves that hold (infinite with fewer than two holds).
struct SteadyRun {
    std::string error;  ///< set when the solution did not win as written
    bool won = false;
    double closestLava = std::numeric_limits<double>::infinity();
    double closestAt = 0;  ///< the hands' height there
    double lastGap = 0;    ///< the gap as the climber leaves the last hold before the win
};
SteadyRun playSteady(const std::string& dataDir, int level, std::uint64_t seed,
                     const std::vector<TimedShot>& shots, const std::filesystem::path& workDir);

}  // namespace app
