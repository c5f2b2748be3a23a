// The engine's side of a scene: storage, lifecycle queues, routines and the per-scene systems. Private
// to scene/: the concerns built on the scene use scene_internal.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/frame_systems.h"
#include "engine/scene/routine_scheduler.h"
#include "engine/scene/scene_internal.h"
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
    // Moves on whenever a waiting component may have become ready for its first frame (a component not
    // started yet was enabled or disabled, an object was activated or moved to another parent; waking
    // happens only through those or for new components, which join behind the waiting ones). While it stands
    // still, the components the last pass left waiting at the front of pendingStart still wait, and the pass
    // starts behind them.
    std::uint64_t activity = 0;
    std::uint64_t startsSeenActivity = UINT64_MAX;
    std::size_t startsWaiting = 0;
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
    // copied and destroyed every frame then costs no allocation), at most engine::RecycledPerTemplate each.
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
    // Templates laid out for copying (SceneAccess::prepared), by their root. Valid while
    // `templateEdits` stands where it stood when they were made: any change to which objects and
    // components a template holds moves it on, and the next copy lays the templates out afresh.
    std::unordered_map<const SceneObject*, std::shared_ptr<const engine::PreparedTemplate>> preparedTemplates;
    std::uint64_t templateEdits = 0;
    std::uint64_t preparedAtEdits = 0;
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
