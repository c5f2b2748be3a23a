/*
 * Holds one shared observer pointer, null until set; setting replaces the previous one without
 * deleting it.
 */
#include "engine/lifecycle_observer.h"

namespace engine {

namespace {
LifecycleObserver* g_observer = nullptr;
}  // namespace

void setLifecycleObserver(LifecycleObserver* observer) {
    g_observer = observer;
}

LifecycleObserver* lifecycleObserver() {
    return g_observer;
}

}  // namespace engine
