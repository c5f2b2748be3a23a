// The store's disk failing under the real program: while playing (a full disk, an I/O error, the
// write lock held by another program) the game goes on, says so and ends with status 3, and the store
// keeps exactly what was saved before; at start (the same, plus no permission) the run stops with
// status 2 naming the file and leaves the folder as it was. Only a damaged file is moved aside.
#include <gtest/gtest.h>

#include "app/program_run.h"
#include "app/store_probe.h"

namespace {

using namespace store_probe;
using program_run::TempDir;

// Every file in the folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = program_run::slurp(e.path());
    return out;
}

// A connection of another program that holds the store's write lock until it goes.
struct LockHolder {
    sqlite3* db = nullptr;
    LockHolder(const fs::path& file, bool exclusive) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Exclusive locking keeps even readers out; otherwise only writers wait.
        const char* sql = exclusive ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                      " INSERT INTO settings VALUES ('Other', 'int', 1);"
                                    : "BEGIN IMMEDIATE; INSERT INTO settings VALUES ('Other', 'int', 1);";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    ~LockHolder() {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
};

TEST(StoreFailure, AWriteThatFailsWhilePlayingIsRetriedReportedAndEndsTheRunWithStatus3) {
    const Reference& ref = reference();
    // The disk gives out after the last commit before the first coin (the script's balance, the free
    // items and the first-run flag are saved by then).
    int savedBefore = 0;
    for (int i = 1; i < int(ref.log.commits.size()); ++i) {
        if (ref.log.commits[std::size_t(i)].find("CurrentMoney=string:'100'") != std::string::npos)
            savedBefore = i;
        else if (savedBefore > 0)
            break;
    }
    ASSERT_GT(savedBefore, 0);
    ASSERT_GT(int(ref.log.commits.size()), savedBefore + 3);
    const struct {
        const char* name;
        int err;
        const char* says;
    } cases[] = {{"disk full", 28, "database or disk is full"}, {"I/O error", 5, "disk I/O error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp(std::string("store-failure-") + std::to_string(c.err));
        Launch l;
        l.saveDir = tmp.path / "save";
        l.script = tmp.path / "script.json";
        l.dump = tmp.path / "dump.json";
        std::ofstream(l.script) << winAndBuyScript().dump();
        l.hook = {{"FAIL_ERRNO", std::to_string(c.err)}, {"FAIL_AFTER_COMMIT", std::to_string(savedBefore)}};
        EXPECT_EQ(run(l), 3);
        const std::string err = errors(l);
        EXPECT_NE(err.find("progress could not be saved"), std::string::npos) << err;
        EXPECT_NE(err.find((l.saveDir / "progress.sqlite3").string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("trying again"), std::string::npos) << err;
        // The run played to its end and wrote its dump; the store holds what was saved before.
        const json dump = json::parse(program_run::slurp(l.dump), nullptr, false);
        ASSERT_TRUE(dump.is_array() && !dump.empty());
        EXPECT_EQ(dump.back()["frame"], l.frames);
        // The game answered from what is stored: the balance it shows is the saved one.
        EXPECT_EQ(dump.back()["store"]["CurrentMoney"], json({{"string", "100"}}));
        const Readback back = readBack(l.saveDir / "progress.sqlite3");
        EXPECT_TRUE(back.sound) << back.problem;
        EXPECT_EQ(back.rows, ref.log.commits[savedBefore]);
    }
}

TEST(StoreFailure, TheWriteLockHeldByAnotherProgramLosesNoProgressSilently) {
    TempDir tmp;
    Launch l;
    l.saveDir = tmp.path / "save";
    l.frames = 2;
    ASSERT_EQ(run(l), 0) << errors(l);
    const fs::path file = l.saveDir / "progress.sqlite3";
    const std::string before = readBack(file).rows;

    l.script = tmp.path / "script.json";
    std::ofstream(l.script) << R"({"store": {"CurrentLevel": {"int": 9}}})";
    {
        LockHolder other(file, false);
        EXPECT_EQ(run(l), 3);
    }
    const std::string err = errors(l);
    EXPECT_NE(err.find("CurrentLevel"), std::string::npos) << err;
    EXPECT_NE(err.find("database is locked"), std::string::npos) << err;
    EXPECT_EQ(readBack(file).rows, before);
}

TEST(StoreFailure, AStoreThatCannotBeOpenedIsAnErrorAndTheFolderIsLeftAsItWas) {
    const struct {
        const char* name;
        std::map<std::string, std::string> hook;
        bool lockHeld;
        const char* says;
    } cases[] = {{"disk full", {{"FAIL_ERRNO", "28"}}, false, "No space left on device"},
                 {"I/O error", {{"FAIL_ERRNO", "5"}}, false, "Input/output error"},
                 {"no permission", {{"DENY_OPEN", "13"}}, false, "Permission denied"},
                 {"lock held", {}, true, "in use by another program"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp(std::string("store-open-") + c.name);
        Launch l;
        l.saveDir = tmp.path / "save";
        l.script = tmp.path / "level4.json";
        l.frames = 1;
        std::ofstream(l.script)
            << R"({"store": {"CurrentLevel": {"int": 4}, "CurrentMoney": {"string": "777"}}})";
        ASSERT_EQ(run(l), 0) << errors(l);
        const fs::path file = l.saveDir / "progress.sqlite3";
        const auto before = contents(l.saveDir);

        Launch blocked;
        blocked.saveDir = l.saveDir;
        blocked.hook = c.hook;
        blocked.frames = 5;
        {
            std::optional<LockHolder> other;
            if (c.lockHeld) other.emplace(file, true);
            EXPECT_EQ(run(blocked), 2);
        }
        const std::string err = errors(blocked);
        EXPECT_NE(err.find(file.string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(contents(l.saveDir), before);

        // The next start plays on the player's own progress.
        Launch next;
        next.saveDir = l.saveDir;
        next.frames = 1;
        next.dump = tmp.path / "dump.json";
        ASSERT_EQ(run(next), 0) << errors(next);
        const json dump = json::parse(program_run::slurp(next.dump));
        EXPECT_EQ(dump.back()["store"]["CurrentLevel"], json({{"int", 4}}));
        EXPECT_EQ(dump.back()["store"]["CurrentMoney"], json({{"string", "777"}}));
    }
}

TEST(StoreFailure, OnlyADamagedStoreIsMovedAsideAndTheGameStartsFresh) {
    TempDir tmp;
    Launch l;
    l.saveDir = tmp.path / "save";
    l.frames = 1;
    l.dump = tmp.path / "dump.json";
    fs::create_directories(l.saveDir);
    std::ofstream(l.saveDir / "progress.sqlite3") << std::string(8192, 'x');
    ASSERT_EQ(run(l), 0) << errors(l);
    EXPECT_NE(errors(l).find("started afresh"), std::string::npos) << errors(l);
    int kept = 0;
    for (const auto& e : fs::directory_iterator(l.saveDir))
        if (e.path().filename().string().find("progress.sqlite3.damaged-") == 0) {
            ++kept;
            EXPECT_EQ(program_run::slurp(e.path()), std::string(8192, 'x'));
        }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(json::parse(program_run::slurp(l.dump)).back()["store"]["CurrentLevel"], json());
}

// The window run says it on screen (see the renderer's notice test) and ends with status 3 too.
TEST(DisplayStoreFailure, AWindowRunWhoseWritesFailEndsWithStatus3) {
    TempDir tmp;
    const fs::path script = tmp.path / "script.json", shot = tmp.path / "shot.png";
    std::ofstream(script) << winAndBuyScript().dump();
    const std::string cmd =
        "ASAN_OPTIONS=verify_asan_link_order=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "HOLDFAST_SHIM_FAIL_ERRNO=28 "
        "HOLDFAST_SHIM_FAIL_AFTER_COMMIT=6 LD_PRELOAD=" +
        std::string(HOLDFAST_STORE_SHIM) + " " + program_run::quoted(HOLDFAST_BINARY) + " --screenshot " +
        program_run::quoted(shot) + " --frames 240 --seed 3 --data " +
        program_run::quoted(HOLDFAST_DATA_DIR) + " --save-dir " + program_run::quoted(tmp.path / "save") +
        " --input " + program_run::quoted(script) + " >/dev/null 2>" + program_run::quoted(tmp.path / "err");
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    if (WEXITSTATUS(raw) == 1) GTEST_SKIP() << "no GL context: " << program_run::slurp(tmp.path / "err");
    EXPECT_EQ(WEXITSTATUS(raw), 3) << program_run::slurp(tmp.path / "err");
    EXPECT_NE(program_run::slurp(tmp.path / "err").find("progress could not be saved"), std::string::npos);
    EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
