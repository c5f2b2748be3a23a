// The command line of the program: what each mode was asked to do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

/// Everything the command line can set.
struct Options {
    bool headless = false;                ///< run without a window
    bool checkData = false;               ///< the check-data command
    std::string checkDir;                 ///< folder check-data validates (empty: the installed data)
    bool renderSounds = false;            ///< the render-sounds command
    std::string soundsOut;                ///< render-sounds: folder of the WAV files
    std::vector<std::string> soundNames;  ///< render-sounds: clips to render (empty: all)
    int frames = 600;                     ///< headless: frames to run
    std::uint64_t seed = 1;               ///< seed of the game's random generator
    bool seedGiven = false;               ///< --seed was on the command line
    std::string dataDir;                  ///< design data folder (empty: the installed data)
    std::string saveDir;                  ///< save folder (empty: HOLDFAST_SAVE_DIR, then the XDG default)
    std::string inputFile;                ///< headless input script
    std::string dumpFile;                 ///< where the state dump goes
    std::vector<int> dumpAt;              ///< frames after which a snapshot is taken (the last one always is)
    std::vector<std::string> remote;      ///< KEY=VALUE remote configuration overrides
    bool dumpLifecycle = false;  ///< headless: record objects created, destroyed, switched on and off
    int androidApi = 30;         ///< headless: the emulated phone's Android API level
    bool noAmplitude = false;    ///< headless: the emulated vibrator has no amplitude control
    bool story = false;          ///< headless: tell what the player did, in a player's words
    bool notificationsUnavailable = false;  ///< headless: the notification service never initialises
    bool solve = false;                     ///< the solve command
    int solveLevel = 0;                     ///< solve: the stored level number to solve (0: none given)
    bool solveAll = false;                  ///< solve: every level of the data
    std::string solveOut;      ///< solve: folder of the scripts (empty: the data's levels/solutions)
    std::string solveReport;   ///< solve: where the level table goes (empty: nowhere)
    int jobs = 0;              ///< solve: tries played at once (0: one per core)
    bool playerModel = false;  ///< solve: play with the player model instead of searching
    int runs = 30;             ///< solve --player-model: runs per level
};

/// Outcome of parsing: run with `options`, or leave with `exitCode` (help, version, bad usage).
struct ParseResult {
    Options options;
    bool exit = false;
    int exitCode = 0;
};

/// Parses argv; prints help, version or usage errors itself (bad usage: exit code 2).
ParseResult parseCommandLine(int argc, char** argv);

}  // namespace app
