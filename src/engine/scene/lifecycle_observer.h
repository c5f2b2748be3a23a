// What the scene tells an observer about objects coming, going and being switched on or off (the
// state dump's lifecycle events). One observer per run; none is installed unless the run asks for it.
#pragma once

#include "platform/scene.h"

namespace engine {

/// Hears of objects as the scene makes, destroys and (de)activates them.
class LifecycleObserver {
  public:
    virtual ~LifecycleObserver() = default;
    /// `root` was just made: a copy of `original` (a template or a live object), or a new empty object
    /// when `original` is null. Objects inside a copied tree come with their root.
    virtual void created(const platform::SceneObject& root, const platform::SceneObject* original) = 0;
    /// The destruction of `object` (and of everything under it) takes effect now.
    virtual void destroying(const platform::SceneObject& object) = 0;
    /// `object`'s own active flag changed.
    virtual void activeChanged(const platform::SceneObject& object, bool active) = 0;
};

/// Installs the observer of the running runtime (null removes it); the caller keeps ownership.
void setLifecycleObserver(LifecycleObserver* observer);
/// The installed observer, or null.
LifecycleObserver* lifecycleObserver();

}  // namespace engine
