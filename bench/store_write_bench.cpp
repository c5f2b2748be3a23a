// One write of a setting to the SQLite store, as the game makes it inside a frame (a commit that reaches
// the operating system before the call returns, the disk sync left to the store's own thread), and one
// read of it (answered from memory).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/store/sqlite_settings_store.h"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "holdfast-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// A store in a fresh temp folder; on failure the bench is skipped with the reason.
struct FreshStore {
    TempFolder folder;
    std::unique_ptr<engine::SqliteSettingsStore> store;
    explicit FreshStore(benchmark::State& state) {
        engine::StoreOpenResult opened = engine::SqliteSettingsStore::openInFolder(folder.path);
        if (!opened.store) state.SkipWithError(opened.error.c_str());
        store = std::move(opened.store);
    }
};

void BM_StoreWrite(benchmark::State& state) {
    FreshStore opened(state);
    if (!opened.store) return;
    int money = 0;
    for (auto _ : state) opened.store->setString("CurrentMoney", std::to_string(money += 5));
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

// Writes as the game makes them: one now and then, the store's own thread idle in between.
void BM_StoreWriteSpaced(benchmark::State& state) {
    FreshStore opened(state);
    if (!opened.store) return;
    int money = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        opened.store->setString("CurrentMoney", std::to_string(money += 5));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p90_us"] = us[us.size() * 9 / 10];
    state.counters["max_us"] = us.back();
}
BENCHMARK(BM_StoreWriteSpaced)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_StoreRead(benchmark::State& state) {
    FreshStore opened(state);
    if (!opened.store) return;
    opened.store->setInt("Vibration", 1);
    for (auto _ : state) benchmark::DoNotOptimize(opened.store->getInt("Vibration", 0));
}
BENCHMARK(BM_StoreRead);

}  // namespace

BENCHMARK_MAIN();
