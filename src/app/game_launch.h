// The start-up every run of the game shares, in the window and headless: check the registrations and
// the input script, build the scene from design data (or the demo scene), check the remote overrides,
// open the save folder and the store, then install the services and start play. Everything that can
// fail is checked before the store is written; teardown runs in the reverse order of start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/errors.h"
#include "engine/data/loader.h"
#include "engine/replay/input_script.h"
#include "engine/scene/runtime.h"
#include "engine/services/store/sqlite_settings_store.h"

namespace app {

/// What a run is started with (from the command line).
struct LaunchConfig {
    std::string dataDir;              ///< design data folder (empty: the installed data, else the demo scene)
    std::string saveDir;              ///< save folder (empty: HOLDFAST_SAVE_DIR, then the XDG default)
    std::uint64_t seed = 1;           ///< seed of the game's random generator
    bool seedFromScript = false;      ///< a seed the input script records replaces `seed`
    std::vector<std::string> remote;  ///< KEY=VALUE remote configuration overrides
    std::string inputFile;            ///< input script (optional)
    std::string dumpFile;             ///< where the dump goes (optional; checked writable before play)
    /// Other files the run writes, with the option that names them (never one of the save folder's own).
    std::vector<std::pair<std::string, std::string>> outputs;
    bool headless = true;                      ///< headless runs step a simulated clock
    platform::Vector2 screenSize{1080, 1920};  ///< pixels (the window's size once it is open)
};

/// Which service back ends a run plays with.
enum class ServiceBackEnds {
    Recording,  ///< every call recorded for the dump (headless)
    Desktop,    ///< house ads, files in the save folder, controller rumble (window)
};

/// One run of the game from start-up to teardown.
class GameLaunch {
  public:
    explicit GameLaunch(LaunchConfig config);
    ~GameLaunch();
    GameLaunch(const GameLaunch&) = delete;
    GameLaunch& operator=(const GameLaunch&) = delete;

    /// Checks and builds everything that needs no writing: registrations, script, data, remote overrides,
    /// save folder, store. Returns 0, or the exit status (2) after printing every problem.
    int prepare();
    /// The store becomes the game's and the services are installed (a window then adds its mixer).
    void installServices(ServiceBackEnds backEnds);
    /// Starts play: the script's store values are written, the script feeds the input step, and the
    /// scene is activated (created and enable hooks run).
    void activate();
    /// Runs one frame. Returns false when the run must end: the script asked to quit or failed.
    bool runFrame();
    /// 0, or 2 once the script failed (its problems are printed).
    int status() const { return m_status; }
    /// At the end of a run: 0 when every write to the store was saved, else 3 after printing what failed.
    int saveStatus() const;
    /// Ends the run: the runtime is torn down (its teardown hooks still write), the store makes its
    /// last sync and closes, and then saveStatus() answers, counting what failed on the way.
    int finish();

    engine::Runtime& runtime() { return *m_runtime; }
    engine::SqliteSettingsStore& store() { return *m_store; }
    /// The script being played, or null.
    engine::ScriptPlayer* player() { return m_player ? &*m_player : nullptr; }
    /// The data the scene was built from, or null for the demo scene.
    engine::LoadedData* loaded() { return m_loaded.get(); }
    /// The save folder in use.
    const std::filesystem::path& saveDir() const { return m_saveDir; }

  private:
    int fail(const engine::DataErrors& errors);

    LaunchConfig m_config;
    // Declared in the order they must outlive each other: the save folder stays locked until the store
    // is closed; the runtime's teardown hooks still write to the store and read the loaded data.
    engine::SaveDirLock m_saveDirLock;
    std::unique_ptr<engine::SqliteSettingsStore> m_store;
    std::unique_ptr<engine::LoadedData> m_loaded;
    std::optional<engine::ScriptPlayer> m_player;
    std::unique_ptr<engine::Runtime> m_runtime;
    std::filesystem::path m_saveDir;
    int m_status = 0;
};

/// The installed design data folder.
std::string installedDataDir();

struct Options;
/// What the command line asks of a run's start-up.
LaunchConfig launchConfigOf(const Options& options);

}  // namespace app
