// The one store the running game reads and writes through platform::SettingsStore::current(): the
// store of the runtime being run.
#include "engine/scene/runtime.h"
#include "engine/services/store/memory_settings_store.h"
#include "platform/assert.h"
#include "platform/settings_store.h"

namespace platform {

namespace {
struct StoreInUse final : engine::RunState {
    SettingsStore* store = nullptr;
};

SettingsStore** slot() {
    engine::Runtime* runtime = engine::Runtime::current();
    return runtime ? &runtime->state<StoreInUse>().store : nullptr;
}
}  // namespace

SettingsStore& SettingsStore::current() {
    SettingsStore** s = slot();
    HF_ASSERT(s != nullptr && *s != nullptr);
    if (s && *s) return **s;
    // Only reached when a test has replaced the aborting assert handler: keep going on a scratch
    // store rather than dereference null.
    static engine::MemorySettingsStore scratch;
    return scratch;
}

void SettingsStore::setCurrent(SettingsStore* store) {
    SettingsStore** s = slot();
    HF_ASSERT(s != nullptr || store == nullptr);
    if (s) *s = store;
}

}  // namespace platform
