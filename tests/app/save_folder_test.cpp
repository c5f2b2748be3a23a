// What the command line and the save folder promise the player: empty folders and negative seeds are
// refused before anything is made, the folders and files the game makes are the player's alone, and
// the balance and the level stop at the top of their ranges.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>

#include "app/program_run.h"
#include "app/store_probe.h"

namespace {

using namespace program_run;

unsigned mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

std::string text(const json& snapshot, const std::string& path) {
    const json f = fields(snapshot, path, "Text");
    return f.is_object() ? f["text"].get<std::string>() : "<missing>";
}

TEST(SaveFolder, EmptyFoldersAndNegativeSeedsAreRefusedBeforeAnythingIsMade) {
    TempDir tmp;
    const fs::path home = tmp.path / "home";
    const std::string env = "env -u HOLDFAST_SAVE_DIR -u XDG_DATA_HOME HOME=" + quoted(home) + " ";
    const struct {
        std::string command;
        const char* says;
    } cases[] = {
        {"--headless --frames 2 --save-dir ''", "expected a folder"},
        {"--headless --frames 2 --save-dir=", "--save-dir"},
        {"--save-dir '' --frames 2", "expected a folder"},
        {"--headless --frames 2 --seed -1", "seed of 0 or more"},
    };
    for (const auto& c : cases) {
        const std::string cmd = env + quoted(HOLDFAST_BINARY) + " " + c.command + " >" +
                                quoted(tmp.path / "out") + " 2>" + quoted(tmp.path / "err");
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << c.command;
        EXPECT_NE(slurp(tmp.path / "err").find(c.says), std::string::npos)
            << c.command << slurp(tmp.path / "err");
        EXPECT_FALSE(fs::exists(home)) << c.command << ": the player's own folder was made";
    }
    // An empty HOLDFAST_SAVE_DIR is refused the same way.
    const std::string cmd = "env -u XDG_DATA_HOME HOLDFAST_SAVE_DIR= HOME=" + quoted(home) + " " +
                            quoted(HOLDFAST_BINARY) + " --headless --frames 2 2>" + quoted(tmp.path / "err");
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
    EXPECT_NE(slurp(tmp.path / "err").find("HOLDFAST_SAVE_DIR is set but empty"), std::string::npos);
    EXPECT_FALSE(fs::exists(home));
    // Seed 0 is a seed like any other.
    EXPECT_EQ(run("--headless --frames 2 --seed 0 --save-dir " + quoted(tmp.path / "s"), tmp).status, 0);
}

TEST(SaveFolder, FoldersTheGameMakesAre0700AndItsFiles0600AndThePlayersFolderKeepsItsMode) {
    TempDir tmp;
    ::umask(022);
    const fs::path home = tmp.path / "home";
    fs::create_directories(home);
    const std::string cmd = "env -u HOLDFAST_SAVE_DIR -u XDG_DATA_HOME HOME=" + quoted(home) + " " +
                            quoted(HOLDFAST_BINARY) + " --headless --frames 2 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const fs::path& made : {home / ".local", home / ".local/share", home / ".local/share/holdfast"})
        EXPECT_EQ(mode(made), 0700u) << made;
    EXPECT_EQ(mode(home / ".local/share/holdfast/progress.sqlite3"), 0600u);

    // A folder the player made stays as it is; the files in it are still private.
    const fs::path own = tmp.path / "own";
    fs::create_directories(own);
    ::chmod(own.c_str(), 0755);
    store_probe::Launch l;
    l.saveDir = own;
    l.frames = 2;
    l.hook = {{"KILL_AFTER_COMMIT", "1"}};  // killed, so the log and its index are still there
    store_probe::wait(store_probe::start(l));
    EXPECT_EQ(mode(own), 0755u);
    for (const char* f : {"progress.sqlite3", "progress.sqlite3-wal", "progress.sqlite3-shm"})
        EXPECT_EQ(mode(own / f), 0600u) << f;
}

TEST(SaveFolder, TheBalanceAndTheLevelStopAtTheTopOfTheirRanges) {
    TempDir tmp;
    // A win from level 2147483646 with a balance 10 coins short of the top, then a skipped level.
    json script = store_probe::winAndBuyScript();
    script["store"] = {
        {"CurrentMoney", {{"string", std::to_string(std::numeric_limits<std::int64_t>::max() - 10)}}},
        {"CurrentLevel", {{"int", std::numeric_limits<std::int32_t>::max() - 1}}}};
    script["events"].erase(script["events"].size() - 1);  // no purchase
    script["events"].push_back(
        {{"frame", 914}, {"call", "Game Manager"}, {"component", "GameManager"}, {"op", "SkipLevel"}});
    std::ofstream(tmp.path / "script.json") << script.dump();
    const json dump = playShipped(tmp, 916, tmp.path / "script.json");
    ASSERT_FALSE(dump.empty());
    const json& s = dump.back();
    EXPECT_EQ(store(s, "CurrentMoney"), json({{"string", "9223372036854775807"}}));
    EXPECT_EQ(store(s, "CurrentLevel"), json({{"int", 2147483647}}));
    EXPECT_EQ(text(s, "Canvas/HUD/Progress/Current Level/Current Level Text"), "2147483647");
    EXPECT_EQ(text(s, "Canvas/HUD/Progress/Next Level/Next Level Text"), "2147483648");
    EXPECT_EQ(text(s, "Canvas/HUD/Coins/Coins Text"), "9223372036854775807$");
}

TEST(SaveFolder, ABalanceStoredAsANumberWarnsAndReadsAsZero) {
    TempDir tmp;
    std::ofstream(tmp.path / "script.json") << R"({"store": {"CurrentMoney": {"int": 500}}})";
    const json dump = playShipped(tmp, 2, tmp.path / "script.json");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(text(dump.back(), "Canvas/HUD/Coins/Coins Text"), "0$");
    int warnings = 0;
    for (const json& e : dump.back()["events"])
        warnings +=
            e.value("kind", "") == "log" && e.dump().find("CurrentMoney is an int") != std::string::npos;
    EXPECT_EQ(warnings, 1) << dump.back()["events"].dump();
    EXPECT_EQ(store(dump.back(), "CurrentMoney"), json({{"int", 500}}));  // kept for whoever repairs it
}

// The window's services keep their files in the save folder too: the analytics log and the
// notification schedule are the player's alone.
TEST(DisplaySaveFolder, TheWindowsServiceFilesAre0600) {
    TempDir tmp;
    ::umask(022);
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                            quoted(HOLDFAST_BINARY) + " --screenshot " + quoted(tmp.path / "shot.png") +
                            " --frames 5 --save-dir " + quoted(tmp.path / "save") + " >/dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 1) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    EXPECT_EQ(mode(tmp.path / "save"), 0700u);
    for (const char* f : {"progress.sqlite3", "analytics.jsonl", "notifications.json"})
        EXPECT_EQ(mode(tmp.path / "save" / f), 0600u) << f;
}

}  // namespace
