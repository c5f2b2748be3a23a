// Command line parsing with CLI11. Bad usage prints the error and the usage and exits with status 2.
#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#ifndef HOLDFAST_VERSION
#define HOLDFAST_VERSION "0.0.0"
#endif

namespace app {

ParseResult parseCommandLine(int argc, char** argv) {
    ParseResult result;
    Options& o = result.options;

    CLI::App cli{
        "Holdfast: swipe to aim the crossbow, lift to fire; arrows in the wall become holds for "
        "the climber, and the lava keeps rising.\n\n"
        "With no options the game opens its window. --headless runs without one, driven by an "
        "optional input script, and can write a JSON dump of the state.",
        "holdfast"};
    cli.set_version_flag("--version", std::string("holdfast ") + HOLDFAST_VERSION);
    cli.footer(
        "Input script (--input): {\"store\": {KEY: {\"int\"|\"float\"|\"string\": VALUE}}, \"events\": "
        "[...]}\n"
        "  store values are written before the first frame; events run at the input step of their frame\n"
        "  (frames count from 1):\n"
        "  {\"frame\": F, \"pointer\": \"down\"|\"move\"|\"up\", \"x\": X, \"y\": Y}   pixels, origin bottom "
        "left\n"
        "  {\"frame\": F, \"click\": \"OBJECT/PATH\"}          press at the button's centre, release at F+1\n"
        "  {\"frame\": F, \"call\": \"OBJECT/PATH\", \"component\": TYPE, \"op\": NAME, \"arg\": V}\n"
        "  {\"frame\": F, \"app\": \"pause\"|\"resume\"|\"quit\"}\n"
        "  {\"frame\": F, \"store\": {KEY: {\"int\"|\"float\"|\"string\": VALUE}}}   written before frame F "
        "runs\n"
        "  {\"frame\": F, \"timeScale\": X}                 global time scale, 0 to 100, from frame F+1's "
        "clock\n"
        "  {\"frame\": F, \"enable\": \"OBJECT/PATH\", \"component\": TYPE, \"value\": true|false}\n"
        "                                                switches a component (the first of TYPE) or, "
        "without\n"
        "                                                \"component\", the object itself on or off\n"
        "  {\"frame\": F, \"ads\": \"interstitialClosed\"|\"rewardedCompleted\"|\"rewardedSkipped\"}\n"
        "                                                the ad service raises that event\n"
        "Dump (--dump): a JSON array of snapshots, after each --dump-at frame and after the last frame, "
        "each\n"
        "  with frame, time, realTime, timeScale, store, objects (path, name, tag, layer, active, pose,\n"
        "  component fields) and the events recorded since the previous snapshot. With --dump-lifecycle\n"
        "  the events also hold {\"kind\": \"lifecycle\", \"event\": \"created\"|\"destroyed\", \"path\", "
        "\"template\"}\n"
        "  and {\"kind\": \"lifecycle\", \"event\": \"activated\"|\"deactivated\", \"path\"}.\n"
        "Window: drag to aim, lift to fire; F11 full screen, F12 saves a screenshot to the save folder.\n"
        "Exit status: 0 on success, 2 for bad usage, bad design data, a bad input script or an unusable\n"
        "save folder or store (nothing is written then), 1 when no window could be opened or a screenshot\n"
        "could not be written, 3 when progress could not be saved while playing (the run goes on; the\n"
        "store keeps what was saved before). The data format is described in docs/data-format.md.");

    cli.add_flag("--headless", o.headless, "Run without a window");
    // The window options are taken out of argv before parsing (see app::takeDesktopArguments); they are
    // listed here so that --help documents them.
    bool fullscreen = false;
    std::string screenshot, windowSize;
    cli.add_flag("--fullscreen", fullscreen, "Window: start full screen (F11 switches)");
    cli.add_option("--screenshot", screenshot,
                   "Render offscreen and write a PNG to FILE after frame --frames N (with --input FILE)");
    int every = 0, count = 1;
    cli.add_option("--every", every, "Screenshot series: frames between pictures (with --count)");
    cli.add_option("--count", count,
                   "Screenshot series: number of pictures, written as FILE-000.png, FILE-001.png, ...");
    cli.add_option("--window-size", windowSize, "Window: size WIDTHxHEIGHT in pixels (default 540x960)");
    cli.add_option("--frames", o.frames, "Headless: number of frames to run (default 600)")
        ->check(CLI::PositiveNumber);
    // Checked as text: a negative number would otherwise wrap round into a huge seed.
    cli.add_option("--seed", o.seed,
                   "Seed of the random generator, 0 or more (default 1, or the one an input script records)")
        ->check(CLI::Validator(
            [](std::string& v) {
                return !v.empty() && v[0] == '-' ? std::string("expected a seed of 0 or more")
                                                 : std::string();
            },
            "SEED"));
    cli.add_option("--data", o.dataDir, "Design data folder (default: the installed data)");
    cli.add_option("--save-dir", o.saveDir,
                   "Save folder (default: $HOLDFAST_SAVE_DIR, else $XDG_DATA_HOME/holdfast, else "
                   "~/.local/share/holdfast); made 0700 when the game creates it")
        ->check(CLI::Validator(
            [](std::string& v) {
                return v.empty() ? std::string("expected a folder, not an empty value") : std::string();
            },
            "DIR"));
    cli.add_option("--input", o.inputFile, "Headless: input script (JSON)");
    cli.add_option("--dump", o.dumpFile, "Headless: write the state dump (JSON) to this file");
    cli.add_option("--dump-at", o.dumpAt, "Headless: also snapshot after these frames (F1,F2,...)")
        ->delimiter(',')
        ->check(CLI::PositiveNumber);
    cli.add_option("--remote", o.remote, "Remote configuration override KEY=VALUE (repeatable)")
        ->allow_extra_args(false);
    cli.add_flag("--dump-lifecycle", o.dumpLifecycle,
                 "Headless: list objects created and destroyed (path, template) and objects switched on or "
                 "off among the dump's events");
    cli.add_option("--android-api", o.androidApi,
                   "Headless: Android API level of the emulated phone (default 30; below 26 the vibrator "
                   "takes the older calls)")
        ->check(CLI::Range(1, 99));
    cli.add_flag("--no-amplitude", o.noAmplitude, "Headless: the emulated vibrator has no amplitude control");
    cli.add_flag("--notifications-unavailable", o.notificationsUnavailable,
                 "Headless: the notification service never initialises");
    cli.add_flag("--story", o.story,
                 "Headless: tell what the player did, in a player's words (shots, holds, pick-ups, coins, "
                 "won or lost), before the summary line");

    CLI::App* check = cli.add_subcommand("check-data",
                                         "Validate the design data without running; prints ok "
                                         "with counts, or every problem and exits with status 2");
    check->add_option("dir", o.checkDir, "Data folder (default: the installed data)");

    CLI::App* render =
        cli.add_subcommand("render-sounds",
                           "Write the sounds of the design data (--data) to WAV files in DIR and "
                           "print each one's length and peak level; exits with 1 if one clips");
    render->add_option("dir", o.soundsOut, "Folder for the WAV files")->required();
    render->add_option("names", o.soundNames, "Clips to render (default: all)");

    CLI::App* solve = cli.add_subcommand(
        "solve",
        "Play levels headless and search a row of shots that wins each one within its arrowCount, "
        "aiming by swipes as a player does; prints per level won or not, the shots used against the "
        "allowance, the game time and the robustness (share of the aims one swipe step around each "
        "shot that still reach a hold), writes each winning row as an input script (recording its "
        "seed) and exits with status 1 when a level was not won");
    solve->fallthrough();
    solve->add_option("--level", o.solveLevel, "Stored level number to solve (play wraps after the last)")
        ->check(CLI::PositiveNumber);
    solve->add_flag("--all", o.solveAll, "Solve every level of the data's Levels, in order");
    solve->add_option("--out", o.solveOut,
                      "Folder for the scripts level_NN.json (default: DATA/levels/solutions)");
    solve->add_option("--report", o.solveReport, "Also write the level table (Markdown) to this file");
    solve->add_option("--jobs", o.jobs, "Tries played at once (default: one per core)")
        ->check(CLI::PositiveNumber);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        result.exit = true;
        result.exitCode = cli.exit(e);
        return result;
    } catch (const CLI::CallForVersion& e) {
        result.exit = true;
        result.exitCode = cli.exit(e);
        return result;
    } catch (const CLI::ParseError& e) {
        std::cerr << "holdfast: " << e.what() << "\n\n" << cli.help();
        result.exit = true;
        result.exitCode = 2;
        return result;
    }
    o.checkData = check->parsed();
    o.renderSounds = render->parsed();
    o.solve = solve->parsed();
    o.seedGiven = cli.count("--seed") > 0;
    if (o.solve && (o.solveAll == (o.solveLevel > 0) || o.headless)) {
        std::cerr << "holdfast: solve takes either --level N or --all"
                  << (o.headless ? ", and runs headless by itself (drop --headless)" : "") << "\n\n"
                  << solve->help();
        result.exit = true;
        result.exitCode = 2;
    }
    if (o.checkData && o.headless) {
        std::cerr << "holdfast: check-data does not run the game; drop --headless\n\n" << cli.help();
        result.exit = true;
        result.exitCode = 2;
    }
    return result;
}

}  // namespace app
