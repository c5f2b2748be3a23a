#include "app/game_launch.h"

#include <unistd.h>

#include <cstdio>

#include <fmt/format.h>

#include "app/demo_scene.h"
#include "app/options.h"
#include "app/output_guard.h"
#include "engine/replay/script_check.h"
#include "engine/services/services.h"
#include "platform/registry.h"
#include "platform/settings_store.h"

#ifndef HOLDFAST_DATA_DIR
#define HOLDFAST_DATA_DIR "data"
#endif

namespace app {

namespace fs = std::filesystem;

std::string installedDataDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("HOLDFAST_DATA_DIR"); env && *env) return env;
    return HOLDFAST_DATA_DIR;
}

namespace {

// An explicit folder, else the installed data when it is there; empty: the demo scene.
fs::path chooseDataDir(const std::string& given) {
    // A given folder is returned unchecked, so a wrong path goes on to loadData instead of quietly
    // turning into the demo scene.
    if (!given.empty()) return given;
    const fs::path installed = installedDataDir();
    std::error_code ec;
    return fs::exists(installed / "project.json", ec) ? installed : fs::path();
}

// Why a file could not be written where it is named ("" when it can), found without creating it.
std::string unwritableFile(const fs::path& file) {
    std::error_code ec;
    // Folders are ruled out first because the exists test below is true for them as well.
    if (fs::is_directory(file, ec)) return "expected a file to write, found a folder";
    if (fs::exists(file, ec))
        return ::access(file.c_str(), W_OK) == 0 ? "" : "expected a writable file, found one that is not";
    // A bare name such as "dump.json" has an empty parent path, so the working directory is tested
    // in its place.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!fs::is_directory(folder, ec))
        return "expected an existing folder " + folder.string() + ", found none";
    // Creating a file needs both write and search permission on its folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "expected a writable folder " + folder.string() + ", found one that is not";
    return "";
}

}  // namespace

LaunchConfig launchConfigOf(const Options& options) {
    LaunchConfig config;
    config.dataDir = options.dataDir;
    config.saveDir = options.saveDir;
    config.seed = options.seed;
    config.seedFromScript = !options.seedGiven;
    config.remote = options.remote;
    config.inputFile = options.inputFile;
    return config;
}

GameLaunch::GameLaunch(LaunchConfig config) : m_config(std::move(config)) {}

GameLaunch::~GameLaunch() {
    // The runtime goes first (its teardown hooks may still play sounds and write settings), and with it
    // its services; then the data, then the store.
    m_runtime.reset();
}

int GameLaunch::fail(const engine::DataErrors& errors) {
    for (const engine::DataError& e : errors.all()) std::fprintf(stderr, "%s\n", e.line().c_str());
    return 2;
}

