#include "app/game_launch.h"

#include <cstdio>

#include <fmt/format.h>

#include "app/demo_scene.h"
#include "engine/services/services.h"
#include "platform/registry.h"
#include "platform/settings_store.h"

#ifndef HOLDFAST_DATA_DIR
#define HOLDFAST_DATA_DIR "data"
#endif

namespace app {

namespace fs = std::filesystem;

std::string installedDataDir() {
    if (const char* env = std::getenv("HOLDFAST_DATA_DIR"); env && *env) return env;
    return HOLDFAST_DATA_DIR;
}

namespace {

// An explicit folder, else the installed data when it is there; empty: the demo scene.
fs::path chooseDataDir(const std::string& given) {
    if (!given.empty()) return given;
    const fs::path installed = installedDataDir();
    std::error_code ec;
    return fs::exists(installed / "project.json", ec) ? installed : fs::path();
}

}  // namespace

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
        errors.add("registry", "", fmt::format("expected one registration per component type, found \"{}\" twice", name));
    if (!m_config.inputFile.empty()) m_player.emplace(engine::readInputScript(m_config.inputFile, errors));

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
    if (!errors.empty()) return fail(errors);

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
    engine::StoreOpenResult opened = engine::SqliteSettingsStore::openInFolder(m_saveDir);
    if (!opened.store) {
        std::fprintf(stderr, "holdfast: cannot open the settings store in %s: %s\n", m_saveDir.string().c_str(),
                     opened.error.c_str());
        return 2;
    }
    m_store = std::move(opened.store);
    return 0;
}

void GameLaunch::installServices(ServiceBackEnds backEnds) {
    platform::SettingsStore::setCurrent(m_store.get());
    engine::Services::setSaveDir(m_saveDir);
    if (backEnds == ServiceBackEnds::Desktop)
        engine::Services::installDesktop();
    else
        engine::Services::installHeadless();
}

void GameLaunch::activate() {
    if (m_player) {
        m_player->writeStore(*m_store);
        m_runtime->setInputSource([this](engine::Runtime& rt) { m_player->apply(rt); });
    }
    if (m_loaded) m_loaded->activate();
}

bool GameLaunch::runFrame() {
    m_runtime->runFrame();
    if (m_player && !m_player->errors().empty()) {
        m_status = fail(m_player->errors());
        return false;
    }
    return !(m_player && m_player->stopRequested());
}

}  // namespace app
