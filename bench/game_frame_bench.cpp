// Frames of real play: the level-1 win script on the shipped data, started as a headless run starts
// (app::GameLaunch: runtime, data, a SQLite store in a fresh save folder, the recording services, the
// script feeding the input step), every frame timed on its own. Reported as counters, in microseconds:
// the median, the 99th and 99.9th percentile and the mean frame over all plays.
// Goals: median <= 12 us, p99 <= 50 us, p99.9 <= 150 us. `frame1_median_us` is the level start alone
// (each play's first frame, median over the plays). BM_GameFrameMemoryStore plays on a memory store
// instead, to tell the store's disk writes from the rest of the frame.
//
// BM_GameFrameStuckArrows plays the same script twice, as is and with 490 copies of a landed arrow
// spread over the wall once the first shots have stuck (about 500 stuck arrows), and compares the
// median frames of the two from that moment on. Goal: ratio <= 1.3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "app/game_launch.h"
#include "engine/core/log_capture.h"
#include "engine/services/store/memory_settings_store.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "win_script_play.h"

namespace {

using bench::ArrowCopies;
using bench::StuffAtFrame;
using bench::TempFolder;

constexpr int Frames = 900;  // the climb, the win and the won panel

struct Percentiles {
    double median = 0, p99 = 0, p999 = 0, mean = 0, max = 0;
};

// Nearest-rank percentiles of frame times in microseconds.
Percentiles percentiles(std::vector<double> us) {
    Percentiles p;
    if (us.empty()) return p;
    std::sort(us.begin(), us.end());
    const auto rank = [&](double q) {
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(us.size())));
        return us[std::clamp<std::size_t>(i, 1, us.size()) - 1];
    };
    p.median = rank(0.5);
    p.p99 = rank(0.99);
    p.p999 = rank(0.999);
    p.mean = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
    p.max = us.back();
    return p;
}

void report(benchmark::State& state, const Percentiles& p, const std::string& suffix = "") {
    state.counters["median_us" + suffix] = p.median;
    state.counters["p99_us" + suffix] = p.p99;
    state.counters["p99.9_us" + suffix] = p.p999;
    state.counters["mean_us" + suffix] = p.mean;
    state.counters["max_us" + suffix] = p.max;
}

struct Play {
    std::vector<double> frameUs;  // frames from `timeFrom` on
    int stuck = 0;                // stuck arrows at the end
    bool won = false;             // the climber reached the finish at some frame
    std::string error;
};

enum class Store { Sqlite, Memory };

// One headless run of the win script; `copies` landed arrows are added at StuffAtFrame when > 0. With
// Store::Memory the game plays on a memory store instead of the SQLite one (no disk in any frame).
Play play(int timeFrom, int copies, Store store = Store::Sqlite) {
    Play result;
    TempFolder save;
    engine::MemorySettingsStore memory;  // outlives the run: its teardown hooks still write settings
    app::LaunchConfig config;
    config.dataDir = HOLDFAST_DATA_DIR;
    config.saveDir = save.path().string();
    config.inputFile = bench::WinScript;
    app::GameLaunch launch(config);
    if (launch.prepare() != 0) {
        result.error = "the run could not start (see the lines above)";
        return result;
    }
    launch.installServices(app::ServiceBackEnds::Recording);
    if (store == Store::Memory) {
        platform::SettingsStore::setCurrent(&memory);
        if (launch.player()) launch.player()->writeStore(memory);
    }
    launch.activate();
    result.frameUs.reserve(Frames);
    for (int frame = 1; frame <= Frames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        const bool goOn = launch.runFrame();
        const auto end = std::chrono::steady_clock::now();
        if (frame >= timeFrom)
            result.frameUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (launch.status() != 0) {
            result.error = "the script failed (see the lines above)";
            return result;
        }
        if (copies > 0 && frame == StuffAtFrame && !bench::stuffWall(launch.runtime().scene(), copies)) {
            result.error = "no arrow had stuck in the wall by frame " + std::to_string(StuffAtFrame);
            return result;
        }
        result.won = result.won || bench::won();
        if (!goOn) break;
    }
    result.stuck = static_cast<int>(bench::stuckArrows(launch.runtime().scene()).size());
    if (launch.saveStatus() != 0) result.error = "the store did not save every write (see the lines above)";
    if (!result.won) result.error = "the climber did not reach the finish";
    return result;
}

