// Command line parsing with CLI11. Bad usage prints the error and the usage and exits with status 2.
#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#ifndef HOLDFAST_VERSION
// Used when the build defines no version, so --version then prints "holdfast 0.0.0". A build that
// does define it must give a quoted string, since it is appended to a std::string.
#define HOLDFAST_VERSION "0.0.0"
#endif

namespace app {

namespace {

constexpr const char* About =
    "Holdfast: swipe to aim the crossbow, lift to fire; arrows in the wall become holds for "
    "the climber, and the lava keeps rising.\n\n"
    "With no options the game opens its window. --headless runs without one, driven by an "
    "optional input script, and can write a JSON dump of the state.";

// Plain text shown below the option list. Nothing in the parsing reads it, so a change to the
// script events, the dump or the exit statuses has to be repeated here by hand.
constexpr const char* Footer =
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
    "store keeps what was saved before). The data format is described in docs/data-format.md.";

// The options the window run takes out of argv before parsing (see app::takeDesktopArguments): bound
// here only so that --help documents them.
struct WindowOptions {
    bool fullscreen = false;
    std::string screenshot, windowSize;
    int every = 0, count = 1;
};

// What an option's value must be, beyond its type.
enum class Check { None, WholeNumber, Seed, Folder, AndroidApi };
// How an option takes its values.
enum class Takes { One, Required, CommaList, OnePerUse };

// One option or positional argument: its name, where its value goes, its help line and its checks.
struct OptionRow {
    // Leading dashes make an option or a flag; a bare word such as "dir" makes a positional
    // argument, filled by its place on the command line.
    const char* name;
    // The pointer's type chooses how the text is read: bool* becomes a flag without a value, the
    // others take and convert one, and the vectors collect several. The row owns nothing, so the
    // target must outlive the parse.
    std::variant<bool*, int*, std::uint64_t*, std::string*, std::vector<int>*, std::vector<std::string>*>
        into;
    const char* help;
    Check check = Check::None;
    Takes takes = Takes::One;
};

// A CLI11 validator gets the text of one value before it is converted and returns an empty string
// to accept it, or the message to show when it refuses.
CLI::Validator checkOf(Check check) {
    switch (check) {
        // Counts of frames, levels and jobs: read as the option reads an int, then refused with the
        // range an int allows.
        case Check::WholeNumber:
            return CLI::Validator(
                [](std::string& v) {
                    int n = 0;
                    // Two ways to fail: text that does not fit an int, such as "3000000000" or
                    // "ten", fails the cast, while "0" and "-4" convert but fall below 1. Both get
                    // the same message with the allowed range.
                    if (CLI::detail::lexical_cast(v, n) && n >= 1) return std::string();
                    return fmt::format("expected a whole number from 1 to {}, found {}",
                                       std::numeric_limits<int>::max(), v);
                },
                "POSITIVE");
        // Checked as text: a negative number would otherwise wrap round into a huge seed.
        case Check::Seed:
            return CLI::Validator(
                [](std::string& v) {
                    // Looks at the sign only. Text such as "abc" passes here and is refused
                    // afterwards by the option's own conversion to an unsigned number.
                    return !v.empty() && v[0] == '-' ? std::string("expected a seed of 0 or more")
                                                     : std::string();
                },
                "SEED");
        case Check::Folder:
            return CLI::Validator(
                [](std::string& v) {
                    // Only an empty value is refused, as in --save-dir "". Whether the folder
                    // exists is not tested, because the game may create it.
                    return v.empty() ? std::string("expected a folder, not an empty value") : std::string();
                },
                "DIR");
        case Check::AndroidApi:
            // Both ends are included: 1 and 99 pass, 0 and 100 are refused.
            return CLI::Range(1, 99);
        // Falls through to an empty validator that accepts everything. addOptions does not ask for
        // one in this case, but the function still returns a value for each Check.
        case Check::None:
            break;
    }
    return CLI::Validator();
}

void addOptions(CLI::App& app, const std::vector<OptionRow>& rows) {
    for (const OptionRow& row : rows) {
        CLI::Option* option = std::visit(
            [&](auto* into) -> CLI::Option* {
                // Decided at compile time for each pointer type. A bool has to go through
                // add_flag, because add_option would expect a value after the name, as in
                // "--headless true".
                if constexpr (std::is_same_v<decltype(into), bool*>)
                    return app.add_flag(row.name, *into, row.help);
                else
                    return app.add_option(row.name, *into, row.help);
            },
            row.into);
        if (row.takes == Takes::Required) option->required();
        // Splits one argument at its commas before the checks run, so each piece is checked by
        // itself: "--dump-at 10,20" gives two frames, and "--dump-at 10,0" is refused because of
        // the 0.
        if (row.takes == Takes::CommaList) option->delimiter(',');
        // A vector option otherwise goes on taking the bare words that follow it. With this, each
        // --remote takes exactly one KEY=VALUE, and repeating the option adds to the list.
        if (row.takes == Takes::OnePerUse) option->allow_extra_args(false);
        if (row.check != Check::None) option->check(checkOf(row.check));
    }
}

// The options of a run, in the order --help lists them.
std::vector<OptionRow> runOptions(Options& o, WindowOptions& w) {
    // The rows hold addresses inside o and w, so both must stay where they are until the parse has
    // written to them. Defaults named in the help are only words: the values come from the
    // initialisers of the structs and must be changed together with the text.
    return {
        {"--headless", &o.headless, "Run without a window"},
        {"--fullscreen", &w.fullscreen, "Window: start full screen (F11 switches)"},
        {"--screenshot", &w.screenshot,
         "Render offscreen and write a PNG to FILE after frame --frames N (with --input FILE)"},
        {"--every", &w.every, "Screenshot series: frames between pictures (with --count)"},
        {"--count", &w.count,
         "Screenshot series: number of pictures, written as FILE-000.png, FILE-001.png, ..."},
        {"--window-size", &w.windowSize, "Window: size WIDTHxHEIGHT in pixels (default 540x960)"},
        {"--frames", &o.frames, "Headless: number of frames to run (default 600)", Check::WholeNumber},
        {"--seed", &o.seed,
         "Seed of the random generator, 0 or more (default 1, or the one an input script records)",
         Check::Seed},
        {"--data", &o.dataDir, "Design data folder (default: the installed data)"},
        {"--save-dir", &o.saveDir,
         "Save folder (default: $HOLDFAST_SAVE_DIR, else $XDG_DATA_HOME/holdfast, else "
         "~/.local/share/holdfast); made 0700 when the game creates it",
         Check::Folder},
        {"--input", &o.inputFile, "Headless: input script (JSON)"},
        {"--dump", &o.dumpFile, "Headless: write the state dump (JSON) to this file"},
        {"--dump-at", &o.dumpAt, "Headless: also snapshot after these frames (F1,F2,...)", Check::WholeNumber,
         Takes::CommaList},
        {"--remote", &o.remote, "Remote configuration override KEY=VALUE (repeatable)", Check::None,
         Takes::OnePerUse},
        {"--dump-lifecycle", &o.dumpLifecycle,
         "Headless: list objects created and destroyed (path, template) and objects switched on or "
         "off among the dump's events"},
        {"--android-api", &o.androidApi,
         "Headless: Android API level of the emulated phone (default 30; below 26 the vibrator "
         "takes the older calls)",
         Check::AndroidApi},
        {"--no-amplitude", &o.noAmplitude, "Headless: the emulated vibrator has no amplitude control"},
        {"--notifications-unavailable", &o.notificationsUnavailable,
         "Headless: the notification service never initialises"},
        {"--story", &o.story,
         "Headless: tell what the player did, in a player's words (shots, holds, pick-ups, coins, "
         "won or lost), before the summary line"},
    };
}

// A sub-command: its name and help, the flag it sets when chosen, and its own options.
struct SubcommandRow {
    const char* name;
    const char* help;
    // Not bound to the parser: parseCommandLine sets it after the parse, to true or false
    // according to whether the command was given.
    bool* chosen;
    std::vector<OptionRow> options;
    bool takesRunOptions = false;  // the run's options (--data, --seed, ...) may follow it
};

std::vector<SubcommandRow> subcommands(Options& o) {
    // Positional arguments are filled in the order of their rows, so "dir" must stay ahead of
    // "names" in render-sounds. The folder of check-data goes to checkDir, apart from the dataDir
    // that --data sets.
    return {
        {"check-data",
         "Validate the design data without running; prints ok with counts, or every problem and exits with "
         "status 2",
         &o.checkData,
         {{"dir", &o.checkDir, "Data folder (default: the installed data)"}}},
        {"render-sounds",
         "Write the sounds of the design data (--data) to WAV files in DIR and print each one's length and "
         "peak level; exits with 1 if one clips",
         &o.renderSounds,
         {{"dir", &o.soundsOut, "Folder for the WAV files", Check::None, Takes::Required},
          {"names", &o.soundNames, "Clips to render (default: all)"}}},
        {"solve",
         "Play levels headless and search a row of shots that wins each one within its arrowCount, aiming by "
         "swipes as a player does; prints per level won or not, the shots used against the allowance, the "
         "game time and the robustness (share of the aims one swipe step around each shot that still reach a "
         "hold), writes each winning row as an input script (recording its seed) and exits with status 1 "
         "when "
         "a level was not won",
         &o.solve,
         {{"--level", &o.solveLevel, "Stored level number to solve (play wraps after the last)",
           Check::WholeNumber},
          {"--all", &o.solveAll, "Solve every level of the data's Levels, in order"},
          {"--out", &o.solveOut, "Folder for the scripts level_NN.json (default: DATA/levels/solutions)"},
          {"--report", &o.solveReport, "Also write the level table (Markdown) to this file"},
          {"--jobs", &o.jobs, "Tries played at once (default: one per core)", Check::WholeNumber},
          {"--player-model", &o.playerModel,
           "Instead of searching, play each level many times as a new player would and print the win rate, "
           "the lava's closest approach, the arrows left and where the runs got stuck (--report: that "
           "table)"},
          {"--runs", &o.runs, "Player-model runs per level (default: 30)", Check::WholeNumber}},
         true},
    };
}

// Combinations the parser cannot see: printed with the help that shows the right use.
bool usageProblems(const Options& o, const CLI::App& cli) {
    // Collected instead of returned at the first hit, so one run can report several problems.
    // Needs the sub-command flags, so it can only be called once they are set from the finished
    // parse.
    bool bad = false;
    // The equality holds when both or neither of --all and --level are given. A level above 0
    // means --level was used, since its check refuses anything lower. With "--level 3" alone it
    // compares false with true and passes; adding --all makes it true with true, a problem.
    if (o.solve && (o.solveAll == (o.solveLevel > 0) || o.headless)) {
        std::cerr << "holdfast: solve takes either --level N or --all"
                  << (o.headless ? ", and runs headless by itself (drop --headless)" : "") << "\n\n"
                  << cli.get_subcommand("solve")->help();
        bad = true;
    }
    if (!o.dumpAt.empty() && o.dumpFile.empty()) {
        std::cerr << "holdfast: --dump-at takes snapshots into the dump; give --dump FILE as well\n\n"
                  << cli.help();
        bad = true;
    }
    if (o.checkData && o.headless) {
        std::cerr << "holdfast: check-data does not run the game; drop --headless\n\n" << cli.help();
        bad = true;
    }
    return bad;
}

ParseResult leave(int exitCode) {
    // Starts from a fresh result, so whatever was parsed before the exit is dropped and only exit
    // and exitCode carry meaning for the caller.
    ParseResult result;
    result.exit = true;
    result.exitCode = exitCode;
    return result;
}

}  // namespace

ParseResult parseCommandLine(int argc, char** argv) {
    ParseResult result;
    // The tables below point into the result itself, so the parser writes straight into what is
    // returned and no copying step follows.
    Options& o = result.options;
    CLI::App cli{About, "holdfast"};
    cli.set_version_flag("--version", std::string("holdfast ") + HOLDFAST_VERSION);
    // Set before the sub-commands are added, because CLI11 copies the footer of the parent into a
    // sub-command when it is created.
    cli.footer(Footer);
    // Has to live until cli.parse is done, as the parser writes through references to its fields.
    // Its values are then dropped.
    WindowOptions window;
    addOptions(cli, runOptions(o, window));
    // Kept in a variable because the rows are needed twice: to register the commands now and to
    // set their chosen flags after the parse.
    const std::vector<SubcommandRow> commands = subcommands(o);
    for (const SubcommandRow& row : commands) {
        CLI::App* command = cli.add_subcommand(row.name, row.help);
        // Lets "solve --all --seed 7" pass --seed up to the main parser. Without it the option
        // would be refused after the command name, so for the other commands the run's options go
        // first, as in "--data DIR render-sounds OUT".
        if (row.takesRunOptions) command->fallthrough();
        addOptions(*command, row.options);
    }
    try {
        // CLI11 reports help and version requests by throwing types derived from ParseError. Their
        // handlers must stay ahead of the general one, or --help would be printed as an error and
        // end with status 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Prints the help text and returns 0, so a request for help counts as success.
        return leave(cli.exit(e));
    } catch (const CLI::CallForVersion& e) {
        return leave(cli.exit(e));
    } catch (const CLI::ParseError& e) {
        std::cerr << "holdfast: " << e.what() << "\n\n" << cli.help();
        // A fixed 2 instead of the result of cli.exit, which would give CLI11's own number for
        // each kind of error.
        return leave(2);
    }
    // Must come before usageProblems, which reads these flags, as main does to choose the mode.
    // With no sub-command they are all false and the game itself runs.
    for (const SubcommandRow& row : commands) *row.chosen = cli.get_subcommand(row.name)->parsed();
    // The value alone cannot tell "--seed 1" from the default 1, so the use of the option is
    // counted. A --seed after solve counts too, since it falls through to this same option.
    o.seedGiven = cli.count("--seed") > 0;
    if (usageProblems(o, cli)) {
        result.exit = true;
        result.exitCode = 2;
    }
    return result;
}

}  // namespace app
