// The program's command line, run as a separate process: help and usage errors, check-data, the
// headless run with its script and dump, and bad data or scripts leaving the settings store alone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/program_run.h"
#include "engine/services/store/sqlite_settings_store.h"

namespace {

using namespace program_run;

// Holds the small "headless" data set and the "broken" folder, in which each entry is a data set
// of its own.
const fs::path Fixtures = fs::path(HOLDFAST_FIXTURES_DIR) / "data";

TEST(Cli, HelpVersionAndBadUsage) {
    TempDir tmp;
    Result help = run("--help", tmp);
    EXPECT_EQ(help.status, 0);
    // Searches the help for the options and also for the quoted keys of the input script, so
    // dropping either from the text fails here.
    for (const char* word :
         {"--headless", "--frames", "--seed", "--input", "--dump-at", "--remote", "check-data",
          "--dump-lifecycle", "--android-api", "--no-amplitude", "--notifications-unavailable", "\"store\"",
          "\"timeScale\"", "\"enable\"", "\"ads\"", "\"interstitialClosed\""})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    Result version = run("--version", tmp);
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 tests for a prefix: the version line must begin with the program's
    // name, whatever number follows.
    EXPECT_EQ(version.out.rfind("holdfast ", 0), 0u) << version.out;
    // Covers an unknown option, words where numbers belong, and numbers below the range. Each must
    // exit with 2 and print the usage on the error stream.
    for (const char* bad : {"--frobnicate", "--headless --frames zero", "--headless --frames -3",
                            "--dump-at x", "--headless --android-api 0", "--headless --android-api ten"}) {
        Result r = run(bad, tmp);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("Usage"), std::string::npos) << bad << "\n" << r.err;
    }
}

// Numbers out of their range say the range, options that need another are refused, and a window size
// out of range names the sizes allowed: each is bad usage, exit 2, before anything runs.
TEST(Cli, UsageProblemsSayWhatIsExpected) {
    // Each message is compared as a prefix of the error output, so it has to come first, and more
    // text may follow it.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --frames 0",
         "holdfast: --frames: expected a whole number from 1 to 2147483647, found 0"},
        {"--headless --frames 99999999999",
         "holdfast: --frames: expected a whole number from 1 to 2147483647, found 99999999999"},
        {"solve --level 0", "holdfast: --level: expected a whole number from 1 to 2147483647, found 0"},
        {"solve --level 1 --jobs 0",
         "holdfast: --jobs: expected a whole number from 1 to 2147483647, found 0"},
        {"--headless --dump-at -1",
         "holdfast: --dump-at: expected a whole number from 1 to 2147483647, found -1"},
        {"--headless --frames 3 --dump-at 2",
         "holdfast: --dump-at takes snapshots into the dump; give --dump FILE as well"},
        {"--screenshot x.png --window-size 1x1",
         "holdfast: --window-size 1x1: expected a width and a height from 16 to 8192 pixels"},
        {"--screenshot x.png --window-size 540x9000",
         "holdfast: --window-size 540x9000: expected a width and a height from 16 to 8192 pixels"},
        {"--screenshot x.png --window-size wide",
         "holdfast: --window-size wide: expected WIDTHxHEIGHT, e.g. 540x960"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        // The save folder is added to every command line so that a run which started despite the
        // bad usage would put its store there, where the last check of the loop looks for it.
        const Result r = run(std::string(c.args) + " --save-dir " + quoted(tmp.path / "save"), tmp);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.find("179769313486231570"), std::string::npos) << c.args;
        EXPECT_FALSE(fs::exists(tmp.path / "save" / "progress.sqlite3")) << c.args;
    }
}

