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

// The syncer's half second of settling, its 100 ms look and room for a loaded machine.
constexpr int StoreSyncerSettleMs = 1500;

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
        sqlite3_busy_timeout(db, 5000);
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

// The commit after which the game has saved the script's balance, the free items and the first-run
// flag, and before its first coin: what a store that fails from here on keeps.
int lastCommitBeforeTheFirstCoin() {
    const Reference& ref = reference();
    int savedBefore = 0;
    for (int i = 1; i < int(ref.log.commits.size()); ++i) {
        if (ref.log.commits[std::size_t(i)].find("CurrentMoney=string:'100'") != std::string::npos)
            savedBefore = i;
        else if (savedBefore > 0)
            break;
    }
    return savedBefore;
}

TEST(StoreFailure, AWriteThatFailsWhilePlayingIsRetriedReportedAndEndsTheRunWithStatus3) {
    const Reference& ref = reference();
    // The disk gives out after the last commit before the first coin (the script's balance, the free
    // items and the first-run flag are saved by then).
    const int savedBefore = lastCommitBeforeTheFirstCoin();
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

TEST(StoreFailure, TheWriteLockTakenByAnotherProgramWhilePlayingLosesNoProgressSilently) {
    const Reference& ref = reference();
    const int savedBefore = lastCommitBeforeTheFirstCoin();
    ASSERT_GT(savedBefore, 0);
    TempDir tmp;
    Launch l;
    l.saveDir = tmp.path / "save";
    l.script = tmp.path / "script.json";
    l.logFile = tmp.path / "hook.log";
    l.hook = {{"PAUSE_AFTER_COMMIT", std::to_string(savedBefore)}};
    std::ofstream(l.script) << winAndBuyScript().dump();
    const fs::path file = l.saveDir / "progress.sqlite3";
    const pid_t pid = start(l);
    ASSERT_TRUE(waitForPause(l, pid)) << errors(l);
    int status = 0;
    {
        LockHolder other(file, false);
        resume(l);
        status = wait(pid);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string err = errors(l);
    EXPECT_NE(err.find("CurrentMoney"), std::string::npos) << err;
    EXPECT_NE(err.find("database is locked"), std::string::npos) << err;
    EXPECT_EQ(readBack(file).rows, ref.log.commits[std::size_t(savedBefore)]);
}

// Another program's database, with one row of its own.
void writeOtherDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);"
                           " INSERT INTO settings VALUES ('Other', 'int', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);
}

