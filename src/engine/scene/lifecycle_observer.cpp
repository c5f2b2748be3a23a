#include "engine/scene/lifecycle_observer.h"

#include "engine/scene/runtime.h"

namespace engine {

// The observer belongs to the run that installed it.
void setLifecycleObserver(LifecycleObserver* observer) {
    if (Runtime* rt = Runtime::current()) rt->setLifecycleObserver(observer);
}

LifecycleObserver* lifecycleObserver() {
    Runtime* rt = Runtime::current();
    return rt ? rt->lifecycleObserver() : nullptr;
}

}  // namespace engine
