// Running the real program from tests: a temporary folder per test, the headless run of the shipped
// data with a script, and reading the dump it writes.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace program_run {

namespace fs = std::filesystem;
using json = nlohmann::json;

/// The four panels, in the order `panels` reports them.
inline const char* const Panels[] = {"Canvas/Start Panel", "Canvas/In Game Panel", "Canvas/Game Over Panel",
                                     "Canvas/Game Won Panel"};

/// A whole file as text (empty when missing).
inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A path quoted for the shell.
inline std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

/// A folder of its own (named after the running test, or `tag`), removed afterwards.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& tag = "") {
        const std::string name =
            tag.empty() ? std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) : tag;
        path = fs::temp_directory_path() / ("holdfast-test-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

/// Exit status and output of one run of the program.
struct Result {
    int status = -1;
    std::string out, err;
};

/// Runs the program with `args` (already quoted where needed), keeping its output in `tmp`; `env`
/// ("NAME=value ") goes before the command.
inline Result run(const std::string& args, const TempDir& tmp, const std::string& env = "") {
    const fs::path out = tmp.path / "stdout.txt", err = tmp.path / "stderr.txt";
    const std::string cmd =
        env + quoted(HOLDFAST_BINARY) + " " + args + " >" + quoted(out) + " 2>" + quoted(err);
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

/// Plays the shipped data headless for `frames` frames with the script file `script` (seed 3, a save
/// folder inside `tmp`); returns the dump, or an empty array when the run failed.
/// `extra` is added to the command line; `data` replaces the shipped data folder when given.
inline json playShipped(const TempDir& tmp, int frames, const fs::path& script,
                        const std::string& dumpAt = "", const std::string& extra = "",
                        const fs::path& data = HOLDFAST_DATA_DIR) {
    const fs::path dump = tmp.path / "dump.json";
    std::string args = "--headless --frames " + std::to_string(frames) + " --seed 3 --data " + quoted(data) +
                       " --save-dir " + quoted(tmp.path / "save") + " --input " + quoted(script) +
                       " --dump " + quoted(dump);
    if (!dumpAt.empty()) args += " --dump-at " + dumpAt;
    if (!extra.empty()) args += " " + extra;
    const Result r = run(args, tmp);
    EXPECT_EQ(r.status, 0) << script << ": " << r.err;
    if (r.status != 0) return json::array();
    return json::parse(slurp(dump));
}

/// The dumped object at `path`, or null.
inline const json* object(const json& snapshot, const std::string& path) {
    for (const json& o : snapshot["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

/// The fields of the first component of `type` on the object at `path` (null when either is missing).
inline json fields(const json& snapshot, const std::string& path, const std::string& type) {
    if (const json* o = object(snapshot, path))
        for (const json& c : (*o)["components"])
            if (c["type"] == type) return c["fields"];
    ADD_FAILURE() << "no " << type << " at " << path;
    return nullptr;
}

/// The active flag of the object at `path` (false, with a failure, when it is missing).
inline bool active(const json& snapshot, const std::string& path) {
    const json* o = object(snapshot, path);
    EXPECT_NE(o, nullptr) << path;
    return o && (*o)["active"].get<bool>();
}

/// Which of the four panels are on, in the order of Panels, e.g. "1000".
inline std::string panels(const json& snapshot) {
    std::string on;
    for (const char* p : Panels) on += active(snapshot, p) ? '1' : '0';
    return on;
}

/// The stored value at `key` ({KIND: VALUE}), or null.
inline json store(const json& snapshot, const std::string& key) {
    return snapshot["store"].contains(key) ? snapshot["store"][key] : json();
}

/// A player's win of level 1 on the shipped data: start, one straight shot from the ground, one swipe up
/// to aim higher, then the same aim for every hold (the crossbow rises with the climber), and the next
/// level clicked at frame 910.
inline json levelOneWinEvents() {
    json events = {{{"frame", 3}, {"click", "Canvas/Start Panel/Start Button"}},
                   {{"frame", 20}, {"pointer", "down"}, {"x", 540}, {"y", 500}},
                   {{"frame", 21}, {"pointer", "up"}},
                   {{"frame", 110}, {"pointer", "down"}, {"x", 540}, {"y", 500}}};
    for (int i = 1; i <= 15; ++i)
        events.push_back({{"frame", 110 + i}, {"pointer", "move"}, {"x", 540}, {"y", 500 + 10 * i}});
    events.push_back({{"frame", 126}, {"pointer", "up"}});
    for (int shot = 0; shot < 5; ++shot) {
        events.push_back({{"frame", 220 + 110 * shot}, {"pointer", "down"}, {"x", 540}, {"y", 500}});
        events.push_back({{"frame", 221 + 110 * shot}, {"pointer", "up"}});
    }
    events.push_back({{"frame", 910}, {"click", "Canvas/Game Won Panel/Next Level Button"}});
    return events;
}

}  // namespace program_run