TEST(Cli, HeadlessRunPrintsItsSummary) {
    TempDir tmp;
    Result r = run("--headless --frames 30 --seed 4 --data " + quoted(Fixtures / "headless") +
                       " --save-dir " + quoted(tmp.path / "save"),
                   tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    // The simulated time follows from the frame count: 30 frames at 60 per second make 0.500 s.
    // The summary also has to name the database inside the folder passed as --save-dir.
    EXPECT_NE(r.out.find("frames=30 time=0.500 objects=3 store=" +
                         (tmp.path / "save" / "progress.sqlite3").string()),
              std::string::npos)
        << r.out;
}

// SDL and the libraries it pulls in are opened only by the window and the mixer: a headless run of the
// shipped game must not pay for loading them (the dynamic loader lists every library it loads).
TEST(Cli, HeadlessRunLoadsNoSdlLibrary) {
    TempDir tmp;
    // The last argument goes in front of the command as an environment setting; its trailing space
    // separates the two. LD_DEBUG=libs makes the glibc loader write its library searches to the
    // error stream, which is why r.err is examined below.
    Result r = run("--headless --frames 2 --data " + quoted(HOLDFAST_DATA_DIR) + " --save-dir " +
                       quoted(tmp.path / "save"),
                   tmp, "LD_DEBUG=libs ");
    ASSERT_EQ(r.status, 0) << r.err;
    // Guards the checks that follow: if the loader had printed nothing, the absence of the SDL
    // names would prove nothing. The C library is loaded in any normal run, so its name shows that
    // the listing works.
    ASSERT_NE(r.err.find("libc.so"), std::string::npos) << "the loader listed nothing:\n" << r.err;
    for (const char* library : {"libSDL2", "libasound", "libpulse", "libX11", "libwayland"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library << " was loaded";
}

// A window run whose SDL library cannot be loaded (an empty file found first on the library path)
// names the library: without SDL2 the window does not open; without SDL2_ttf or SDL2_mixer the game
// runs on without text or sound.
TEST(DisplayCli, AnUnloadableSdlLibraryIsNamedAndTheRestRuns) {
    // One library to spoil, the exit status the run must then end with, and a part of the message
    // it must print.
    struct Case {
        const char* library;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"libSDL2-2.0.so.0", 1, "cannot open the window: libSDL2-2.0.so.0 cannot be loaded"},
        {"libSDL2_ttf-2.0.so.0", 0, "[text] no text: libSDL2_ttf-2.0.so.0 cannot be loaded"},
        {"libSDL2_mixer-2.0.so.0", 0,
         "[audio] no sound, the game plays silently: libSDL2_mixer-2.0.so.0 cannot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        TempDir tmp(std::string("unloadable-") + c.library);
        fs::create_directories(tmp.path / "lib");
        // Opening the stream is enough to create the file, which stays empty. The loader finds it
        // by name before the system's own copy, but it is no valid library.
        std::ofstream(tmp.path / "lib" / c.library).flush();
        // LD_LIBRARY_PATH puts the folder with the empty file ahead of the system folders for this
        // one process; the other libraries are still found in their usual places.
        Result r = run("--screenshot " + quoted(tmp.path / "shot.png") + " --frames 2 --save-dir " +
                           quoted(tmp.path / "save"),
                       tmp, "LD_LIBRARY_PATH=" + quoted(tmp.path / "lib") + " ");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.status, c.status) << r.err;
        // The picture must exist exactly when the run succeeds: none without SDL2, but one without
        // the text or the sound library.
        EXPECT_EQ(fs::exists(tmp.path / "shot.png"), c.status == 0);
    }
}

TEST(Cli, UnusableSaveFolderIsNamed) {
    TempDir tmp;
    // A plain file stands where a parent folder is needed, so the save folder cannot be created
    // below it, whatever rights the user running the test has.
    std::ofstream(tmp.path / "file") << "x";
    const fs::path bad = tmp.path / "file" / "save";
    Result r = run("--headless --frames 2 --save-dir " + quoted(bad), tmp);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(bad.string()), std::string::npos) << r.err;
}

TEST(Cli, CheckDataAcceptsTheInstalledData) {
    TempDir tmp;
    Result r = run("check-data " + quoted(HOLDFAST_DATA_DIR), tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("ok: ", 0), 0u) << r.out;
}

TEST(Cli, BrokenDataExitsTwoAndLeavesTheStoreUntouched) {
    // Walks the folder instead of a list of names, so a new broken data set is tested as soon as
    // it is added there.
    for (const auto& entry : fs::directory_iterator(Fixtures / "broken")) {
        TempDir tmp;
        const fs::path save = tmp.path / "save";
        {
            fs::create_directories(save);
            // The store is closed at the end of this block, before its bytes are read for
            // comparison and before the program runs on the same folder.
            auto opened = engine::SqliteSettingsStore::openInFolder(save);
            ASSERT_TRUE(opened.store) << opened.error;
            opened.store->setInt("CurrentLevel", 4);
        }
        const std::string before = slurp(save / "progress.sqlite3");
        // The number of entries is compared as well as the bytes, since an opened database could
        // leave extra files beside an unchanged one.
        const auto filesBefore = std::distance(fs::directory_iterator(save), fs::directory_iterator());

        Result check = run("check-data " + quoted(entry.path()), tmp);
        EXPECT_EQ(check.status, 2) << entry.path();
        Result headless =
            run("--headless --frames 5 --data " + quoted(entry.path()) + " --save-dir " + quoted(save), tmp);
        EXPECT_EQ(headless.status, 2) << entry.path();
        // Each problem line names a file of the fixture.
        EXPECT_NE(headless.err.find(entry.path().filename().string() + "/"), std::string::npos)
            << headless.err;
        EXPECT_EQ(headless.err, check.err);
        // Checked after both commands, so neither check-data nor the headless run may have altered
        // the database.
        EXPECT_EQ(slurp(save / "progress.sqlite3"), before) << entry.path();
        EXPECT_EQ(std::distance(fs::directory_iterator(save), fs::directory_iterator()), filesBefore);
    }
}

TEST(Cli, ScriptedRunDumpsTheSameBytesEveryTime) {
    TempDir tmp;
    // The script seeds the store with 250 coins as an integer, clicks a button in frame 3, then
    // pauses and resumes the app in frames 8 and 9.
    std::ofstream(tmp.path / "in.json") << R"({"store": {"CurrentMoney": {"int": 250}},
        "events": [{"frame": 3, "click": "Canvas/Go"}, {"frame": 8, "app": "pause"}, {"frame": 9, "app": "resume"}]})";
    // Runs the same seed and script with a save folder and a dump file named after the argument.
    // The second run therefore cannot pick up progress saved by the first, and only those paths
    // differ between them.
    auto once = [&](const std::string& name) {
        Result r =
            run("--headless --frames 12 --seed 9 --data " + quoted(Fixtures / "headless") + " --save-dir " +
                    quoted(tmp.path / name) + " --input " + quoted(tmp.path / "in.json") + " --dump " +
                    quoted(tmp.path / (name + ".json")) + " --dump-at 2,5",
                tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        return slurp(tmp.path / (name + ".json"));
    };
    const std::string first = once("a");
    // Compares the raw text, not the parsed JSON, so the order of members and the way numbers are
    // printed must be repeatable too.
    EXPECT_EQ(first, once("b"));

    const auto dump = nlohmann::json::parse(first);
    // Three snapshots: frames 2 and 5 asked for with --dump-at, and the last frame, 12, which is
    // added without being asked for.
    ASSERT_EQ(dump.size(), 3u);
    EXPECT_EQ(dump[0]["frame"], 2);
    EXPECT_EQ(dump[2]["frame"], 12);
    EXPECT_EQ(dump[0]["store"]["CurrentMoney"]["int"], 250);
    // The release of the click in frame 4 fires the bindings: particles and the sound, listed once.
    int sounds = 0;
    // dump[1] is the snapshot of frame 5, and its events include those of frame 4, fired since the
    // snapshot before it.
    for (const auto& e : dump[1]["events"]) sounds += e["kind"] == "sound" ? 1 : 0;
    EXPECT_EQ(sounds, 1) << dump[1]["events"].dump();
    const auto& sparks = dump[1]["objects"][0];
    EXPECT_EQ(sparks["path"], "Sparks");
    EXPECT_EQ(sparks["components"][0]["fields"]["playing"], true);
}

