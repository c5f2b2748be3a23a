// Headless mode and check-data: build the scene from design data (or the built-in demo), play the
// input script, run the frames, write the dump. Bad data or a bad script stops the run before the
// settings store is opened, so nothing is written to it.
#include "app/headless_run.h"

#include "app/game_launch.h"
#include "app/play_story.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "engine/data/loader.h"
#include "engine/replay/lifecycle_recorder.h"
#include "engine/replay/state_dump.h"
#include "engine/scene/runtime.h"
#include "engine/services/services.h"
#include "platform/registry.h"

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

}  // namespace

int runHeadless(const Options& options) {
    LaunchConfig config = launchConfigOf(options);
    config.dumpFile = options.dumpFile;
    GameLaunch launch(config);
    if (const int status = launch.prepare()) return status;
    launch.installServices(ServiceBackEnds::Recording);
    // The emulated platform as the command line asks for it.
    if (engine::RecordingServices* services = engine::Services::recording()) {
        engine::EmulatedDevice device = services->java.device();
        device.apiLevel = options.androidApi;
        device.amplitudeControl = !options.noAmplitude;
        services->java.setDevice(device);
        services->notifications.setInitializationSucceeds(!options.notificationsUnavailable);
    }
    // From the scene's activation on: what its created hooks make is listed too; the teardown is not.
    std::optional<engine::LifecycleRecorder> lifecycle;
    if (options.dumpLifecycle) lifecycle.emplace();
    launch.activate();

    engine::Runtime& runtime = launch.runtime();
    engine::StateDumper dumper(runtime, launch.loaded() ? &launch.loaded()->assets : nullptr,
                               &launch.store());
    nlohmann::ordered_json dump = nlohmann::ordered_json::array();
    // Snapshots are only worth their cost when a dump is written.
    const bool dumping = !options.dumpFile.empty();
    int lastSnapshot = -1;
    std::optional<PlayStory> story;
    if (options.story)
        story.emplace(runtime.scene(), launch.loaded() ? &launch.loaded()->assets : nullptr, launch.store(),
                      runtime.recorder());
    for (int frame = 1; frame <= options.frames; ++frame) {
        const bool goOn = launch.runFrame();
        if (launch.status() != 0) return launch.status();
        if (story) story->observe(runtime.clock().time, runtime.clock().timeScale);
        if (dumping &&
            std::find(options.dumpAt.begin(), options.dumpAt.end(), frame) != options.dumpAt.end()) {
            dump.push_back(dumper.snapshot());
            lastSnapshot = frame;
        }
        if (!goOn) break;
    }
    const int frames = runtime.clock().frameCount;
    if (dumping && lastSnapshot != frames) dump.push_back(dumper.snapshot());
    lifecycle.reset();

    if (!options.dumpFile.empty()) {
        std::ofstream out(options.dumpFile, std::ios::binary | std::ios::trunc);
        out << dump.dump(1) << '\n';
        if (!out) {
            std::fprintf(stderr, "holdfast: cannot write the dump to %s\n", options.dumpFile.c_str());
            return 2;
        }
    }
    if (story) std::fputs(story->tell().c_str(), stdout);
    std::printf("frames=%d time=%.3f objects=%d store=%s\n", frames, runtime.clock().time,
                countObjects(runtime.scene()), launch.store().file().string().c_str());
    // A run whose progress was not all saved is no success, though it played to its end; the last
    // sync and the close count too.
    return launch.finish();
}

int runCheckData(const Options& options) {
    const fs::path dir = options.checkDir.empty() ? fs::path(installedDataDir()) : fs::path(options.checkDir);
    engine::DataErrors errors;
    for (const std::string& name : platform::Registry::instance().duplicates())
        errors.add("registry", "",
                   fmt::format("expected one registration per component type, found \"{}\" twice", name));
    std::unique_ptr<engine::LoadedData> loaded;
    {
        engine::Runtime runtime;
        loaded = engine::loadData(dir, runtime.scene(), errors);
    }
    if (!errors.empty()) {
        for (const engine::DataError& e : errors.all()) std::fprintf(stderr, "%s\n", e.line().c_str());
        return 2;
    }
    const engine::DataCounts& c = loaded->counts;
    std::printf(
        "ok: %s: %d files, %d objects, %d components, %d templates, %d levels, %d controllers, %d clips, %d "
        "sounds, "
        "%d assets\n",
        dir.generic_string().c_str(), c.files, c.objects, c.components, c.templates, c.levels, c.controllers,
        c.clips, c.sounds, c.assets);
    return 0;
}

}  // namespace app