// Plays per bench: GAME_FRAME_PLAYS, else `otherwise` (one play is enough under callgrind).
int plays(int otherwise) {
    const char* env = std::getenv("GAME_FRAME_PLAYS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : otherwise;
}

// Each iteration is one whole play; its frames add up to the iteration's time.
// With GAME_FRAME_SLOWEST=N, the N frames of the script that took longest, by their median over the
// plays, go to the standard error: where the tail of the distribution comes from.
void printSlowest(const std::vector<std::vector<double>>& byFrame, const char* label) {
    const char* env = std::getenv("GAME_FRAME_SLOWEST");
    const int n = env ? std::atoi(env) : 0;
    if (n <= 0) return;
    std::vector<std::pair<double, std::size_t>> medians;
    for (std::size_t f = 0; f < byFrame.size(); ++f) {
        if (byFrame[f].empty()) continue;
        std::vector<double> v = byFrame[f];
        std::sort(v.begin(), v.end());
        medians.emplace_back(v[v.size() / 2], f + 1);
    }
    std::sort(medians.rbegin(), medians.rend());
    std::fprintf(stderr, "%s: slowest frames by their median over the plays\n", label);
    for (std::size_t i = 0; i < medians.size() && i < std::size_t(n); ++i)
        std::fprintf(stderr, "  frame %4zu  %8.1f us\n", medians[i].second, medians[i].first);
}

void gameFrames(benchmark::State& state, Store store) {
    engine::setConsoleLogging(false);
    std::vector<double> all, later;  // later: without each play's first frame (the scene's start hooks)
    std::vector<double> first;       // each play's first frame: the level start
    std::vector<std::vector<double>> byFrame(Frames);
    int stuck = 0;
    for (auto _ : state) {
        Play p = play(1, 0, store);
        if (!p.error.empty()) {
            state.SkipWithError(p.error.c_str());
            return;
        }
        for (std::size_t f = 0; f < p.frameUs.size(); ++f) byFrame[f].push_back(p.frameUs[f]);
        state.SetIterationTime(std::accumulate(p.frameUs.begin(), p.frameUs.end(), 0.0) / 1e6);
        all.insert(all.end(), p.frameUs.begin(), p.frameUs.end());
        if (!p.frameUs.empty()) {
            first.push_back(p.frameUs.front());
            later.insert(later.end(), p.frameUs.begin() + 1, p.frameUs.end());
        }
        stuck = p.stuck;
    }
    printSlowest(byFrame, store == Store::Sqlite ? "BM_GameFrame" : "BM_GameFrameMemoryStore");
    report(state, percentiles(all));
    state.counters["p99.9_us_from_frame2"] = percentiles(later).p999;
    state.counters["frame1_median_us"] = percentiles(first).median;
    state.counters["frames"] = static_cast<double>(all.size());
    state.counters["stuck"] = stuck;
}
void BM_GameFrame(benchmark::State& state) {
    gameFrames(state, Store::Sqlite);
}
BENCHMARK(BM_GameFrame)->UseManualTime()->Iterations(plays(40))->Unit(benchmark::kMillisecond);

// The same on a memory store: what the frames cost without the store's disk writes.
void BM_GameFrameMemoryStore(benchmark::State& state) {
    gameFrames(state, Store::Memory);
}
BENCHMARK(BM_GameFrameMemoryStore)->UseManualTime()->Iterations(plays(40))->Unit(benchmark::kMillisecond);

// Alternating plays with and without the copies, so both see the same machine load.
void BM_GameFrameStuckArrows(benchmark::State& state) {
    engine::setConsoleLogging(false);
    std::vector<double> few, many;
    int stuckFew = 0, stuckMany = 0;
    for (auto _ : state) {
        Play a = play(StuffAtFrame + 1, 0);
        Play b = play(StuffAtFrame + 1, ArrowCopies);
        if (!a.error.empty() || !b.error.empty()) {
            state.SkipWithError((a.error.empty() ? b.error : a.error).c_str());
            return;
        }
        state.SetIterationTime(std::accumulate(b.frameUs.begin(), b.frameUs.end(), 0.0) / 1e6);
        few.insert(few.end(), a.frameUs.begin(), a.frameUs.end());
        many.insert(many.end(), b.frameUs.begin(), b.frameUs.end());
        stuckFew = a.stuck;
        stuckMany = b.stuck;
    }
    const Percentiles pf = percentiles(few), pm = percentiles(many);
    report(state, pm);
    state.counters["median_us_few"] = pf.median;
    state.counters["median_ratio"] = pf.median > 0 ? pm.median / pf.median : 0;
    state.counters["stuck"] = stuckMany;
    state.counters["stuck_few"] = stuckFew;
}
BENCHMARK(BM_GameFrameStuckArrows)->UseManualTime()->Iterations(plays(20))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