TEST(Cli, ScriptProblemsExitTwoNamingTheEvent) {
    TempDir tmp;
    // Two kinds of bad script: one that parses but names an object the scene lacks, and one cut
    // off inside its array.
    std::ofstream(tmp.path / "bad.json") << R"({"events": [{"frame": 1, "click": "Canvas/Missing"}]})";
    std::ofstream(tmp.path / "malformed.json") << R"({"events": [)";
    Result missing = run("--headless --frames 3 --data " + quoted(Fixtures / "headless") + " --save-dir " +
                             quoted(tmp.path / "save") + " --input " + quoted(tmp.path / "bad.json"),
                         tmp);
    EXPECT_EQ(missing.status, 2);
    // A script that parses is reported by file and JSON pointer, here /events/0 for the first
    // event.
    EXPECT_NE(missing.err.find("bad.json:/events/0: expected an object at path \"Canvas/Missing\""),
              std::string::npos)
        << missing.err;
    // Uses a save folder of its own, so that a store left by the run above cannot be mistaken for
    // one made by this run.
    Result malformed = run("--headless --frames 3 --data " + quoted(Fixtures / "headless") + " --save-dir " +
                               quoted(tmp.path / "save2") + " --input " + quoted(tmp.path / "malformed.json"),
                           tmp);
    EXPECT_EQ(malformed.status, 2);
    // Text that does not parse has no events to point to, so the place is given as a line number
    // after the file name.
    EXPECT_NE(malformed.err.find("malformed.json:1:"), std::string::npos) << malformed.err;
    EXPECT_FALSE(fs::exists(tmp.path / "save2" / "progress.sqlite3"));
}

}  // namespace
