#include "engine/scene/lifecycle_observer.h"

#include "engine/scene/runtime.h"

namespace engine {

namespace {
// The observer belongs to the run that installed it.
struct LifecycleState : RunState {
    LifecycleObserver* observer = nullptr;
};
}  // namespace

void setLifecycleObserver(LifecycleObserver* observer) {
    if (Runtime* rt = Runtime::current()) rt->state<LifecycleState>().observer = observer;
}

LifecycleObserver* lifecycleObserver() {
    Runtime* rt = Runtime::current();
    return rt ? rt->state<LifecycleState>().observer : nullptr;
}

}  // namespace engine
