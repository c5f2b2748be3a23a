// Many new bodies in one frame: the level-1 win script, with 490 copies of a landed arrow put on a grid
// over the wall after frame 95 (as BM_GameFrameStuckArrows does), so that the next frame's physics step
// meets 490 new kinematic bodies and 980 new trigger colliders at once. Times every frame from frame 94
// on, and plays the script once without the copies as well, to tell what the copies cost, and once with
// 10 copies of the level's coin pick-up added after frame 560 (spinning, scaled by their effect), to
// tell what each pick-up on screen costs a frame.
// Counters, in microseconds: `before_us` (frame 95, the last one without them), `first_us` (frame 96,
// the first step that sees them), `next50_mean_us` / `next50_max_us` (frames 97-146), `later_max_us`
// (frames 147 on) and the same frames of the play without copies (`*_few`).
//
// Under callgrind (bench/stuck_arrows_instructions.sh) it also dumps the instructions of each frame
// from 94 to 200 and of the later frames in three parts, with collection off before frame 94 (the
// program runs with --collect-atstart=no). Goals: the frame after the arrows <= 2M instructions, each
// pick-up <= 1k instructions a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define HOLDFAST_CALLGRIND 1
#endif

#include "app/game_launch.h"
#include "engine/core/log_capture.h"
#include "win_script_play.h"

namespace {

constexpr int Frames = 900;
constexpr int FirstTimed = 94;
constexpr int LastSingle = 200;       // frames dumped one by one under callgrind
constexpr int CoinsAtFrame = 560;     // the level's coin has been out since frame 545
constexpr int CoinsUntilFrame = 700;  // the coin copies' frames, dumped as one part
constexpr int CoinCopies = 10;

// The part of the play a frame's instructions are dumped in under callgrind, "TAG PART": frames 94-200
// one by one ("frame N"), then "frames 201-560", "frames 561-700" and "frames 701-900" each as one.
std::string partOf(int frame) {
    if (frame <= LastSingle) return "frame " + std::to_string(frame);
    if (frame <= CoinsAtFrame) return "frames 201-560";
    if (frame <= CoinsUntilFrame) return "frames 561-700";
    return "frames 701-900";
}
bool endsPart(int frame) {
    return frame <= LastSingle || frame == CoinsAtFrame || frame == CoinsUntilFrame || frame == Frames;
}

// Collects a frame's instructions under callgrind and dumps them at the end of its part.
class FrameCount {
  public:
    FrameCount(const char* tag, int frame) : m_tag(tag), m_frame(frame) {
#ifdef HOLDFAST_CALLGRIND
        if (RUNNING_ON_VALGRIND && frame >= FirstTimed) CALLGRIND_TOGGLE_COLLECT;
#endif
    }
    ~FrameCount() {
#ifdef HOLDFAST_CALLGRIND
        if (!RUNNING_ON_VALGRIND || m_frame < FirstTimed) return;
        CALLGRIND_TOGGLE_COLLECT;
        if (endsPart(m_frame)) {
            const std::string name = std::string(m_tag) + " " + partOf(m_frame);
            CALLGRIND_DUMP_STATS_AT(name.c_str());
        }
#endif
    }
    FrameCount(const FrameCount&) = delete;
    FrameCount& operator=(const FrameCount&) = delete;

