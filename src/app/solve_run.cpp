#include "app/solve_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/fork_pool.h"
#include "app/game_launch.h"
#include "app/level_solver.h"
#include "app/output_guard.h"
#include "app/solve_report.h"
#include "app/solve_script.h"
#include "engine/core/log_capture.h"
#include "engine/replay/state_dump.h"
#include "engine/services/store/save_dir.h"

namespace app {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// What a replay of a written script showed at its end.
struct Replay {
    bool won = false;
    std::string level;    // the level the game was playing
    int storedLevel = 0;  // "CurrentLevel" afterwards
    int shots = 0;        // arrows fired
    std::string problem;  // why it could not run
};

// Replays `script` the way `holdfast --headless --input` does, on a fresh store in `saveDir`. Runs in a
// forked copy, so that this process never holds a game.
Replay replay(const std::string& dataDir, const fs::path& script, const fs::path& saveDir, int frames) {
    // One job in one child. The child's memory is not shared with this process, so the outcome
    // comes back as JSON text; an empty result means that the child gave no answer.
    const auto text = forkEach(1, 1, [&](int) {
        LaunchConfig config;
        config.dataDir = dataDir;
        config.saveDir = saveDir.string();
        config.inputFile = script.string();
        // Takes the seed that winningScript() stored in the file, so the replay depends on the
        // script alone and not on this run's options.
        config.seedFromScript = true;
        GameLaunch launch(config);
        if (launch.prepare() != 0) return Json{{"problem", "the script did not load"}}.dump();
        launch.installServices(ServiceBackEnds::Recording);
        launch.activate();
        // Ends when runFrame() returns false or after `frames` frames, so a script that never
        // quits cannot hang the solver.
        for (int f = 0; f < frames && launch.runFrame();) ++f;
        const platform::Scene& scene = launch.runtime().scene();
        const engine::AssetLibrary* assets = launch.loaded() ? &launch.loaded()->assets : nullptr;
        // Returns a copy of the fields, because the dump they belong to is gone when the lambda
        // returns. A null Json stands for a missing object or component, which the is_object()
        // tests below turn into defaults.
        auto fieldsOf = [&](const char* path, const char* type) {
            const Json o = engine::dumpObjectAt(scene, path, assets);
            if (o.is_object())
                for (const Json& c : o["components"])
                    if (c["type"] == type) return c["fields"];
            return Json();
        };
        const Json won = engine::dumpObjectAt(scene, "Canvas/Game Won Panel", assets);
        const Json gm = fieldsOf("Game Manager", "GameManager");
        const Json arbalet = fieldsOf("Crossbow Platform/Crossbow Rig", "Arbalet");
        return Json{
            {"won", won.is_object() && won["active"].get<bool>()},
            {"level", gm.is_object() && gm["currentLevel"].is_string() ? gm["currentLevel"] : Json("")},
            {"stored", launch.store().getInt("CurrentLevel", 0)},
            {"shots", arbalet.is_object() ? arbalet["ArrowsShot"].get<int>() : 0}}
            .dump();
    })[0];
    Replay r;
    if (!text) {
        r.problem = "the replay stopped without an answer";
        return r;
    }
    const Json j = Json::parse(*text);
    if (j.contains("problem")) {
        r.problem = j["problem"].get<std::string>();
        return r;
    }
    r.won = j["won"].get<bool>();
    r.level = j["level"].get<std::string>();
    r.storedLevel = j["stored"].get<int>();
    r.shots = j["shots"].get<int>();
    return r;
}

// Why no file can be made in `folder` ("" when one can): making one is the only test that also holds
// for root and for read-only mounts.
std::string cannotWriteIn(const fs::path& folder) {
    const fs::path probe = folder / fmt::format(".holdfast-write-test-{}", ::getpid());
    const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

std::string scriptName(int level) {
    return fmt::format("level_{:02d}.json", level);
}

// --all: every level of the data in order; else the one --level names.
std::vector<int> levelsAsked(const Options& o, std::size_t count) {
    std::vector<int> levels;
    if (o.solveAll)
        for (int i = 1; i <= static_cast<int>(count); ++i) levels.push_back(i);
    else
        levels.push_back(o.solveLevel);
    return levels;
}

// The progress line a terminal shows while a level is searched.
std::function<void(int, double)> progressLine(const LevelFacts& facts, std::size_t index, std::size_t count) {
    return [&facts, index, count](int shots, double height) {
        std::fprintf(stderr, "\r\033[K%s (%zu/%zu): %d of %d shots, hands at %.1f of %g m",
                     facts.name.c_str(), index, count, shots, facts.allowance, height, facts.wallHeight);
        std::fflush(stderr);
    };
}

// Writes the winning script of a level and replays it: the line to print, and `solved.won` false when
// the replay did not win the same way.
std::string checkWin(const Options& o, const std::string& dataDir, const fs::path& out, int level,
                     const LevelFacts& facts, const SolveResult& r, const fs::path& workDir,
                     LevelSolved& solved) {
    ScriptRecord record{level, facts.name, facts.allowance, solved.robustness, r.time, r.wonFrame};
    const fs::path file = out / scriptName(level);
    std::ofstream(file) << scriptText(winningScript(o.seed, record, r.shots));
    const Replay check = replay(dataDir, file, workDir / "replay-save", r.wonFrame + 10);
    // A win stores the next level number; the game holds the largest one where it is.
    const int nextLevel = level == std::numeric_limits<int>::max() ? level : level + 1;
    if (!check.problem.empty() || !check.won || check.level != facts.name || check.storedLevel != nextLevel ||
        check.shots != solved.shots) {
        solved.won = false;
        return fmt::format("not won: the script {} did not replay to a win ({})", file.string(),
                           check.problem.empty() ? "the game ended differently" : check.problem);
    }
    return fmt::format(
        "won with {} of {} shots ({:.2f}), {:.1f} s of game time, robustness {:.2f}; script {}", solved.shots,
        facts.allowance, static_cast<double>(solved.shots) / facts.allowance, r.time, solved.robustness,
        file.string());
}

int writeReport(const std::string& file, const std::string& table) {
    if (file.empty()) return 0;
    std::ofstream report(file, std::ios::binary | std::ios::trunc);
    report << levelsDocument(table);
    if (report) return 0;
    std::fprintf(stderr, "holdfast: cannot write the report to %s\n", file.c_str());
    return 2;
}

// Both found before the search, which can take minutes: a folder the scripts cannot go into, and a
// report that would land on the player's progress (the solver itself plays on folders of its own).
bool outputsUsable(const Options& o, const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "holdfast: cannot create the folder %s: %s\n", out.string().c_str(),
                     ec.message().c_str());
        return false;
    }
    if (const std::string why = cannotWriteIn(out); !why.empty()) {
        std::fprintf(stderr, "holdfast: cannot write in %s: %s\n", out.string().c_str(), why.c_str());
        return false;
    }
    if (const engine::SaveDirResult save =
            engine::chooseSaveDir(engine::SaveDirSources::fromEnvironment(o.saveDir));
        save.ok() && !o.solveReport.empty() && !outputOutsideSaveFiles("--report", o.solveReport, save.dir))
        return false;
    return true;
}

