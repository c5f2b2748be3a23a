// What the concerns built on the scene (motion, physics, ui, render) and the scene's tests may use of
// its engine side. The storage, queues and passes behind it stay in scene_impl.h, private to scene/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/frame_systems.h"
#include "platform/scene.h"

namespace engine {

/// The live components of a scene, in creation order.
const std::vector<std::shared_ptr<platform::Component>>& liveComponents(const platform::Scene& scene);
/// True while some entries of liveComponents() are destroyed and the lists are not cleaned yet.
bool componentsDestroyedSinceClean(const platform::Scene& scene);
/// Bumped whenever an object changes parent.
std::uint64_t hierarchyVersion(const platform::Scene& scene);
/// The next number of the scene's creation counter of colliders (of bodies): queries and contacts
/// report in this order.
std::uint64_t nextColliderOrder(platform::Scene& scene);
std::uint64_t nextBodyOrder(platform::Scene& scene);

/// The slots of the per-scene systems, each filled by its own concern when first used.
std::unique_ptr<FixedStepSystem>& physicsSlot(platform::Scene& scene);
std::unique_ptr<FrameAdvanceSystem>& tweensSlot(platform::Scene& scene);
std::unique_ptr<FrameAdvanceSystem>& animationSlot(platform::Scene& scene);
std::unique_ptr<PointerDispatchSystem>& uiSlot(platform::Scene& scene);

/// How many components are on the update list (late: the late-update list).
std::size_t listedUpdaters(const platform::Scene& scene, bool late);
/// Destroyed copies of a small template kept for its next copies: at most RecycledPerTemplate.
std::size_t recycledCopies(const platform::Scene& scene, const platform::SceneObject& original);
inline constexpr std::size_t RecycledPerTemplate = 64;

/// A template laid out once for copying: its live objects in tree order (each object, then its
/// children's trees, as a copy makes them), its live components object by object, and every original by
/// address, so a copied reference finds the copy of its target without a walk through the copies.
struct PreparedTemplate {
    struct Node {
        const platform::SceneObject* original = nullptr;
        std::uint32_t parent = 0;      // index of the parent's node (unused for the root)
        std::uint32_t components = 0;  // live components
        std::uint32_t children = 0;    // live children
    };
    std::vector<Node> nodes;
    std::vector<const platform::Component*> components;
    // (original, place in the copy's list of copies: each object, then its components), by address.
    std::vector<std::pair<const platform::Tracked*, std::uint32_t>> byAddress;
};

/// Engine-only operations on scene objects and components.
class SceneAccess {
  public:
    /// Writes a local position and/or rotation (either may be null) without marking the world pose
    /// changed: the animation step writes every channel first, then marks each object once.
    static void setLocalPoseUnmarked(platform::Transform& t, const platform::Vector3* position,
                                     const platform::Quaternion* rotation) {
        if (position) t.m_localPosition = *position;
        if (rotation) t.m_localRotation = rotation->normalized();
    }
    /// Marks an object's world pose changed, with its descendants' (as every pose setter does).
    static void markPoseChanged(platform::Transform& t) { t.markWorldDirty(); }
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
    /// A new live copy of `original` (its name and tag) in a block of the object pool.
    static std::shared_ptr<platform::SceneObject> newCopy(platform::Scene& scene,
                                                          const platform::SceneObject& original) {
        return std::allocate_shared<platform::SceneObject>(
            platform::detail::PoolAllocator<platform::SceneObject>{},
            platform::SceneObject::ConstructionKey{}, scene, original);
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
    /// Lays out every template of the scene for copying (the loader calls it once the data is built, so
    /// the first copies of a play find their templates ready).
    static void prepareTemplates(platform::Scene& scene);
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
    /// False for a component that never started a routine (most of them): it has none to stop.
    static bool hasOwnedRoutines(const platform::Component& c) { return c.m_hasOwnedRoutines; }

  private:
    static void destroyComponentNow(platform::Scene& scene, platform::Component& c);
    static void destroyObjectNow(platform::Scene& scene, platform::SceneObject& o);
    /// The layout of a template for copying, made now when the template changed since (or was never
    /// laid out).
    static std::shared_ptr<const PreparedTemplate> prepared(platform::Scene& scene,
                                                            const platform::SceneObject& original);
    /// Copies a laid-out template: the same objects and components, made in the same order, as
    /// cloneTree would make them.
    static platform::SceneObject* cloneTemplate(platform::Scene& scene, const PreparedTemplate& layout,
                                                platform::detail::RefRemapper& remapper,
                                                std::vector<platform::SceneObject*>& made);
    static platform::SceneObject* cloneTree(platform::Scene& scene, const platform::SceneObject& original,
                                            platform::SceneObject* parent,
                                            platform::detail::RefRemapper& remapper,
                                            std::vector<platform::SceneObject*>& made);
};

}  // namespace engine
