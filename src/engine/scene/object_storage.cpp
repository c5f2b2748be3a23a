// The scene's object storage: it owns every object (unordered, so one leaves at once), frees the
// destroyed ones at the end of the frame, and keeps destroyed copies of small templates for the
// template's next copy, so a template copied and destroyed every frame costs no allocation.
#include "engine/scene/scene_impl.h"

namespace engine {

using platform::Component;
using platform::Ref;
using platform::SceneObject;

void SceneAccess::keep(platform::Scene& scene, std::shared_ptr<SceneObject> object) {
    auto& objects = scene.impl().objects;
    object->m_storageIndex = objects.size();
    objects.push_back(std::move(object));
}

void SceneAccess::releaseDestroyedObjects(platform::Scene& scene) {
    auto& impl = scene.impl();
    auto& objects = impl.objects;
    // The storage has no order, so each leaves it at once (the last one takes its place), and a
    // destroyed copy of a small template waits for the template's next copy.
    for (SceneObject* o : impl.destroyedObjects) {
        const std::size_t at = o->m_storageIndex;
        std::shared_ptr<SceneObject> object = std::move(objects[at]);
        if (at + 1 != objects.size()) {
            objects[at] = std::move(objects.back());
            objects[at]->m_storageIndex = at;
        }
        objects.pop_back();
        if (const SceneObject* from = object->m_recyclableCopyOf.get())
            if (auto& pool = impl.recycledCopies[from]; pool.size() < engine::RecycledPerTemplate)
                pool.push_back(std::move(object));
    }
    impl.destroyedObjects.clear();
}

bool SceneAccess::recyclableTemplate(const SceneObject& original) {
    if (!original.m_isTemplate || original.m_parent) return false;
    for (const SceneObject* child : original.m_children)
        if (!child->m_destroyed) return false;
    for (const auto& c : original.m_components)
        if (!c->m_destroyed && !c->recyclable()) return false;
    return true;
}

SceneObject* SceneAccess::reuseCopy(platform::Scene& scene, const SceneObject& original) {
    auto& pools = scene.impl().recycledCopies;
    const auto pool = pools.find(&original);
    if (pool == pools.end() || pool->second.empty()) return nullptr;
    std::shared_ptr<SceneObject> object = std::move(pool->second.back());
    pool->second.pop_back();
    SceneObject* copy = object.get();
    // Kept for a template that has since gone (another may live at its address now): start over.
    if (copy->m_recyclableCopyOf.get() != &original) {
        pools.erase(pool);
        return nullptr;
    }
    // The template's live components, one for one with the copy's (none can be added to a template
    // after load, but a destroyed one is skipped by a copy).
    std::size_t next = 0;
    for (const auto& c : original.m_components) {
        if (c->m_destroyed) continue;
        if (next >= copy->m_components.size() || copy->m_components[next]->m_type != c->m_type)
            return nullptr;
        ++next;
    }
    if (next != copy->m_components.size()) return nullptr;

    // Everything a fresh copy would hold, under new identities: references to the destroyed copy stay
    // absent.
    copy->renewTracking();
    copy->m_name = original.m_name;
    copy->m_tag = original.m_tag;
    copy->m_layer = original.m_layer;
    copy->m_activeSelf = original.m_activeSelf;
    copy->m_destroyRequested = false;
    copy->m_destroyed = false;
    copy->m_parent = nullptr;
    copy->m_children.clear();
    platform::Transform& t = copy->m_transform;
    t.m_localPosition = original.m_transform.m_localPosition;
    t.m_localRotation = original.m_transform.m_localRotation;
    t.m_localScale = original.m_transform.m_localScale;
    t.m_worldDirty = true;
    t.renewVersion();  // a version the old copy never had, so no cache mistakes it for the old copy
    next = 0;
    for (const auto& from : original.m_components) {
        if (from->m_destroyed) continue;
        Component& c = *copy->m_components[next++];
        c.renewTracking();
        c.m_object.assign(copy);
        c.m_enabled = from->m_enabled;
        c.m_awoken = c.m_started = c.m_enabledHookRan = false;
        c.m_destroyRequested = c.m_destroyed = false;
        c.m_noUpdate = c.m_type && !c.m_type->hasUpdate();
        c.m_noLateUpdate = c.m_type && !c.m_type->hasLateUpdate();
        c.m_updateOrder = 0;  // a new place in the update order, behind everything made before it
        c.m_updateListing = Component::UpdateListing::Listed;
        c.recycleFrom(*from);
    }
    keep(scene, std::move(object));
    return copy;
}

}  // namespace engine