TEST(StoreFailure, AStoreFileThatGoesWhilePlayingIsAFailedWriteAndItsLogGoesIntoNoOtherFile) {
    const int savedBefore = lastCommitBeforeTheFirstCoin();
    ASSERT_GT(savedBefore, 0);
    const struct {
        const char* name;
        void (*act)(const fs::path& saveDir);
        const char* says;
        const char* rowsAfter;  // what the path holds after the run (null: nothing is there)
    } cases[] = {
        {"folder removed", [](const fs::path& dir) { fs::remove_all(dir); }, "was removed", nullptr},
        {"file cut short", [](const fs::path& dir) { fs::resize_file(dir / "progress.sqlite3", 0); },
         "was cut short", ""},
        {"file replaced",
         [](const fs::path& dir) {
             writeOtherDatabase(dir / "other.sqlite3");
             fs::rename(dir / "other.sqlite3", dir / "progress.sqlite3");
         },
         "was replaced by another file", "Other=int:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp(std::string("store-lost-") + c.name);
        // A store with something in the file itself (not only in its log), so that cutting it is seen.
        Launch l;
        l.saveDir = tmp.path / "save";
        l.outputs = tmp.path / "run";
        l.frames = 2;
        ASSERT_EQ(run(l), 0) << errors(l);
        // The game holds still after saving the script's balance; meanwhile its file goes.
        l.frames = 930;
        l.script = tmp.path / "script.json";
        l.logFile = tmp.path / "hook.log";
        l.dump = tmp.path / "dump.json";
        l.hook = {{"PAUSE_AFTER_COMMIT", std::to_string(savedBefore)}};
        std::ofstream(l.script) << winAndBuyScript().dump();
        const pid_t pid = start(l);
        ASSERT_TRUE(waitForPause(l, pid)) << errors(l);
        c.act(l.saveDir);
        resume(l);
        const int status = wait(pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        const std::string err = errors(l);
        EXPECT_NE(err.find("the store " + (l.saveDir / "progress.sqlite3").string() + " " + c.says),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("progress could not be saved"), std::string::npos) << err;
        // The run played to its end, answering from what it held.
        const json dump = json::parse(program_run::slurp(l.dump), nullptr, false);
        ASSERT_TRUE(dump.is_array() && !dump.empty());
        EXPECT_EQ(dump.back()["frame"], l.frames);

        const fs::path file = l.saveDir / "progress.sqlite3";
        if (!c.rowsAfter) {
            EXPECT_FALSE(fs::exists(l.saveDir)) << "the game made the folder again";
            continue;
        }
        // The game's log was not applied to what is at the path, now or at the next start.
        const Readback back = readBack(file);
        EXPECT_TRUE(back.sound) << back.problem;
        EXPECT_EQ(back.rows, c.rowsAfter);
        EXPECT_FALSE(fs::exists(l.saveDir / "progress.sqlite3-wal"));
        int kept = 0;
        for (const auto& e : fs::directory_iterator(l.saveDir))
            kept += e.path().filename().string().rfind("progress.sqlite3.lost-", 0) == 0;
        EXPECT_EQ(kept, 1);
        Launch next;
        next.saveDir = l.saveDir;
        next.outputs = tmp.path / "next";
        next.frames = 1;
        ASSERT_EQ(run(next), 0) << errors(next);
        EXPECT_EQ(readBack(file).rows.find("CurrentMoney=string:'100'"), std::string::npos);
    }
}

TEST(StoreFailure, ADiskSyncThatFailsTwiceIsAFailedWrite) {
    // The disk's syncs fail once the game has made its first commit: the syncs of a short run (only
    // the last one, at the end) and of a whole one (the syncer's while playing, and the last).
    const struct {
        const char* name;
        int frames;
    } cases[] = {{"the last sync of a short run", 5}, {"every sync while playing", 930}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp("store-sync-" + std::to_string(c.frames));
        Launch l;
        l.saveDir = tmp.path / "save";
        l.outputs = tmp.path / "first";
        l.frames = 2;
        ASSERT_EQ(run(l), 0) << errors(l);
        l.outputs = tmp.path / "run";
        l.frames = c.frames;
        l.script = tmp.path / "script.json";
        std::ofstream(l.script) << winAndBuyScript().dump();
        l.hook = {{"FAIL_SYNC_ERRNO", "5"}, {"FAIL_SYNC_AFTER_COMMIT", "1"}};
        EXPECT_EQ(run(l), 3);
        const std::string err = errors(l);
        EXPECT_NE(err.find("error   [store] could not sync " + (l.saveDir / "progress.sqlite3").string() +
                           " to the disk: disk I/O error (Input/output error) (tried twice"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("progress could not be saved"), std::string::npos) << err;
        // Every commit itself was saved: the syncs are not the game's to make inside a frame.
        EXPECT_EQ(err.find("could not save"), std::string::npos) << err;
        // What the game committed is still read back (from the log): a failed sync loses nothing
        // unless the power goes.
        const Readback back = readBack(l.saveDir / "progress.sqlite3");
        EXPECT_TRUE(back.sound) << back.problem;
        EXPECT_NE(back.rows.find("CurrentMoney"), std::string::npos) << back.rows;
    }
}

// After the syncer has copied the whole log into the database, the next write starts the log afresh
// and SQLite syncs its new header first: the syncer makes that write itself, so the game's frames
// never wait for the disk. Here every sync the game's own thread makes after the pause fails.
TEST(StoreFailure, NoDiskSyncFallsInsideAFrameAfterACompletedCheckpoint) {
    const int savedBefore = lastCommitBeforeTheFirstCoin();
    ASSERT_GT(savedBefore, 0);
    TempDir tmp;
    Launch l;
    l.saveDir = tmp.path / "save";
    l.frames = 2;
    ASSERT_EQ(run(l), 0) << errors(l);
    l.frames = 930;
    l.script = tmp.path / "script.json";
    l.logFile = tmp.path / "hook.log";
    std::ofstream(l.script) << winAndBuyScript().dump();
    l.hook = {{"PAUSE_AFTER_COMMIT", std::to_string(savedBefore)},
              {"FAIL_MAIN_SYNC_AFTER_COMMIT", std::to_string(savedBefore)}};
    const pid_t pid = start(l);
    ASSERT_TRUE(waitForPause(l, pid)) << errors(l);
    // Long enough for the syncer to settle, look and copy the whole log.
    std::this_thread::sleep_for(std::chrono::milliseconds(StoreSyncerSettleMs));
    resume(l);
    const int status = wait(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors(l);
    EXPECT_EQ(errors(l).find("[store]"), std::string::npos) << errors(l);
    EXPECT_NE(readBack(l.saveDir / "progress.sqlite3").rows.find("CurrentMoney=string:'35'"),
              std::string::npos);
}

TEST(StoreFailure, AStoreThatCannotBeOpenedIsAnErrorAndTheFolderIsLeftAsItWas) {
    enum Lock { NoLock, WriteLock, ExclusiveLock };
    // A store that can be read but not written is refused too: otherwise every write of the run fails.
    const struct {
        const char* name;
        std::map<std::string, std::string> hook;
        Lock lock;
        const char* says;
    } cases[] = {{"disk full", {{"FAIL_ERRNO", "28"}}, NoLock, "No space left on device"},
                 {"I/O error", {{"FAIL_ERRNO", "5"}}, NoLock, "Input/output error"},
                 {"no permission", {{"DENY_OPEN", "13"}}, NoLock, "Permission denied"},
                 {"read-only file", {{"READ_ONLY", "1"}}, NoLock, "the file is read-only"},
                 {"lock held", {}, ExclusiveLock, "in use by another program"},
                 {"write lock held", {}, WriteLock, "in use by another program"}};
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
            if (c.lock != NoLock) other.emplace(file, c.lock == ExclusiveLock);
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
