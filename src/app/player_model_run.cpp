/*
 * Plays the chosen levels repeatedly with a simulated player and reports how the runs went. The
 * runs of a level go through forkEach, and each hands its PlayerRun back as JSON text that toJson
 * writes and runOf reads. They are condensed into one summary, joined by a steady-paced play of
 * the solution's shots when solutionShots finds some. The summary gives a console line and a table
 * row; the table reaches the report file only after the last level, so a level without facts ends
 * the command with no report.
 */
#include "app/player_model_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/fork_pool.h"
#include "app/game_launch.h"
#include "app/player_model.h"
#include "app/player_model_report.h"
#include "app/solve_run.h"
#include "engine/core/log_capture.h"

namespace app {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// Keys and types must match what runOf reads. JSON has no infinity: dumped as it stands it would
// become null, and reading that as a number would throw, so a closestLava that is not finite
// travels as 1e9.
Json toJson(const PlayerRun& r) {
    return {{"error", r.error},
            {"won", r.won},
            {"lava", std::isfinite(r.closestLava) ? r.closestLava : 1e9},
            {"left", r.arrowsLeft},
            {"allowance", r.allowance},
            {"shots", r.shots},
            {"misses", r.misses},
            {"row", r.missesInARow},
            {"offset", r.ringOffset},
            {"height", r.height},
            {"time", r.time},
            {"cause", static_cast<int>(r.cause)},
            {"trapped", r.trapped}};
}

PlayerRun runOf(const Json& j) {
    PlayerRun r;
    r.error = j["error"].get<std::string>();
    r.won = j["won"].get<bool>();
    // Undoes the 1e9 marker: 1e9 and above comes back as infinity, while 3.5 stays 3.5.
    r.closestLava =
        j["lava"].get<double>() >= 1e9 ? std::numeric_limits<double>::infinity() : j["lava"].get<double>();
    r.arrowsLeft = j["left"].get<int>();
    r.allowance = j["allowance"].get<int>();
    r.shots = j["shots"].get<int>();
    r.misses = j["misses"].get<int>();
    r.missesInARow = j["row"].get<int>();
    r.ringOffset = j["offset"].get<double>();
    r.height = j["height"].get<double>();
    r.time = j["time"].get<double>();
    r.cause = static_cast<StuckCause>(j["cause"].get<int>());
    r.trapped = j["trapped"].get<bool>();
    return r;
}

// The shots of the level's solution script ("about"/"shotPlan"), empty when there is none.
std::vector<TimedShot> solutionShots(const fs::path& file) {
    std::vector<TimedShot> shots;
    std::ifstream in(file);
    if (!in) return shots;
    // With exceptions turned off, broken JSON gives a discarded value that fails is_object, so a
    // damaged script counts as having no shots.
    const Json j = Json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("about") || !j["about"].contains("shotPlan")) return shots;
    // Rows are [press frame, sideways, up], the order winningScript writes: [120, 30, -12] becomes
    // a press at frame 120 with side 30 and up -12. Entries of another length are skipped.
    for (const Json& s : j["about"]["shotPlan"])
        if (s.is_array() && s.size() == 3)
            shots.push_back({s[0].get<int>(), {s[1].get<int>(), s[2].get<int>()}});
    return shots;
}

// The model's seed of run `run` of stored level `level`: every run of every level draws its own row.
std::uint64_t modelSeed(std::uint64_t seed, int level, int run) {
    // Seed 1, level 2, run 3 gives 1000003 + 15838 + 3 = 1015844. Levels lie 7919 apart, so
    // neighbouring levels share no value while run stays below that number.
    return seed * 1000003u + static_cast<std::uint64_t>(level) * 7919u + static_cast<std::uint64_t>(run);
}

}  // namespace

