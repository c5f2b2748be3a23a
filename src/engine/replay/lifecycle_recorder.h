// Records the scene's lifecycle as "lifecycle" events for the state dump (--dump-lifecycle): objects
// created and destroyed with their path and template, objects switched on and off.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

#include "engine/scene/lifecycle_observer.h"
#include "platform/handle.h"

namespace engine {

/// Installs itself as the running runtime's lifecycle observer for its lifetime.
class LifecycleRecorder final : public LifecycleObserver {
  public:
    LifecycleRecorder();
    ~LifecycleRecorder() override;
    LifecycleRecorder(const LifecycleRecorder&) = delete;
    LifecycleRecorder& operator=(const LifecycleRecorder&) = delete;

    void created(const platform::SceneObject& root, const platform::SceneObject* original) override;
    void destroying(const platform::SceneObject& object) override;
    void activeChanged(const platform::SceneObject& object, bool active) override;

  private:
    // The template each live copy was made from; a handle tells a live entry from a reused address.
    std::string templateOf(const platform::SceneObject& object) const;
    std::unordered_map<const platform::SceneObject*,
                       std::pair<platform::Ref<platform::SceneObject>, std::string>>
        m_templates;
};

}  // namespace engine
