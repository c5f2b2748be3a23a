// One headless game played by the solver: started like a --headless run with an input script (the same
// launch, runtime and script player), shots added to the script as they are chosen, and after each frame
// a small record of the game read straight from a few of its objects (the fields the dump would show).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_launch.h"
#include "app/solve_script.h"
#include "engine/services/store/memory_settings_store.h"
#include "platform/math.h"

namespace app {

/// What the solver reads after a frame: the panels, the crossbow and the climber. PlaySession::read fills
/// it straight from the objects (a registered field through a FieldReader, a pose from the transform).
struct PlayState {
    int frame = 0;
    double time = 0;        ///< game time, seconds
    bool won = false;       ///< the won panel is on
    bool over = false;      ///< the game-over panel is on
    bool canShoot = false;  ///< the crossbow would fire on a release
    int arrowsShot = 0;
    bool climbing = false;       ///< a climb is decided or under way
    bool dead = false;           ///< killed, or jumping into the void
    platform::Vector3 hands;     ///< the climber's hands
    platform::Vector3 crossbow;  ///< the crossbow platform
    bool settled = false;        ///< the crossbow platform did not move in this frame
};

/// A game of one level, from a fresh store, ready to take shots.
class PlaySession {
  public:
    /// `workDir` holds the start script and an unused save folder.
    PlaySession(std::string dataDir, int level, std::uint64_t seed, std::filesystem::path workDir);
    ~PlaySession();

    /// Launches the game and clicks start; 0, or the exit status after printing the problem.
    int start();
    /// Runs frames until the climber waits for a shot (true) or `maxFrames` have run (false).
    bool runUntilReady(int maxFrames);
    /// Adds a shot to the script.
    void shoot(const TimedShot& shot);
    /// Runs one frame and reads the state.
    const PlayState& step();
    const PlayState& state() const { return m_state; }
    /// The running game (after start()), for a reader that needs more than the state (the player model).
    GameLaunch& launch() { return *m_launch; }
    /// True when the climber hangs or stands still, the crossbow is loaded and no longer moving.
    bool ready() const;

  private:
    void read();

    std::string m_dataDir;
    int m_level;
    std::uint64_t m_seed;
    std::filesystem::path m_workDir;
    std::unique_ptr<GameLaunch> m_launch;
    // The game plays on a store in memory: tries run in forked copies of this process, which must not
    // share one database file.
    engine::MemorySettingsStore m_store;
    std::string m_climber;
    PlayState m_state;
};

/// Whether a state counts as the climber waiting for the next shot.
bool waitingForShot(const PlayState& s);

}  // namespace app
