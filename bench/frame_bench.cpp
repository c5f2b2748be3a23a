// One engine frame with a busy scene: 1,000 objects, 3,000 components with empty updates and 500
// routines waiting on timers.
#include <benchmark/benchmark.h>

#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "platform/scene.h"

using namespace platform;

namespace {

class Idle : public ComponentOf<Idle> {
  public:
    static constexpr std::string_view TypeName = "Idle";
    void onUpdate() override { benchmark::DoNotOptimize(this); }
};

class Ticker : public ComponentOf<Ticker> {
  public:
    static constexpr std::string_view TypeName = "Ticker";
    int ticks = 0;
    Routine Tick(float period) {
        for (;;) {
            co_await WaitSeconds{period};
            ++ticks;
        }
    }
};

void BM_EngineFrame(benchmark::State& state) {
    engine::setConsoleLogging(false);
    engine::Runtime rt;
    Scene& scene = rt.scene();
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 1000; ++i) {
        SceneObject* parent = i % 10 == 0 ? nullptr : scene.rootObjects().back();
        SceneObject* o = scene.createObject("o" + std::to_string(i), parent);
        o->addComponent<Idle>();
        o->addComponent<Idle>();
        if (i % 2 == 0)
            tickers.push_back(o->addComponent<Ticker>());
        else
            o->addComponent<Idle>();
    }
    // 500 routines on timers of a few seconds, so most frames only check them.
    for (std::size_t i = 0; i < tickers.size(); ++i)
        tickers[i]->startRoutine(tickers[i]->Tick(1.0f + float(i % 50) * 0.1f));
    rt.runFrames(2);
    for (auto _ : state) rt.runFrame();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
