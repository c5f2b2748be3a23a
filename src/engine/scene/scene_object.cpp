// Components, scene objects and their activation.
#include <algorithm>

#include "engine/scene/lifecycle_observer.h"
#include "engine/scene/routine_scheduler.h"
#include "engine/scene/scene_impl.h"
#include "platform/log.h"

namespace platform {

// ---- Component ----

Component::Component(const Component& other)
    : Tracked(other), std::enable_shared_from_this<Component>(), m_enabled(other.m_enabled) {}

Transform* Component::transform() const {
    SceneObject* o = m_object.get();
    return o ? &o->transform() : nullptr;
}

Scene* Component::scene() const {
    SceneObject* o = m_object.get();
    return o ? &o->scene() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    const SceneObject* o = m_object.get();
    return m_enabled && !m_destroyed && o && o->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    SceneObject* o = m_object.get();
    // Counted before the early return below, so a change made under an inactive object also makes
    // the next pass look at the waiting components again.
    if (o && !o->m_isTemplate && !m_started) ++o->m_scene->impl().activity;  // it may be waiting
    if (!o || m_destroyed || !m_awoken || !o->activeInHierarchy()) return;
    // The flag keeps the two hooks in pairs. It is set before the hook runs, so an onEnable that
    // calls setEnabled(false) gets its onDisable at once, nested inside.
    if (enabled && !m_enabledHookRan) {
        m_enabledHookRan = true;
        onEnable();
    } else if (!enabled && m_enabledHookRan) {
        m_enabledHookRan = false;
        onDisable();
    }
}

// Affects the update list alone; the place on the late-update list stays as it is.
void Component::setNeedsUpdate(bool needed) {
    SceneObject* o = m_object.get();
    if (!o || o->m_isTemplate || m_destroyed || m_noUpdate) return;
    auto& updaters = o->m_scene->impl().updaters;
    if (needed)
        updaters.rejoin(*this);
    else
        updaters.leave(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    SceneObject* o = m_object.get();
    if (!o || m_destroyed) {
        Log::warning("[routine] a routine was started on a destroyed component; it does not run");
        return {};
    }
    // Doomed this frame: the routine would never be resumed, so none of its body runs.
    if (engine::SceneAccess::destructionPending(*this)) return {};
    // Stopping routines does not clear this here: it tells that a routine was once started, not
    // that one is running.
    m_hasOwnedRoutines = true;
    return o->scene().impl().routines.start(*this, std::move(routine));
}

void Component::stopRoutine(const RoutineHandle& handle) {
    if (SceneObject* o = m_object.get()) o->scene().impl().routines.stop(handle);
}

void Component::stopAllRoutines() {
    if (SceneObject* o = m_object.get()) o->scene().impl().routines.stopAllOf(this);
}

namespace detail {
std::shared_ptr<void> keepAliveOf(Component& component) {
    // Null when no shared_ptr owns the component, where shared_from_this would throw.
    return component.weak_from_this().lock();
}
}  // namespace detail

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name, bool isTemplate)
    : m_scene(&scene), m_name(std::move(name)), m_isTemplate(isTemplate) {
    m_transform.m_owner = this;
}

SceneObject::SceneObject(ConstructionKey, Scene& scene, const SceneObject& original)
    : m_scene(&scene), m_name(original.m_name), m_tag(original.m_tag) {
    // Only the name and tag come from the original here; the layer, active flag and components are
    // not taken over by this constructor.
    m_transform.m_owner = this;
}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    // Out-of-range layers go to the nearest end: 40 becomes 31, -3 becomes 0.
    m_layer = std::clamp(layer, 0, 31);
    if (m_transform.m_watchers) ++Transform::s_watchedChanges;
}

bool SceneObject::activeInHierarchy() const {
    if (m_isTemplate || m_destroyed) return false;
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (!o->m_activeSelf) return false;
    return true;
}

// Walks one name per step: "a/b" looks for "a" among the children, then "b" below it. The first
// living match is final, so with two children "a" of which only the second has a "b", the result
// is null. An empty path also gives null, inactive children are found, and "a/" gives the same as
// "a".
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const SceneObject* c : node->m_children)
            if (c->m_name == part && !c->m_destroyed) {
                next = c;
                break;
            }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(node == this ? nullptr : node);
}

void SceneObject::attachComponent(std::shared_ptr<Component> component) {
    // The owner is set first, since the hooks run by awaken may ask for the object, its transform
    // or the scene.
    component->m_object = Ref<SceneObject>(this);
    m_components.push_back(component);
    if (m_isTemplate) {
        ++m_scene->impl().templateEdits;  // copies lay the template out again
        return;
    }
    auto& impl = m_scene->impl();
    impl.components.push_back(component);
    impl.updaters.push_back(component.get());
    impl.lateUpdaters.push_back(component.get());
    impl.pendingStart.emplace_back(component.get());
    // Last, so the hooks find the component already on every list. Under an inactive object no
    // hook runs now; activateTree is the path for that later.
    if (activeInHierarchy()) engine::SceneAccess::awaken(*component);
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active || m_destroyed) return;
    // Taken before the flag changes and compared with the state after it. Under an inactive parent
    // both are false, so only the flag is stored and no hooks run.
    const bool was = activeInHierarchy();
    m_activeSelf = active;
    if (active && !m_isTemplate) ++m_scene->impl().activity;  // what waits below may be ready now
    if (auto* observer = engine::lifecycleObserver(); observer && !m_isTemplate)
        observer->activeChanged(*this, active);
    const bool now = activeInHierarchy();
    if (was == now) return;
    if (now)
        engine::SceneAccess::activateTree(*this);
    else
        engine::SceneAccess::deactivateTree(*this);
}

}  // namespace platform
