// The engine's side of a scene: storage, lifecycle queues, routines and the per-scene systems.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/frame_systems.h"
#include "engine/scene/routine_scheduler.h"
#include "engine/scene/update_list.h"
#include "platform/scene.h"

namespace platform {

struct Scene::Impl {
    explicit Impl(Scene& s) : self(s) {}

    Scene& self;
    std::vector<std::shared_ptr<SceneObject>> objects;   // owns every object and template object, unordered
    std::vector<SceneObject*> destroyedObjects;          // destroyed, still in `objects` until frame end
    ObjectList roots;                                    // live roots in creation order
    ObjectList templateRoots;                            // template roots in creation order
    std::vector<std::shared_ptr<Component>> components;  // live components in creation order
    // The components that may still have an update (late update) hook, in creation order: one whose
    // hook is the empty default leaves the list after its first call, one without work for its update
    // leaves the update list until it has some again.
    engine::UpdateList updaters{false};
    engine::UpdateList lateUpdaters{true};
    // Destroy requests made since the last destruction step (none: nothing can be doomed).
    std::size_t destroyRequests = 0;
    std::vector<Ref<Component>> pendingStart;  // created, first-frame hook not yet run
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double dueTime = 0;
    };
    std::vector<DelayedDestroy> delayedDestroys;
    std::vector<Ref<SceneObject>> destroyQueue;
    std::vector<Ref<Component>> componentDestroyQueue;
    bool componentsDirty = false;  // some entries of `components` were destroyed
    // Lowest place in the update order of a component destroyed since the lists were last cleaned:
    // `components` and the update lists are in that order, so cleaning starts there.
    std::uint64_t firstDestroyedPlace = UINT64_MAX;
    // Destroyed copies of small templates, kept for the next copy of the same template (a template
    // copied and destroyed every frame then costs no allocation), at most RecycledPerTemplate each.
    static constexpr std::size_t RecycledPerTemplate = 64;
    std::unordered_map<const SceneObject*, std::vector<std::shared_ptr<SceneObject>>> recycledCopies;
    // Buffers kept from one use to the next, so instantiating and destroying allocate nothing for
    // their bookkeeping. The snapshot stacks hold what a pass walks while hooks may change the
    // lists: each pass pushes its snapshot on top and pops it when done, so passes can nest.
    struct CopyBookkeeping {
        std::vector<std::pair<void*, void (*)(void*, detail::RefRemapper&)>> refs;  // copied references
        std::vector<std::pair<const Tracked*, Tracked*>> copies;                    // original, copy
        bool inUse = false;
    };
    CopyBookkeeping copyBookkeeping;
    std::vector<SceneObject*> objectSnapshots;
    std::vector<Component*> componentSnapshots;
    std::vector<Ref<SceneObject>> destroyingObjects;   // the destroy queue being carried out
    std::vector<Ref<Component>> destroyingComponents;  // the component queue being carried out
    // Bumped whenever an object changes parent (the UI lays out again when it moved).
    std::uint64_t hierarchyVersion = 0;
    // Creation counters of colliders and bodies: queries and contacts report in this order.
    std::uint64_t colliderOrder = 0;
    std::uint64_t bodyOrder = 0;

    engine::RoutineScheduler routines;
    // Engine systems, made by their own concern when first used (each `of(scene)` knows its type).
    std::unique_ptr<engine::FixedStepSystem> physics;
    std::unique_ptr<engine::FrameAdvanceSystem> tweens;
    std::unique_ptr<engine::FrameAdvanceSystem> animation;
    std::unique_ptr<engine::PointerDispatchSystem> ui;
};

}  // namespace platform

namespace engine {

/// Engine-only operations on scene objects and components.
class SceneAccess {
  public:
    /// Runs the first-frame hooks due this frame.
    static void runStarts(platform::Scene& scene);
    /// Runs update (late = false) or late update over a snapshot of the live components.
    static void runUpdates(platform::Scene& scene, bool late);
    /// Carries out the destroy requests that are due.
    static void processDestroys(platform::Scene& scene, double gameTime);
    /// Destroys everything (scene teardown), running disable and destroy hooks.
    static void teardown(platform::Scene& scene);
    /// Sends a hook to every active, enabled component.
    static void broadcastPause(platform::Scene& scene, bool paused);
    /// Sends the quit hook to every active, enabled component.
    static void broadcastQuit(platform::Scene& scene);
    /// Runs the created hook (once) and the enable hook of a component whose object is active.
    static void awaken(platform::Component& c);
    /// Runs created and enable hooks down a tree that just became active.
    static void activateTree(platform::SceneObject& root);
    /// Runs disable hooks and stops routines down a tree that just became inactive.
    static void deactivateTree(platform::SceneObject& root);
    /// A new object in a block of the object pool (not yet kept by the scene).
    static std::shared_ptr<platform::SceneObject> newObject(platform::Scene& scene, std::string name,
                                                            bool isTemplate) {
        return std::allocate_shared<platform::SceneObject>(
            platform::detail::PoolAllocator<platform::SceneObject>{},
            platform::SceneObject::ConstructionKey{}, scene, std::move(name), isTemplate);
    }
    /// Takes ownership of a new object.
    static void keep(platform::Scene& scene, std::shared_ptr<platform::SceneObject> object);
    /// Frees the objects destroyed since the last call (or keeps them for reuse).
    static void releaseDestroyedObjects(platform::Scene& scene);
    /// A destroyed copy of `original` made ready to be its copy again, or null when none is kept.
    static platform::SceneObject* reuseCopy(platform::Scene& scene, const platform::SceneObject& original);
    /// True when destroyed copies of `original` can be reused: a template root without children whose
    /// components are all of recyclable classes.
    static bool recyclableTemplate(const platform::SceneObject& original);
    /// Deep copy of an object or template (design data templates use the same path).
    static platform::SceneObject* instantiate(platform::Scene& scene, const platform::SceneObject& original,
                                              platform::SceneObject* parent,
                                              const platform::Vector3* position,
                                              const platform::Quaternion* rotation);
    /// True once the created hook ran.
    static bool awoken(const platform::Component& c) { return c.m_awoken; }
    /// True once the component is destroyed.
    static bool destroyed(const platform::Component& c) { return c.m_destroyed; }
    /// True once the object is destroyed.
    static bool destroyed(const platform::SceneObject& o) { return o.m_destroyed; }
    /// True while the component, its object or one of that object's ancestors waits to be destroyed at the
    /// end of the frame: such a component gets no more first-frame hook, updates, routine steps, physics
    /// contacts or application hooks (its disable and destroy hooks still run when the destruction happens).
    static bool destructionPending(const platform::Component& c);

  private:
    static void destroyComponentNow(platform::Scene& scene, platform::Component& c);
    static void destroyObjectNow(platform::Scene& scene, platform::SceneObject& o);
    static platform::SceneObject* cloneTree(platform::Scene& scene, const platform::SceneObject& original,
                                            platform::SceneObject* parent,
                                            platform::detail::RefRemapper& remapper,
                                            std::vector<platform::SceneObject*>& made);
};

}  // namespace engine
