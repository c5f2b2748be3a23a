// Entry point: parses the command line and runs the chosen mode.
#include <cstdio>

#include "app/desktop_run.h"
#include "app/headless_run.h"
#include "app/options.h"
#include "app/player_model_run.h"
#include "app/solve_run.h"
#include "app/sound_render.h"

int main(int argc, char** argv) {
    // Window options (--fullscreen, --screenshot FILE, --window-size WxH) are taken out first.
    app::DesktopOptions desktop;
    // Must run before parseCommandLine, which also accepts the window options but stores them in a
    // local struct that is gone when it returns.
    if (!app::takeDesktopArguments(argc, argv, desktop)) return 2;
    app::ParseResult parsed = app::parseCommandLine(argc, argv);
    if (parsed.exit) return parsed.exitCode;
    const app::Options& options = parsed.options;
    // The order of these tests is the precedence: if several mode flags are set, the first one
    // tested decides, and the window opens only when none of them is.
    if (options.checkData) return app::runCheckData(options);
    if (options.renderSounds)
        return app::runRenderSounds({options.dataDir, options.soundsOut, options.soundNames});
    if (options.solve) return options.playerModel ? app::runPlayerModel(options) : app::runSolve(options);
    if (!options.headless) {
        desktop.launch = app::launchConfigOf(options);
        desktop.frames = options.frames;
        return app::runDesktop(desktop);
    }
    // Tested only here, because without --headless the screenshot file goes on to runDesktop
    // inside desktop.
    if (!desktop.screenshotFile.empty()) {
        std::fputs("holdfast: --screenshot renders a window frame; drop --headless\n", stderr);
        return 2;
    }
    return app::runHeadless(options);
}
