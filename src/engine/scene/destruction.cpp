// Destruction: the hooks of what goes, the destroy queues carried out at the end of the frame, and
// the scene's teardown.
#include <algorithm>
#include <cstdint>

#include "engine/scene/lifecycle_observer.h"
#include "engine/scene/scene_impl.h"
#include "engine/scene/scene_lists.h"

namespace engine {

using platform::Component;
using platform::Ref;
using platform::SceneObject;

void SceneAccess::destroyComponentNow(platform::Scene& scene, Component& c) {
    if (c.m_destroyed) return;
    if (const SceneObject* o = c.m_object.get(); o && o->m_isTemplate) ++scene.impl().templateEdits;
    // Checked here too: most components never start a routine, and this runs for every one destroyed.
    if (c.m_hasOwnedRoutines) scene.impl().routines.stopAllOf(&c);
    if (c.m_enabledHookRan) {
        c.m_enabledHookRan = false;
        c.onDisable();
    }
    if (c.m_awoken) c.onDestroy();
    if (c.m_hasOwnedRoutines) scene.impl().routines.stopAllOf(&c);  // the hooks may have started new ones
    c.m_destroyed = true;
    c.markDestroyed();
    auto& impl = scene.impl();
    impl.componentsDirty = true;
    impl.firstDestroyedPlace = std::min(impl.firstDestroyedPlace, c.m_updateOrder);
}

void SceneAccess::destroyObjectNow(platform::Scene& scene, SceneObject& o) {
    if (o.m_destroyed) return;
    o.m_destroyRequested = true;
    auto& impl = scene.impl();
    if (o.m_isTemplate) ++impl.templateEdits;
    {
        // Each child leaves the list as it goes, and hooks may change the lists: walk them as they were.
        const Snapshot<SceneObject> children(impl.objectSnapshots, o.m_children);
        for (std::size_t i = children.first; i < children.last; ++i)
            destroyObjectNow(scene, *impl.objectSnapshots[i]);
        const Snapshot<Component> components(impl.componentSnapshots, o.m_components);
        for (std::size_t i = components.first; i < components.last; ++i)
            destroyComponentNow(scene, *impl.componentSnapshots[i]);
    }
    if (o.m_parent)
        eraseValue(o.m_parent->m_children, &o);
    else if (o.m_isTemplate)
        eraseValue(impl.templateRoots, &o);
    else
        eraseValue(impl.roots, &o);
    o.m_parent = nullptr;
    o.m_children.clear();
    o.m_destroyed = true;
    o.markDestroyed();
    impl.destroyedObjects.push_back(&o);
    impl.componentsDirty = true;
}

void SceneAccess::processDestroys(platform::Scene& scene, double gameTime) {
    auto& impl = scene.impl();
    if (!impl.delayedDestroys.empty()) {
        // The ones due join the queue in the order they were asked for; the others keep waiting.
        std::erase_if(impl.delayedDestroys, [&](const platform::Scene::Impl::DelayedDestroy& d) {
            if (!d.object) return true;
            if (d.dueTime > gameTime + 1e-9) return false;
            impl.destroyQueue.push_back(d.object);
            return true;
        });
    }
    // Destroy hooks may ask for more destruction; it all happens in this frame. The queues being
    // carried out swap with the scene's spare lists, which keeps both lists' memory.
    auto& components = impl.destroyingComponents;
    auto& objects = impl.destroyingObjects;
    while (!impl.destroyQueue.empty() || !impl.componentDestroyQueue.empty()) {
        components.swap(impl.componentDestroyQueue);
        for (auto& ref : components)
            if (Component* c = ref.get()) {
                destroyComponentNow(scene, *c);
                if (SceneObject* o = c->m_object.get()) {
                    auto& list = o->m_components;
                    list.erase(
                        std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                        list.end());
                }
            }
        components.clear();
        objects.swap(impl.destroyQueue);
        for (auto& ref : objects)
            if (SceneObject* o = ref.get(); o && !o->m_destroyed) {
                if (auto* observer = lifecycleObserver()) observer->destroying(*o);
                destroyObjectNow(scene, *o);
            }
        objects.clear();
    }
    impl.destroyRequests = 0;
    if (impl.componentsDirty) {
        impl.componentsDirty = false;
        // Every list is in the update order and holds no destroyed component before the first one
        // destroyed since the last cleaning: each is cleaned from there on (copies destroyed soon
        // after they were made, like the aim's preview dots, sit at the end).
        const std::uint64_t from = impl.firstDestroyedPlace;
        impl.firstDestroyedPlace = UINT64_MAX;
        // The raw lists first: erasing from `components` may free what they point at.
        impl.updaters.eraseIf([](const Component* c) { return c->m_destroyed; }, from);
        impl.lateUpdaters.eraseIf([](const Component* c) { return c->m_destroyed; }, from);
        auto& all = impl.components;
        const auto start =
            std::lower_bound(all.begin(), all.end(), from,
                             [](const auto& c, std::uint64_t place) { return c->m_updateOrder < place; });
        all.erase(std::remove_if(start, all.end(), [](const auto& c) { return c->m_destroyed; }), all.end());
        releaseDestroyedObjects(scene);
    }
}

void SceneAccess::teardown(platform::Scene& scene) {
    auto& impl = scene.impl();
    impl.routines.stopAll();
    const auto roots = impl.roots;
    for (SceneObject* r : roots) destroyObjectNow(scene, *r);
    const auto templates = impl.templateRoots;
    for (SceneObject* t : templates) destroyObjectNow(scene, *t);
    impl.routines.stopAll();
    impl.pendingStart.clear();
    impl.startsWaiting = 0;
    impl.delayedDestroys.clear();
    impl.destroyQueue.clear();
    impl.componentDestroyQueue.clear();
    // Free components and objects while the engine systems they may talk to still exist.
    impl.updaters.clear();
    impl.lateUpdaters.clear();
    impl.components.clear();
    impl.recycledCopies.clear();
    impl.destroyedObjects.clear();
    impl.objects.clear();
    impl.roots.clear();
    impl.templateRoots.clear();
}

}  // namespace engine
