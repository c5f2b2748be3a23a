// The window game: opens the window, installs the desktop services and the mixer, builds the scene
// from design data the way headless runs do, and runs frames with the renderer until the window is
// closed. With a screenshot file it renders offscreen instead and writes a PNG after a frame count.
#pragma once

#include <string>

#include "app/game_launch.h"

namespace app {

/// Everything a window run is told by the command line.
struct DesktopOptions {
    LaunchConfig launch;         ///< data, save folder, seed, remote overrides, input script
    bool fullscreen = false;     ///< start in desktop fullscreen
    int width = 540;             ///< window (or screenshot) width in pixels
    int height = 960;            ///< window (or screenshot) height in pixels
    std::string screenshotFile;  ///< non-empty: render offscreen, write this PNG after `frames`
    int frames = 600;            ///< screenshot runs: frames to run before the (first) picture
    int every = 0;               ///< screenshot series: frames between pictures (0: one picture)
    int count = 1;               ///< screenshot series: number of pictures
};

/// Runs the window game or a screenshot run; returns the exit status (0 done, 1 no window or the
/// PNG could not be written, 2 bad data, script, remote override or save folder).
int runDesktop(const DesktopOptions& options);

/// Takes the window options out of a command line before the common parser sees it: `--fullscreen`,
/// `--screenshot FILE` (also `--screenshot=FILE`), `--window-size WxH`, `--every K` and `--count C`.
/// Returns false with a message on stderr when one of them lacks its value or has a bad one.
bool takeDesktopArguments(int& argc, char** argv, DesktopOptions& options);

/// File of picture `index` of a series: "shot.png" becomes "shot-003.png"; a single picture keeps
/// the name as given.
std::string seriesFileName(const std::string& file, int index, int count);

}  // namespace app
