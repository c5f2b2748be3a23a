// Cost of one frame's tween step with many tweens running (goal: 200 tweens in 20 us or less).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/motion/tween_system.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"
#include "platform/tween.h"

using namespace platform;

namespace {

// A mix like a busy level: moves, single-axis moves, scales, rotations and value tweens with callbacks.
void BM_AdvanceTweens(benchmark::State& state) {
    engine::Runtime rt;
    Scene& scene = rt.scene();
    const int count = int(state.range(0));
    std::vector<SceneObject*> objects;
    std::vector<Tween> tweens;
    float sink = 0;
    int updates = 0;
    for (int i = 0; i < count; ++i) {
        SceneObject* o = scene.createObject("T", i % 4 == 0        ? nullptr
                                                 : objects.empty() ? nullptr
                                                                   : objects.back());
        objects.push_back(o);
        // Very long durations: the tweens keep running for every measured frame.
        switch (i % 5) {
            case 0:
                tweens.push_back(Tween::move(*o, {float(i), 1, 2}, 1e6f));
                break;
            case 1:
                tweens.push_back(Tween::moveY(*o, float(i), 1e6f).onUpdate([&] { ++updates; }));
                break;
            case 2:
                tweens.push_back(Tween::scale(*o, 2.0f, 1e6f).setEase(Ease::OutBack));
                break;
            case 3:
                tweens.push_back(Tween::rotate(*o, {10, float(i), 0}, 1e6f));
                break;
            case 4:
                tweens.push_back(Tween::to([&] { return sink; }, [&](float v) { sink = v; }, 5.0f, 1e6f));
                break;
        }
    }
    engine::TweenSystem& system = engine::TweenSystem::of(scene);
    for (auto _ : state) {
        system.advance(1.0f / 60.0f);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["tweens"] = double(system.activeCount());
}
BENCHMARK(BM_AdvanceTweens)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
