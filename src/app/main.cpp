// Entry point: parses the command line and runs the chosen mode.
#include <cstdio>
#include <filesystem>

#include "app/demo_scene.h"
#include "app/headless_run.h"
#include "app/options.h"
#include "engine/desktop/desktop_app.h"

int main(int argc, char** argv) {
    // Window options (--fullscreen, --screenshot FILE, --window-size WxH) are taken out first.
    engine::DesktopOptions desktop;
    if (!engine::takeDesktopArguments(argc, argv, desktop)) return 2;
    app::ParseResult parsed = app::parseCommandLine(argc, argv);
    if (parsed.exit) return parsed.exitCode;
    const app::Options& options = parsed.options;
    if (options.checkData) return app::runCheckData(options);
    if (!options.headless) {
        desktop.dataDir = options.dataDir;
        std::error_code ec;
        if (desktop.dataDir.empty() && std::filesystem::exists(app::installedDataDir() + "/project.json", ec))
            desktop.dataDir = app::installedDataDir();
        desktop.saveDir = options.saveDir;
        desktop.seed = options.seed;
        desktop.remote = options.remote;
        desktop.inputFile = options.inputFile;
        desktop.frames = options.frames;
        desktop.fallbackScene = [](platform::Scene& scene) { app::buildDemoScene(scene); };
        return engine::runDesktop(desktop);
    }
    if (!desktop.screenshotFile.empty()) {
        std::fputs("holdfast: --screenshot renders a window frame; drop --headless\n", stderr);
        return 2;
    }
    return app::runHeadless(options);
}
