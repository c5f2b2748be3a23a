// The real program under the store-write hook (tests/tools/store_shim.c): started with the hook's
// settings, killed or left to finish, and the store it leaves read back row by row.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/program_run.h"

namespace store_probe {

namespace fs = std::filesystem;
using json = nlohmann::json;

/// The hook's own query: every row as key=kind:value, sorted by key.
inline const char* const SnapshotSql =
    "SELECT group_concat(key || '=' || kind || ':' || quote(value), ' | ')"
    " FROM (SELECT key, kind, value FROM settings ORDER BY key)";

/// A headless run of the shipped data with the hook loaded.
struct Launch {
    fs::path saveDir, script, logFile, dump;
    std::vector<std::string> extraArgs;
    std::map<std::string, std::string> hook;  ///< HOLDFAST_SHIM_* settings
    int frames = 930;
    fs::path outputs;  ///< stdout and stderr go to OUTPUTS.out and .err (default: the save folder's name)

    std::string outputBase() const { return (outputs.empty() ? saveDir : outputs).string(); }
};

/// Starts the program; stdout and stderr go to files next to the save folder.
inline pid_t start(const Launch& l) {
    std::vector<std::string> args = {
        HOLDFAST_BINARY, "--headless",      "--frames",   std::to_string(l.frames), "--seed", "3",
        "--data",        HOLDFAST_DATA_DIR, "--save-dir", l.saveDir.string()};
    if (!l.script.empty()) args.insert(args.end(), {"--input", l.script.string()});
    if (!l.dump.empty()) args.insert(args.end(), {"--dump", l.dump.string()});
    args.insert(args.end(), l.extraArgs.begin(), l.extraArgs.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("HOLDFAST_SHIM_", 0) != 0 &&
            std::string_view(*e).rfind("LD_PRELOAD=", 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string("LD_PRELOAD=") + HOLDFAST_STORE_SHIM);
    // Sanitizer builds want their runtime first; the hook is plain C and does not mind.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
    if (!l.logFile.empty()) env.push_back("HOLDFAST_SHIM_LOG=" + l.logFile.string());
    for (const auto& [k, v] : l.hook) env.push_back("HOLDFAST_SHIM_" + k + "=" + v);
    const std::string out = l.outputBase() + ".out", err = l.outputBase() + ".err";

    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::fflush(nullptr);  // or the child's first write repeats what this process had buffered
    const pid_t pid = ::fork();
    // A failed fork must never reach kill() or waitpid(): -1 there means every process.
    if (pid < 0) ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    if (pid == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

/// Waits for the program; the raw wait status.
inline int wait(pid_t pid) {
    int status = 0;
    if (pid <= 0) return -1;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

/// Runs the program to its end; its exit status (-1 when it did not exit).
inline int run(const Launch& l) {
    const int status = wait(start(l));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Waits until a run started with the hook's PAUSE_AFTER_COMMIT holds still (false after a minute, or
/// when the program ended first).
inline bool waitForPause(const Launch& l, pid_t pid) {
    const fs::path paused = l.logFile.string() + ".paused";
    if (pid <= 0) return false;
    for (int i = 0; i < 6000; ++i) {
        if (fs::exists(paused)) return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

/// Lets a paused run go on.
inline void resume(const Launch& l) {
    std::ofstream(l.logFile.string() + ".go") << "go";
}

/// What the program wrote to stderr.
inline std::string errors(const Launch& l) {
    std::ifstream in(l.outputBase() + ".err");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The hook's log: the rows after each commit (index 0: before the first), and for each write
/// statement the number of commits before it had returned.
struct HookLog {
    std::vector<std::string> commits = {""};
    std::vector<double> commitSeconds = {0};  ///< when each commit was done, from the program's load
    std::vector<long> commitCalls = {0};      ///< writes, truncations and syncs of the store's files by then
    std::vector<int> commitsAtWrite;
};

inline HookLog readLog(const fs::path& file) {
    HookLog log;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("C ", 0) == 0) {
            const auto space = line.find(' ', 2);
            log.commits.push_back(space == std::string::npos ? "" : line.substr(space + 1));
        } else if (line.rfind("T ", 0) == 0) {
            std::istringstream fields(line.substr(2));
            double micros = 0;
            long calls = 0;
            fields >> micros >> calls;
            log.commitSeconds.push_back(micros / 1e6);
            log.commitCalls.push_back(calls);
        } else if (line.rfind("W ", 0) == 0) {
            log.commitsAtWrite.push_back(int(log.commits.size()) - 1);
        }
    }
    return log;
}

/// A store read back: whether it passed its integrity check and its rows ("" for none or no file).
struct Readback {
    bool sound = false;
    std::string rows, problem;
};

inline Readback readBack(const fs::path& file) {
    Readback r;
    if (!fs::exists(file)) {
        r.sound = true;
        return r;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        r.problem = db ? sqlite3_errmsg(db) : "open failed";
        sqlite3_close_v2(db);
        return r;
    }
    // Reading must not change what the next start finds.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto text = [&](const char* sql, std::string& out) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) r.problem = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return rc == SQLITE_OK;
    };
    std::string integrity, hasTable;
    if (text("PRAGMA integrity_check", integrity)) {
        r.sound = integrity == "ok";
        if (!r.sound) r.problem = integrity;
        if (r.sound && text("SELECT count(*) FROM sqlite_master WHERE name = 'settings'", hasTable) &&
            hasTable == "1")
            text(SnapshotSql, r.rows);
    }
    sqlite3_close_v2(db);
    return r;
}

/// A win of level 1 from the first shot to the finish, the next level, then the purchase of the
/// second climber (150 coins; the script starts with 100 and the climb earns 85).
inline json winAndBuyScript() {
    json events = program_run::levelOneWinEvents();
    events.push_back(
        {{"frame", 915}, {"click", "Canvas/Start Panel/Shop/Pager/Strip/Climbers Page/Content/Mason"}});
    return {{"store", {{"CurrentMoney", {{"string", "100"}}}}}, {"events", events}};
}

struct Reference {
    HookLog log;
    int purchase = -1;                // the commit that bought the climber
    int levelUp = -1;                 // the commit that raised the level
    std::vector<int> purchaseWrites;  // write statements inside the purchase's transaction
};

// One uninterrupted run, the measure of every killed one (the runs are deterministic).
inline const Reference& reference() {
    static const Reference ref = [] {
        Reference r;
        program_run::TempDir tmp("store-kill-reference");
        Launch l;
        l.saveDir = tmp.path / "save";
        l.script = tmp.path / "script.json";
        l.logFile = tmp.path / "hook.log";
        std::ofstream(l.script) << winAndBuyScript().dump();
        EXPECT_EQ(run(l), 0) << errors(l);
        r.log = readLog(l.logFile);
        for (int i = 1; i < int(r.log.commits.size()); ++i) {
            if (r.levelUp < 0 && r.log.commits[i].find("CurrentLevel=int:2") != std::string::npos)
                r.levelUp = i;
            if (r.purchase < 0 && r.log.commits[i].find("ItemUnlockStatus01=int:1") != std::string::npos)
                r.purchase = i;
        }
        for (int w = 0; w < int(r.log.commitsAtWrite.size()); ++w)
            if (r.log.commitsAtWrite[w] == r.purchase - 1) r.purchaseWrites.push_back(w + 1);
        // The final state is the game's own: the purchase spent 150 of the 185 coins.
        EXPECT_NE(r.log.commits.back().find("CurrentMoney=string:'35'"), std::string::npos)
            << r.log.commits.back();
        return r;
    }();
    return ref;
}

}  // namespace store_probe
