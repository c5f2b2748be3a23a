/*
 * Hands out single parts of Scene::Impl by free functions, so the code built on a scene can use
 * them without seeing the struct. Const is cast away only to reach impl(); those calls read and
 * change nothing. The slot functions return the owning pointer by reference, so a caller both
 * tests it and fills it in place.
 */
#include "engine/scene/scene_internal.h"

#include "engine/scene/scene_impl.h"

namespace engine {

using platform::Scene;

const std::vector<std::shared_ptr<platform::Component>>& liveComponents(const Scene& scene) {
    // The scene's own list, not a copy: attaching a component during a walk may reallocate it and
    // invalidate iterators.
    return const_cast<Scene&>(scene).impl().components;
}

bool componentsDestroyedSinceClean(const Scene& scene) {
    return const_cast<Scene&>(scene).impl().componentsDirty;
}

std::uint64_t hierarchyVersion(const Scene& scene) {
    return const_cast<Scene&>(scene).impl().hierarchyVersion;
}

std::uint64_t nextColliderOrder(Scene& scene) {
    return ++scene.impl().colliderOrder;
}

std::uint64_t nextBodyOrder(Scene& scene) {
    return ++scene.impl().bodyOrder;
}

std::unique_ptr<FixedStepSystem>& physicsSlot(Scene& scene) {
    return scene.impl().physics;
}

std::unique_ptr<FrameAdvanceSystem>& tweensSlot(Scene& scene) {
    return scene.impl().tweens;
}

std::unique_ptr<FrameAdvanceSystem>& animationSlot(Scene& scene) {
    return scene.impl().animation;
}

std::unique_ptr<PointerDispatchSystem>& uiSlot(Scene& scene) {
    return scene.impl().ui;
}

std::size_t listedUpdaters(const Scene& scene, bool late) {
    const Scene::Impl& impl = const_cast<Scene&>(scene).impl();
    return late ? impl.lateUpdaters.size() : impl.updaters.size();
}

std::size_t recycledCopies(const Scene& scene, const platform::SceneObject& original) {
    // Looked up with find, so asking about a template without a pool does not add an empty one.
    const auto& pools = const_cast<Scene&>(scene).impl().recycledCopies;
    const auto pool = pools.find(&original);
    return pool == pools.end() ? 0 : pool->second.size();
}

}  // namespace engine