  private:
    const char* m_tag;
    int m_frame;
};

// Copies of the level's coin pick-up, in a column at the wall's left edge, out of the climber's way.
bool addCoins(platform::Scene& scene, int copies) {
    platform::SceneObject* coin = scene.find("Power Ups/Coin");
    platform::SceneObject* wall = scene.find("Level 1/Wall");
    if (!coin || !wall) return false;
    const platform::Vector3 at = coin->transform().position();
    const platform::Vector3 centre = wall->transform().position();
    for (int i = 0; i < copies; ++i)
        scene.instantiate(*coin, {centre.x - 3.5f, centre.y - 5.0f + float(i), at.z},
                          coin->transform().rotation(), coin->parent());
    return true;
}

enum class Extra { None, Arrows, Coins };

struct Play {
    std::vector<double> frameUs;  // frames FirstTimed.. on
    int stuck = 0;
    bool won = false;
    std::string error;
};

Play play(Extra extra) {
    Play result;
    bench::TempFolder save;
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
    launch.activate();
    const char* tag = extra == Extra::Arrows ? "many" : extra == Extra::Coins ? "coins" : "few";
    for (int frame = 1; frame <= Frames; ++frame) {
        bool goOn = true;
        const auto start = std::chrono::steady_clock::now();
        {
            FrameCount count(tag, frame);
            goOn = launch.runFrame();
        }
        const auto end = std::chrono::steady_clock::now();
        if (frame >= FirstTimed)
            result.frameUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (launch.status() != 0) {
            result.error = "the script failed (see the lines above)";
            return result;
        }
        platform::Scene& scene = launch.runtime().scene();
        if (extra == Extra::Arrows && frame == bench::StuffAtFrame &&
            !bench::stuffWall(scene, bench::ArrowCopies)) {
            result.error = "no arrow had stuck in the wall by frame " + std::to_string(bench::StuffAtFrame);
            return result;
        }
        if (extra == Extra::Coins && frame == CoinsAtFrame && !addCoins(scene, CoinCopies)) {
            result.error = "no coin was out at frame " + std::to_string(CoinsAtFrame);
            return result;
        }
        result.won = result.won || bench::won();
        if (!goOn) break;
    }
    result.stuck = static_cast<int>(bench::stuckArrows(launch.runtime().scene()).size());
    if (!result.won) result.error = "the climber did not reach the finish";
    return result;
}

// Frame `frame` of a play's timed frames, or 0 when the play ended before it.
double at(const Play& p, int frame) {
    const auto i = std::size_t(frame - FirstTimed);
    return i < p.frameUs.size() ? p.frameUs[i] : 0.0;
}

// Mean and largest of frames [from, to] (to: inclusive, clipped to the play).
std::pair<double, double> span(const Play& p, int from, int to) {
    std::vector<double> v;
    for (int f = from; f <= to && std::size_t(f - FirstTimed) < p.frameUs.size(); ++f) v.push_back(at(p, f));
    if (v.empty()) return {0.0, 0.0};
    return {std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()),
            *std::max_element(v.begin(), v.end())};
}

void report(benchmark::State& state, const Play& p, const std::string& suffix) {
    const int first = bench::StuffAtFrame + 1;
    state.counters["before_us" + suffix] = at(p, bench::StuffAtFrame);
    state.counters["first_us" + suffix] = at(p, first);
    const auto [mean, max] = span(p, first + 1, first + 50);
    state.counters["next50_mean_us" + suffix] = mean;
    state.counters["next50_max_us" + suffix] = max;
    state.counters["later_max_us" + suffix] = span(p, first + 51, Frames).second;
}

// One iteration: a play without extras, one with the arrows and one with the coins. Counters are of the
// last iteration; `coin_us` is what each coin copy adds to the mean of frames 561-700.
void BM_StuckArrowsAtOnce(benchmark::State& state) {
    engine::setConsoleLogging(false);
    for (auto _ : state) {
        const Play few = play(Extra::None);
        const Play many = play(Extra::Arrows);
        const Play coins = play(Extra::Coins);
        for (const Play* p : {&few, &many, &coins})
            if (!p->error.empty()) {
                state.SkipWithError(p->error.c_str());
                return;
            }
        state.SetIterationTime(span(many, bench::StuffAtFrame + 1, bench::StuffAtFrame + 1).first / 1e6);
        report(state, many, "");
        report(state, few, "_few");
        state.counters["coin_us"] = (span(coins, CoinsAtFrame + 1, CoinsUntilFrame).first -
                                     span(few, CoinsAtFrame + 1, CoinsUntilFrame).first) /
                                    CoinCopies;
        state.counters["stuck"] = many.stuck;
        state.counters["stuck_few"] = few.stuck;
    }
}
BENCHMARK(BM_StuckArrowsAtOnce)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
