// Loading the whole installed data folder and building its scene (templates, assets, objects, and
// the created hooks), as the program does at start-up.
#include <benchmark/benchmark.h>

#include "engine/core/log_capture.h"
#include "engine/data/loader.h"
#include "engine/scene/runtime.h"
#include "engine/services/store/memory_settings_store.h"

static void BM_LoadDataAndBuildScene(benchmark::State& state) {
    engine::LogCapture quiet;
    // The created hooks read the player's progress, as at start-up.
    engine::MemorySettingsStore store;
    for (auto _ : state) {
        engine::Runtime runtime;
        platform::SettingsStore::setCurrent(&store);  // the store of this run
        engine::DataErrors errors;
        auto data = engine::loadData(HOLDFAST_DATA_DIR, runtime.scene(), errors);
        if (!errors.empty()) {
            state.SkipWithError(errors.text().c_str());
            break;
        }
        data->activate();
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_LoadDataAndBuildScene)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