int runPlayerModel(const Options& o) {
    std::optional<SolveInputs> in = readSolveInputs(o);
    if (!in) return 2;
    const std::string& dataDir = in->dataDir;
    const engine::DataSet& data = in->data;
    const std::vector<int>& levels = in->levels;
    std::string error;
    const fs::path solutions =
        o.solveOut.empty() ? fs::path(dataDir) / "levels" / "solutions" : fs::path(o.solveOut);
    // The process id keeps two commands running at once out of each other's folders.
    const fs::path work = fs::temp_directory_path() / fmt::format("holdfast-model-{}", ::getpid());
    const int jobs = o.jobs > 0 ? o.jobs : defaultJobs();
    const int runs = o.runs;
    std::string table = playerModelHead();
    for (int level : levels) {
        const std::optional<LevelFacts> facts = levelFacts(data, level, error);
        if (!facts) {
            std::fprintf(stderr, "holdfast: level %d: %s\n", level, error.c_str());
            return 2;
        }
        const auto began = std::chrono::steady_clock::now();
        const fs::path levelWork = work / fmt::format("level-{}", level);
        // A forked child cannot change the parent's memory, so its result comes back as text.
        // Index i sets both seeds and the folder: run 2 of level 3 with seed 7 gets 9, 7023780 and
        // level-3/run-2.
        const auto texts = forkEach(runs, jobs, [&](int i) {
            PlayerRunConfig config{dataDir, level, o.seed + static_cast<std::uint64_t>(i),
                                   modelSeed(o.seed, level, i), levelWork / fmt::format("run-{}", i)};
            return toJson(playAsPlayer(config)).dump();
        });
        std::vector<PlayerRun> played;
        for (const auto& t : texts) {
            // A run without an answer still takes a place in the list, marked by its error.
            if (!t) {
                PlayerRun lost;
                lost.error = "the run stopped without an answer";
                played.push_back(lost);
                continue;
            }
            played.push_back(runOf(Json::parse(*t)));
        }
        PlayerModelSummary summary = summarise(played);
        const std::vector<TimedShot> shots =
            solutionShots(solutions / fmt::format("level_{:02d}.json", level));
        if (!shots.empty()) {
            const auto text = forkEach(1, 1, [&](int) {
                const SteadyRun r = playSteady(dataDir, level, o.seed, shots, levelWork / "steady");
                const bool played = std::isfinite(r.closestLava);
                return Json{{"won", r.won},
                            {"played", played},
                            {"lava", played ? r.closestLava : 0.0},
                            {"at", r.closestAt},
                            {"last", r.lastGap}}
                    .dump();
            })[0];
            if (text) {
                const Json j = Json::parse(*text);
                summary.steadyPlayed = j["played"].get<bool>();
                summary.steadyWon = j["won"].get<bool>();
                summary.steadyClosestLava = j["lava"].get<double>();
                summary.steadyClosestAt = j["at"].get<double>();
                summary.steadyLastGap = j["last"].get<double>();
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // The c_str() of the steady part is valid because its temporary string lives until the
        // whole printf call ends; stored in a pointer beforehand, it would dangle.
        std::printf(
            "%s (level %d): won %d of %d, lava closest %.1f m (least %.1f), arrows left at win %.1f, arrows "
            "needed %.2f of the allowance, "
            "traps %d, lost by arrows %d / lava %d / fell %d / trapped %d, misses in a row %d, ring off the "
            "aim by %.2f m%s [%.1f s]\n",
            facts->name.c_str(), level, summary.wins, summary.runs, summary.closestLavaMean,
            summary.closestLavaLeast, summary.arrowsLeftAtWin, summary.arrowsNeeded, summary.traps,
            summary.byArrows, summary.byLava, summary.byFall, summary.byTrap, summary.missesInARow,
            summary.ringOffset,
            summary.steadyPlayed ? fmt::format(", steady pace lava closest {:.1f} m (hands at {:.1f} m)",
                                               summary.steadyClosestLava, summary.steadyClosestAt)
                                       .c_str()
                                 : "",
            seconds);
        // Empties the buffer before the next level forks, since a child inherits a copy of
        // unwritten output and could print it again.
        std::fflush(stdout);
        table += playerModelRow(*facts, summary);
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    if (!o.solveReport.empty()) {
        std::ofstream report(o.solveReport, std::ios::binary | std::ios::trunc);
        report << playerModelDocument(table, runs);
        // Also catches a file that could not be opened, since writing to such a stream leaves it
        // failed.
        if (!report) {
            std::fprintf(stderr, "holdfast: cannot write the report to %s\n", o.solveReport.c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace app
