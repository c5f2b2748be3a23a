// The one store the running game reads and writes through platform::SettingsStore::current().
#include "engine/services/memory_settings_store.h"
#include "platform/assert.h"
#include "platform/settings_store.h"

namespace platform {

namespace {
SettingsStore* g_current = nullptr;
}  // namespace

SettingsStore& SettingsStore::current() {
    HF_ASSERT(g_current != nullptr);
    if (g_current) return *g_current;
    // Only reached when a test has replaced the aborting assert handler: keep going on a scratch
    // store rather than dereference null.
    static engine::MemorySettingsStore scratch;
    return scratch;
}

void SettingsStore::setCurrent(SettingsStore* store) { g_current = store; }

}  // namespace platform