// One run over the levels asked: what every level shares, the table it fills, whether all were won.
struct SolveRun {
    const Options& o;
    const std::string& dataDir;
    const engine::DataSet& data;
    fs::path out, work;
    int jobs;
    bool terminal;
    std::string table = tableHead();
    bool allWon = true;

    // Searches the level, prints its line and adds its row; false (the error told) when the run stops.
    bool solve(int level, std::size_t index, std::size_t count) {
        std::string error;
        const std::optional<LevelFacts> facts = levelFacts(data, level, error);
        if (!facts) {
            std::fprintf(stderr, "holdfast: level %d: %s\n", level, error.c_str());
            return false;
        }
        const auto began = std::chrono::steady_clock::now();
        SolveConfig config;
        config.dataDir = dataDir;
        config.level = level;
        config.seed = o.seed;
        config.allowance = facts->allowance;
        config.jobs = jobs;
        config.workDir = work / fmt::format("level-{}", level);
        if (terminal) config.progress = progressLine(*facts, index, count);
        const SolveResult r = solveLevel(config);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (terminal) std::fprintf(stderr, "\r\033[K");
        if (!r.error.empty()) {
            std::fprintf(stderr, "holdfast: %s (level %d): %s\n", facts->name.c_str(), level,
                         r.error.c_str());
            return false;
        }
        // As the script records them, so that the table and the scripts say the same.
        LevelSolved solved{r.won, static_cast<int>(r.shots.size()), std::round(meanRobustness(r) * 100) / 100,
                           std::round(r.time * 10) / 10};
        const std::string line =
            r.won ? checkWin(o, dataDir, out, level, *facts, r, config.workDir, solved)
                  : fmt::format("not won: the best climb reached {:.1f} of {:g} m with {} of {} shots",
                                r.height, facts->wallHeight, solved.shots, facts->allowance);
        allWon = allWon && solved.won;
        std::printf("%s (level %d): %s [searched %d tries in %.1f s]\n", facts->name.c_str(), level,
                    line.c_str(), r.tries, seconds);
        std::fflush(stdout);
        table += tableRow(*facts, solved);
        return true;
    }
};

}  // namespace

std::optional<SolveInputs> readSolveInputs(const Options& o) {
    // Thousands of tries each log their game; only the solver's own lines belong on the console.
    engine::setConsoleLogging(false);
    SolveInputs in;
    in.dataDir = o.dataDir.empty() ? installedDataDir() : o.dataDir;
    engine::DataErrors errors;
    in.data = engine::readDataFolder(in.dataDir, errors);
    if (!errors.empty()) {
        for (const engine::DataError& e : errors.all()) std::fprintf(stderr, "%s\n", e.line().c_str());
        return std::nullopt;
    }
    std::string error;
    in.names = levelNames(in.data, error);
    if (in.names.empty()) {
        std::fprintf(stderr, "holdfast: %s: %s\n", in.dataDir.c_str(), error.c_str());
        return std::nullopt;
    }
    in.levels = levelsAsked(o, in.names.size());
    return in;
}

int runSolve(const Options& o) {
    std::optional<SolveInputs> in = readSolveInputs(o);
    if (!in) return 2;
    const std::string& dataDir = in->dataDir;
    const engine::DataSet& data = in->data;
    const std::vector<int>& levels = in->levels;
    const fs::path out =
        o.solveOut.empty() ? fs::path(dataDir) / "levels" / "solutions" : fs::path(o.solveOut);
    const fs::path work = fs::temp_directory_path() / fmt::format("holdfast-solve-{}", ::getpid());
    if (!outputsUsable(o, out)) return 2;
    SolveRun run{
        o, dataDir, data, out, work, o.jobs > 0 ? o.jobs : defaultJobs(), ::isatty(STDERR_FILENO) != 0};
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (!run.solve(levels[i], i + 1, levels.size())) return 2;
    std::error_code ec;
    fs::remove_all(work, ec);
    if (const int status = writeReport(o.solveReport, run.table)) return status;
    return run.allWon ? 0 : 1;
}

}  // namespace app
