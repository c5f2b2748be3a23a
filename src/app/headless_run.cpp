// Headless mode and check-data: build the scene from design data (or the built-in demo), play the
// input script, run the frames, write the dump. Bad data or a bad script stops the run before the
// settings store is opened, so nothing is written to it.
#include "app/headless_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "app/demo_scene.h"
#include "engine/data_loader.h"
#include "engine/event_recorder.h"
#include "engine/input_script.h"
#include "engine/lifecycle_recorder.h"
#include "engine/runtime.h"
#include "engine/services.h"
#include "engine/sqlite_settings_store.h"
#include "engine/state_dump.h"
#include "platform/registry.h"
#include "platform/remote_config.h"
#include "platform/settings_store.h"

namespace app {

namespace fs = std::filesystem;

namespace {

int countObjects(const platform::SceneObject& o) {
    int n = 1;
    for (const platform::SceneObject* c : o.children()) n += countObjects(*c);
    return n;
}

int countObjects(const platform::Scene& scene) {
    int n = 0;
    for (const platform::SceneObject* r : scene.rootObjects()) n += countObjects(*r);
    return n;
}

void printErrors(const engine::DataErrors& errors) {
    for (const engine::DataError& e : errors.all()) std::fprintf(stderr, "%s\n", e.line().c_str());
}

// Programmer errors of the registrations count as data errors: the data could not be read reliably.
void addRegistryProblems(engine::DataErrors& errors) {
    for (const std::string& name : platform::Registry::instance().duplicates())
        errors.add("registry", "", fmt::format("expected one registration per component type, found \"{}\" twice", name));
}

// Installed for the length of a run; removed on every way out.
struct Installed {
    ~Installed() {
        engine::Services::uninstall();
        engine::Services::clearRemoteOverrides();
        platform::SettingsStore::setCurrent(nullptr);
        engine::setCurrentAssets(nullptr);
    }
};

bool useDataFolder(const Options& options, fs::path& dir) {
    if (!options.dataDir.empty()) {
        dir = options.dataDir;
        return true;
    }
    dir = installedDataDir();
    std::error_code ec;
    return fs::exists(dir / "project.json", ec);
}

}  // namespace

int runHeadless(const Options& options) {
    engine::EventRecorder::instance().clear();
    engine::DataErrors errors;
    addRegistryProblems(errors);

    std::optional<engine::ScriptPlayer> player;
    if (!options.inputFile.empty()) {
        engine::InputScript script = engine::readInputScript(options.inputFile, errors);
        player.emplace(std::move(script));
    }

    // The store outlives the runtime: teardown hooks may still write to it.
    Installed installed;
    std::unique_ptr<engine::SqliteSettingsStore> store;

    engine::RuntimeConfig config;
    config.seed = options.seed;
    engine::Runtime runtime(config);
    std::unique_ptr<engine::LoadedData> loaded;
    fs::path dataDir;
    if (useDataFolder(options, dataDir)) {
        loaded = engine::loadData(dataDir, runtime.scene(), errors);
        runtime.clock().fixedStep = loaded->set.project.fixedStep;
    } else {
        buildDemoScene(runtime.scene());
    }
    if (!errors.empty()) {
        printErrors(errors);
        return 2;
    }

    // Remote overrides are checked before anything is written.
    engine::Services::clearRemoteOverrides();
    for (const std::string& kv : options.remote) {
        if (!engine::Services::addRemoteOverride(kv)) {
            std::fprintf(stderr, "holdfast: --remote %s: expected KEY=VALUE\n", kv.c_str());
            return 2;
        }
    }

    engine::SaveDirResult saveDir = engine::resolveSaveDir(options.saveDir);
    if (!saveDir.ok()) {
        std::fprintf(stderr, "holdfast: %s\n", saveDir.error.c_str());
        return 2;
    }
    engine::StoreOpenResult opened = engine::SqliteSettingsStore::openInFolder(saveDir.dir);
    if (!opened.store) {
        std::fprintf(stderr, "holdfast: cannot open the settings store in %s: %s\n", saveDir.dir.string().c_str(),
                     opened.error.c_str());
        return 2;
    }
    store = std::move(opened.store);
    platform::SettingsStore::setCurrent(store.get());

    // Recording back ends for every service, reading remote-config.json from the save folder.
    engine::Services::setSaveDir(saveDir.dir);
    engine::RecordingServices& services = engine::Services::installHeadless();
    engine::EmulatedDevice device = services.java.device();
    device.apiLevel = options.androidApi;
    device.amplitudeControl = !options.noAmplitude;
    services.java.setDevice(device);
    services.notifications.setInitializationSucceeds(!options.notificationsUnavailable);

    if (player) {
        player->writeStore(*store);
        runtime.setInputSource([&](engine::Runtime& rt) { player->apply(rt); });
    }
    // From the scene's activation on: what its created hooks make is listed too.
    std::optional<engine::LifecycleRecorder> lifecycle;
    if (options.dumpLifecycle) lifecycle.emplace();
    if (loaded) {
        engine::setCurrentAssets(&loaded->assets);
        loaded->activate();
    }

    engine::StateDumper dumper(runtime, loaded ? &loaded->assets : nullptr, store.get());
    nlohmann::ordered_json dump = nlohmann::ordered_json::array();
    int lastSnapshot = -1;
    for (int frame = 1; frame <= options.frames; ++frame) {
        runtime.runFrame();
        if (player && !player->errors().empty()) break;
        if (std::find(options.dumpAt.begin(), options.dumpAt.end(), frame) != options.dumpAt.end()) {
            dump.push_back(dumper.snapshot());
            lastSnapshot = frame;
        }
        if (player && player->stopRequested()) break;
    }
    if (player && !player->errors().empty()) {
        printErrors(player->errors());
        return 2;
    }
    const int frames = runtime.clock().frameCount;
    if (lastSnapshot != frames) dump.push_back(dumper.snapshot());
    lifecycle.reset();  // the scene's teardown is not part of the run

    if (!options.dumpFile.empty()) {
        std::ofstream out(options.dumpFile, std::ios::binary | std::ios::trunc);
        out << dump.dump(1) << '\n';
        if (!out) {
            std::fprintf(stderr, "holdfast: cannot write the dump to %s\n", options.dumpFile.c_str());
            return 2;
        }
    }
    std::printf("frames=%d time=%.3f objects=%d store=%s\n", frames, runtime.clock().time, countObjects(runtime.scene()),
                store->file().string().c_str());
    return 0;
}

int runCheckData(const Options& options) {
    const fs::path dir = options.checkDir.empty() ? fs::path(installedDataDir()) : fs::path(options.checkDir);
    engine::DataErrors errors;
    addRegistryProblems(errors);
    std::unique_ptr<engine::LoadedData> loaded;
    {
        engine::Runtime runtime;
        loaded = engine::loadData(dir, runtime.scene(), errors);
    }
    if (!errors.empty()) {
        printErrors(errors);
        return 2;
    }
    const engine::DataCounts& c = loaded->counts;
    std::printf(
        "ok: %s: %d files, %d objects, %d components, %d templates, %d levels, %d controllers, %d clips, %d sounds, "
        "%d assets\n",
        dir.generic_string().c_str(), c.files, c.objects, c.components, c.templates, c.levels, c.controllers, c.clips,
        c.sounds, c.assets);
    return 0;
}

}  // namespace app