int GameLaunch::prepare() {
    // Programmer errors of the registrations count as data errors: the data could not be read reliably.
    engine::DataErrors errors;
    for (const std::string& name : platform::Registry::instance().duplicates())
        errors.add("registry", "",
                   fmt::format("expected one registration per component type, found \"{}\" twice", name));
    std::optional<engine::InputScript> script;
    if (!m_config.inputFile.empty()) script = engine::readInputScript(m_config.inputFile, errors);

    engine::RuntimeConfig rc;
    rc.seed = m_config.seed;
    if (m_config.seedFromScript && m_player && m_player->script().seed) rc.seed = *m_player->script().seed;
    rc.headless = m_config.headless;
    rc.screenSize = m_config.screenSize;
    m_runtime = std::make_unique<engine::Runtime>(rc);
    const fs::path dataDir = chooseDataDir(m_config.dataDir);
    if (!dataDir.empty()) {
        m_loaded = engine::loadData(dataDir, m_runtime->scene(), errors);
        m_runtime->clock().fixedStep = m_loaded->set.project.fixedStep;
    } else {
        buildDemoScene(m_runtime->scene());
    }
    if (script) {
        // What the scene already holds is checked now; paths of objects made later, when their event comes.
        if (errors.empty()) engine::checkScriptAgainstScene(*script, m_runtime->scene(), errors);
        m_player.emplace(std::move(*script));
    }
    if (!errors.empty()) return fail(errors);
    if (!m_config.dumpFile.empty()) {
        if (const std::string problem = unwritableFile(m_config.dumpFile); !problem.empty()) {
            std::fprintf(stderr, "holdfast: --dump %s: %s\n", m_config.dumpFile.c_str(), problem.c_str());
            return 2;
        }
    }

    for (const std::string& kv : m_config.remote) {
        if (!engine::Services::addRemoteOverride(kv)) {
            std::fprintf(stderr, "holdfast: --remote %s: expected KEY=VALUE\n", kv.c_str());
            return 2;
        }
    }
    engine::SaveDirResult saveDir = engine::resolveSaveDir(m_config.saveDir);
    if (!saveDir.ok()) {
        std::fprintf(stderr, "holdfast: %s\n", saveDir.error.c_str());
        return 2;
    }
    m_saveDir = saveDir.dir;
    std::vector<std::pair<std::string, std::string>> outputs = m_config.outputs;
    if (!m_config.dumpFile.empty()) outputs.emplace_back("--dump", m_config.dumpFile);
    for (const auto& [option, file] : outputs)
        if (!outputOutsideSaveFiles(option, file, m_saveDir)) return 2;
    // One copy of the game per save folder: a second would answer from what it loaded at start and
    // undo the first one's purchases. Taken before the store is opened, so the second copy touches nothing.
    if (const std::string problem = m_saveDirLock.take(m_saveDir); !problem.empty()) {
        std::fprintf(stderr, "holdfast: %s\n", problem.c_str());
        return 2;
    }
    engine::StoreOpenResult opened = engine::SqliteSettingsStore::openInFolder(m_saveDir);
    if (!opened.store) {
        std::fprintf(stderr, "holdfast: cannot open the settings store in %s: %s\n",
                     m_saveDir.string().c_str(), opened.error.c_str());
        return 2;
    }
    m_store = std::move(opened.store);
    return 0;
}

void GameLaunch::installServices(ServiceBackEnds backEnds) {
    // Only a pointer is handed over: m_store keeps ownership, so this object must outlive the use
    // of the store.
    platform::SettingsStore::setCurrent(m_store.get());
    engine::Services::setSaveDir(m_saveDir);
    if (backEnds == ServiceBackEnds::Desktop)
        engine::Services::installDesktop();
    else
        engine::Services::installHeadless();
}

void GameLaunch::activate() {
    if (m_player) {
        // Written before the scene is activated, so the created and enable hooks already find the
        // script's values.
        m_player->writeStore(*m_store);
        // The source captures `this`, which stays valid because the class can't be copied.
        // runDesktop sets a source of its own after activate and calls apply there.
        m_runtime->setInputSource([this](engine::Runtime& rt) { m_player->apply(rt); });
    }
    if (m_loaded) m_loaded->activate();
}

int GameLaunch::saveStatus() const {
    // Without a store, as after a failed prepare, there is nothing that could have been lost.
    if (!m_store || m_store->failedWrites() == 0) return 0;
    std::fprintf(stderr,
                 "holdfast: progress could not be saved (%d failed writes; last: %s); the store keeps "
                 "what was saved before\n",
                 m_store->failedWrites(), m_store->lastWriteError().c_str());
    return 3;
}

int GameLaunch::finish() {
    m_runtime.reset();
    if (m_store) m_store->close();
    return saveStatus();
}

bool GameLaunch::runFrame() {
    m_runtime->runFrame();
    // Checked after the frame, because the script is applied during it. Errors come before a stop
    // request, so a script that does both in one frame ends with status 2.
    if (m_player && !m_player->errors().empty()) {
        m_status = fail(m_player->errors());
        return false;
    }
    // Without a script this is true after each frame, and ending the run is up to the caller.
    return !(m_player && m_player->stopRequested());
}

}  // namespace app
