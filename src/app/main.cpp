// Entry point: parses the command line and runs the chosen mode.
#include <cstdio>

#include "app/headless_run.h"
#include "app/options.h"

int main(int argc, char** argv) {
    app::ParseResult parsed = app::parseCommandLine(argc, argv);
    if (parsed.exit) return parsed.exitCode;
    const app::Options& options = parsed.options;
    if (options.checkData) return app::runCheckData(options);
    if (!options.headless) {
        // The window back end is not part of this build yet; play the headless run instead.
        std::fputs("holdfast: the window mode is not available in this build yet; running headless\n", stderr);
    }
    return app::runHeadless(options);
}
