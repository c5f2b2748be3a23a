// The scene: creation, instantiation of templates, parenting, lifecycle passes and destruction.
#include <algorithm>
#include <cstdint>

#include "engine/scene/lifecycle_observer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_impl.h"
#include "engine/scene/scene_lists.h"
#include "platform/log.h"
#include "platform/time.h"

namespace platform {

namespace {

// Points references copied during one instantiation at the copies of their targets. Most copies are
// a handful of objects (a preview dot, a pick-up), so flat lists searched in order beat hash maps that
// allocate a node per entry; the lists are the scene's, kept from one instantiation to the next.
class InstantiationRemapper final : public detail::RefRemapper {
  public:
    using Remap = void (*)(void*, detail::RefRemapper&);
    explicit InstantiationRemapper(Scene::Impl::CopyBookkeeping& books)
        : m_refs(books.refs), m_copies(books.copies) {
        m_refs.clear();
        m_copies.clear();
    }
    // A reference is recorded once, as it is copied; one destroyed meanwhile is forgotten first.
    void record(void* ref, Remap remap) override {
        m_refs.emplace_back(ref, remap);
        const auto at = reinterpret_cast<std::uintptr_t>(ref);
        m_lowest = std::min(m_lowest, at);
        m_highest = std::max(m_highest, at);
    }
    void forget(void* ref) override {
        // Most references that go away meanwhile are temporaries that were never recorded.
        const auto at = reinterpret_cast<std::uintptr_t>(ref);
        if (at < m_lowest || at > m_highest) return;
        std::erase_if(m_refs, [ref](const auto& entry) { return entry.first == ref; });
    }
    Tracked* copyOf(const Tracked* original) const override {
        if (m_byAddress) {
            // A laid-out template: its originals by address, each with its place among the copies.
            const auto& index = *m_byAddress;
            const auto at =
                std::lower_bound(index.begin(), index.end(), original,
                                 [](const auto& entry, const Tracked* t) { return entry.first < t; });
            return at != index.end() && at->first == original ? m_copies[at->second].second : nullptr;
        }
        for (const auto& [from, to] : m_copies)
            if (from == original) return to;
        return nullptr;
    }
    void addCopy(const Tracked* original, Tracked* copy) { m_copies.emplace_back(original, copy); }
    // The copies will be of this laid-out template, in its order.
    void copyingTemplate(const engine::PreparedTemplate& layout) {
        m_byAddress = &layout.byAddress;
        m_copies.reserve(layout.byAddress.size());
    }
    void apply() {
        for (auto& [ref, remap] : m_refs) remap(ref, *this);
    }

  private:
    std::vector<std::pair<void*, Remap>>& m_refs;
    std::vector<std::pair<const Tracked*, Tracked*>>& m_copies;
    const std::vector<std::pair<const Tracked*, std::uint32_t>>* m_byAddress = nullptr;
    std::uintptr_t m_lowest = ~std::uintptr_t{0};  // bounds of the recorded addresses
    std::uintptr_t m_highest = 0;
};

}  // namespace

Scene::Scene() : m_impl(std::make_unique<Impl>(*this)) {}

Scene::~Scene() {
    engine::SceneAccess::teardown(*this);
}

Scene* Scene::current() {
    engine::Runtime* runtime = engine::Runtime::current();
    return runtime ? runtime->liveScene() : nullptr;
}

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    auto object = engine::SceneAccess::newObject(*this, std::move(name), false);
    SceneObject* raw = object.get();
    engine::SceneAccess::keep(*this, std::move(object));
    if (parent && !parent->m_isTemplate) {
        raw->m_parent = parent;
        parent->m_children.push_back(raw);
    } else {
        m_impl->roots.push_back(raw);
    }
    if (auto* observer = engine::lifecycleObserver()) observer->created(*raw, nullptr);
    return raw;
}

SceneObject* Scene::createTemplate(std::string name) {
    auto object = engine::SceneAccess::newObject(*this, std::move(name), true);
    SceneObject* raw = object.get();
    engine::SceneAccess::keep(*this, std::move(object));
    m_impl->templateRoots.push_back(raw);
    return raw;
}

SceneObject* Scene::createTemplateChild(std::string name, SceneObject& templateParent) {
    HF_ASSERT(templateParent.m_isTemplate);
    auto object = engine::SceneAccess::newObject(*this, std::move(name), true);
    SceneObject* raw = object.get();
    engine::SceneAccess::keep(*this, std::move(object));
    raw->m_parent = &templateParent;
    templateParent.m_children.push_back(raw);
    ++m_impl->templateEdits;  // copies lay the template out again
    return raw;
}

SceneObject* Scene::instantiate(const SceneObject& original, SceneObject* parent) {
    return engine::SceneAccess::instantiate(*this, original, parent, nullptr, nullptr);
}

SceneObject* Scene::instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                SceneObject* parent) {
    return engine::SceneAccess::instantiate(*this, original, parent, &position, &rotation);
}

void Scene::destroy(SceneObject* object, float delaySeconds) {
    if (!object || !object->isAlive() || object->m_destroyed) return;
    if (delaySeconds > 0.0f) {
        m_impl->delayedDestroys.push_back({Ref<SceneObject>(object), Time::time() + double(delaySeconds)});
        return;
    }
    object->m_destroyRequested = true;
    ++m_impl->destroyRequests;
    m_impl->destroyQueue.emplace_back(object);
}

void Scene::destroy(Component* component) {
    if (!component || !component->isAlive() || component->m_destroyed) return;
    component->m_destroyRequested = true;
    ++m_impl->destroyRequests;
    m_impl->componentDestroyQueue.emplace_back(component);
}

const ObjectList& Scene::rootObjects() const {
    return m_impl->roots;
}
const ObjectList& Scene::templates() const {
    return m_impl->templateRoots;
}

SceneObject* Scene::findTemplate(std::string_view name) const {
    for (SceneObject* t : m_impl->templateRoots)
        if (t->name() == name) return t;
    return nullptr;
}

SceneObject* Scene::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (SceneObject* r : m_impl->roots) {
        if (r->name() != rootName || r->m_destroyed) continue;
        if (slash == std::string_view::npos) return r;
        if (SceneObject* found = r->findChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// ---- Transform parenting (needs the scene's root list) ----

void Transform::setParent(SceneObject* newParent, bool worldPositionStays) {
    SceneObject& self = *m_owner;
    if (newParent == self.m_parent) return;
    if (self.m_isTemplate || (newParent && newParent->m_isTemplate)) return;
    for (SceneObject* p = newParent; p; p = p->m_parent)
        if (p == &self) return;  // would make a cycle
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = self.activeInHierarchy();
    auto& impl = self.m_scene->impl();
    ++impl.hierarchyVersion;
    ++impl.activity;
    if (self.m_parent)
        engine::eraseValue(self.m_parent->m_children, &self);
    else
        engine::eraseValue(impl.roots, &self);
    self.m_parent = newParent;
    if (newParent)
        newParent->m_children.push_back(&self);
    else
        impl.roots.push_back(&self);
    if (worldPositionStays) {
        const Quaternion parentRot = newParent ? newParent->m_transform.rotation() : Quaternion::identity();
        const Vector3 parentScale = newParent ? newParent->m_transform.lossyScale() : Vector3::one();
        m_localPosition = newParent ? newParent->m_transform.inverseTransformPoint(worldPos) : worldPos;
        m_localRotation = (Quaternion::Inverse(parentRot) * worldRot).normalized();
        auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : v; };
        m_localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                        safeDiv(worldScale.z, parentScale.z)};
    }
    if (m_watchedBelow)  // the new ancestors must not skip it when they move
        for (SceneObject* p = newParent; p; p = p->m_parent) p->m_transform.m_watchedBelow = true;
    markWorldDirty();
    const bool nowActive = self.activeInHierarchy();
    if (wasActive != nowActive) {
        if (nowActive)
            engine::SceneAccess::activateTree(self);
        else
            engine::SceneAccess::deactivateTree(self);
    }
}

std::size_t Transform::siblingIndex() const {
    const SceneObject& self = *m_owner;
    const auto& list = self.m_parent ? self.m_parent->m_children : self.m_scene->impl().roots;
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), &self) - list.begin());
}

}  // namespace platform

namespace engine {

using platform::Component;
using platform::Ref;
using platform::SceneObject;

void SceneAccess::awaken(Component& c) {
    if (c.m_destroyed) return;
    if (!c.m_awoken) {
        c.m_awoken = true;
        c.onAwake();
    }
    const SceneObject* o = c.m_object.get();
    if (c.m_enabled && !c.m_enabledHookRan && !c.m_destroyed && o && o->activeInHierarchy()) {
        c.m_enabledHookRan = true;
        c.onEnable();
    }
}

bool SceneAccess::destructionPending(const Component& c) {
    if (c.m_destroyRequested) return true;
    // Most frames destroy nothing: then no ancestor can be doomed either.
    if (platform::Scene* scene = platform::Scene::current(); scene && scene->impl().destroyRequests == 0)
        return false;
    for (const SceneObject* o = c.m_object.get(); o; o = o->m_parent)
        if (o->m_destroyRequested) return true;
    return false;
}

void SceneAccess::activateTree(SceneObject& root) {
    if (!root.activeInHierarchy()) return;
    // Hooks may add or remove components and children: the pass walks the lists as they were.
    auto& impl = root.m_scene->impl();
    const Snapshot<Component> components(impl.componentSnapshots, root.m_components);
    for (std::size_t i = components.first; i < components.last; ++i) awaken(*impl.componentSnapshots[i]);
    const Snapshot<SceneObject> children(impl.objectSnapshots, root.m_children);
    for (std::size_t i = children.first; i < children.last; ++i)
        if (SceneObject* child = impl.objectSnapshots[i]; child->isAlive() && child->m_activeSelf)
            activateTree(*child);
}

void SceneAccess::deactivateTree(SceneObject& root) {
    auto& impl = root.m_scene->impl();
    const Snapshot<Component> components(impl.componentSnapshots, root.m_components);
    for (std::size_t i = components.first; i < components.last; ++i) {
        Component* c = impl.componentSnapshots[i];
        if (c->m_hasOwnedRoutines) impl.routines.stopAllOf(c);
        if (c->m_enabledHookRan) {
            c->m_enabledHookRan = false;
            c->onDisable();
        }
    }
    const Snapshot<SceneObject> children(impl.objectSnapshots, root.m_children);
    for (std::size_t i = children.first; i < children.last; ++i)
        if (SceneObject* child = impl.objectSnapshots[i]; child->isAlive() && child->m_activeSelf)
            deactivateTree(*child);
}

SceneObject* SceneAccess::cloneTree(platform::Scene& scene, const SceneObject& original, SceneObject* parent,
                                    platform::detail::RefRemapper& baseRemapper,
                                    std::vector<SceneObject*>& made) {
    auto& remapper = static_cast<platform::InstantiationRemapper&>(baseRemapper);
    // Templates are read once per copy and are cold by then: ask for every component and child at
    // once instead of waiting for each in turn.
    for (const auto& c : original.m_components) __builtin_prefetch(c.get());
    for (const SceneObject* child : original.m_children) __builtin_prefetch(child);
    auto object = newObject(scene, original.m_name, false);
    SceneObject* copy = object.get();
    copy->m_components.reserve(original.m_components.size());
    copy->m_children.reserve(original.m_children.size());
    keep(scene, std::move(object));
    made.push_back(copy);
    remapper.addCopy(&original, copy);
    copy->m_tag = original.m_tag;
    copy->m_layer = original.m_layer;
    copy->m_activeSelf = original.m_activeSelf;
    copy->m_transform.m_localPosition = original.m_transform.m_localPosition;
    copy->m_transform.m_localRotation = original.m_transform.m_localRotation;
    copy->m_transform.m_localScale = original.m_transform.m_localScale;
    copy->m_parent = parent;
    if (parent) parent->m_children.push_back(copy);
    for (const auto& c : original.m_components) {
        if (c->m_destroyed) continue;
        auto cloned = c->cloneComponent();
        cloned->m_object.assign(copy);
        remapper.addCopy(c.get(), cloned.get());
        copy->m_components.push_back(std::move(cloned));
    }
    for (const SceneObject* child : original.m_children)
        if (!child->m_destroyed) cloneTree(scene, *child, copy, remapper, made);
    return copy;
}

namespace {

// Lays out `o` and its live descendants in the order a copy makes them.
void layOut(PreparedTemplate& layout, const SceneObject& o, std::uint32_t parent, std::uint32_t& place) {
    const auto self = static_cast<std::uint32_t>(layout.nodes.size());
    layout.nodes.push_back({&o, parent, 0, 0});
    layout.byAddress.emplace_back(&o, place++);
    std::uint32_t components = 0;
    for (const auto& c : o.components())
        if (!SceneAccess::destroyed(*c)) {
            layout.components.push_back(c.get());
            layout.byAddress.emplace_back(c.get(), place++);
            ++components;
        }
    std::uint32_t children = 0;
    for (const SceneObject* child : o.children())
        if (!SceneAccess::destroyed(*child)) {
            ++children;
            layOut(layout, *child, self, place);
        }
    layout.nodes[self].components = components;
    layout.nodes[self].children = children;
}

// Room for `more` entries behind the ones there, growing as push_back would (a copy made every frame
// must not reallocate every time).
template <class Vector>
void makeRoom(Vector& v, std::size_t more) {
    if (v.capacity() - v.size() < more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
}

}  // namespace

std::shared_ptr<const PreparedTemplate> SceneAccess::prepared(platform::Scene& scene,
                                                              const SceneObject& original) {
    auto& impl = scene.impl();
    if (impl.preparedAtEdits != impl.templateEdits) {
        impl.preparedTemplates.clear();
        impl.preparedAtEdits = impl.templateEdits;
    }
    auto& slot = impl.preparedTemplates[&original];
    if (!slot) {
        auto layout = std::make_shared<PreparedTemplate>();
        std::uint32_t place = 0;
        layOut(*layout, original, 0, place);
        std::sort(layout->byAddress.begin(), layout->byAddress.end());
        slot = std::move(layout);
    }
    return slot;
}

void SceneAccess::prepareTemplates(platform::Scene& scene) {
    for (const SceneObject* t : scene.impl().templateRoots) prepared(scene, *t);
}

SceneObject* SceneAccess::cloneTemplate(platform::Scene& scene, const PreparedTemplate& layout,
                                        platform::detail::RefRemapper& baseRemapper,
                                        std::vector<SceneObject*>& made) {
    auto& remapper = static_cast<platform::InstantiationRemapper&>(baseRemapper);
    remapper.copyingTemplate(layout);
    makeRoom(scene.impl().objects, layout.nodes.size());
    makeRoom(made, layout.nodes.size());
    // The copies of the layout's objects sit at made[first + node].
    const std::size_t first = made.size();
    const platform::Component* const* component = layout.components.data();
    for (std::uint32_t k = 0; k < layout.nodes.front().components; ++k) __builtin_prefetch(component[k]);
    for (std::size_t n = 0; n < layout.nodes.size(); ++n) {
        const PreparedTemplate::Node& node = layout.nodes[n];
        const SceneObject& original = *node.original;
        // Templates are cold by the time they are copied: the next object and its components are on
        // their way while this one is copied (the layout names them without reading them).
        if (n + 1 < layout.nodes.size()) {
            const PreparedTemplate::Node& next = layout.nodes[n + 1];
            __builtin_prefetch(next.original);
            for (std::uint32_t k = 0; k < next.components; ++k)
                __builtin_prefetch(component[node.components + k]);
        }
        auto object = newCopy(scene, original);
        SceneObject* copy = object.get();
        copy->m_components.reserve(node.components);
        copy->m_children.reserve(node.children);
        keep(scene, std::move(object));
        // A copy constructor may instantiate too: its copies come and go above this one's.
        SceneObject* parent = n == 0 ? nullptr : made[first + node.parent];
        made.push_back(copy);
        remapper.addCopy(&original, copy);
        copy->m_layer = original.m_layer;
        copy->m_activeSelf = original.m_activeSelf;
        copy->m_transform.m_localPosition = original.m_transform.m_localPosition;
        copy->m_transform.m_localRotation = original.m_transform.m_localRotation;
        copy->m_transform.m_localScale = original.m_transform.m_localScale;
        copy->m_parent = parent;
        if (parent) parent->m_children.push_back(copy);
        for (std::uint32_t k = 0; k < node.components; ++k) {
            const platform::Component& c = **component++;
            auto cloned = c.cloneComponent();
            cloned->m_object.assign(copy);
            remapper.addCopy(&c, cloned.get());
            copy->m_components.push_back(std::move(cloned));
        }
    }
    return made[first];
}

SceneObject* SceneAccess::instantiate(platform::Scene& scene, const SceneObject& original,
                                      SceneObject* parent, const platform::Vector3* position,
                                      const platform::Quaternion* rotation) {
    auto& impl = scene.impl();
    if (parent && parent->m_isTemplate) parent = nullptr;
    const bool recyclable = recyclableTemplate(original);
    SceneObject* root = recyclable ? reuseCopy(scene, original) : nullptr;
    // The copies, in tree order, on top of the snapshot stack (hooks run below may instantiate too).
    auto& copies = impl.objectSnapshots;
    const std::size_t first = copies.size();
    if (root) {
        copies.push_back(root);
    } else {
        // Copying runs no hooks, so the scene's bookkeeping is free unless a copy constructor
        // itself instantiates.
        platform::Scene::Impl::CopyBookkeeping spare;
        auto& books = impl.copyBookkeeping.inUse ? spare : impl.copyBookkeeping;
        books.inUse = true;
        platform::InstantiationRemapper remapper(books);
        auto& active = platform::detail::activeRemapper();
        platform::detail::RefRemapper* previous = active;
        active = &remapper;
        // A template of one object is copied as directly without its layout.
        if (original.m_isTemplate && !original.m_children.empty()) {
            // Held for the copy: a copy constructor that changed templates would lay them out again.
            const std::shared_ptr<const PreparedTemplate> layout = prepared(scene, original);
            root = cloneTemplate(scene, *layout, remapper, copies);
        } else {
            root = cloneTree(scene, original, nullptr, remapper, copies);
        }
        active = previous;
        remapper.apply();
        if (&books != &spare) books.inUse = false;
        if (recyclable) root->m_recyclableCopyOf = Ref<SceneObject>(const_cast<SceneObject*>(&original));
    }
    const std::size_t last = copies.size();

    // Attach, pose, then register and wake the copies in tree order.
    root->m_parent = parent;
    if (parent)
        parent->m_children.push_back(root);
    else
        impl.roots.push_back(root);
    // The pose as setPosition and setRotation would set it, with one walk of the copy for its world
    // caches instead of one per setter.
    platform::Transform& pose = root->m_transform;
    if (position)
        pose.m_localPosition = parent ? parent->m_transform.inverseTransformPoint(*position) : *position;
    if (rotation)
        pose.m_localRotation =
            (parent ? platform::Quaternion::Inverse(parent->m_transform.rotation()) * *rotation : *rotation)
                .normalized();
    root->m_transform.markWorldDirty();
    if (auto* observer = lifecycleObserver()) observer->created(*root, &original);
    std::size_t made = 0;
    for (std::size_t i = first; i < last; ++i) made += copies[i]->m_components.size();
    makeRoom(impl.components, made);
    makeRoom(impl.pendingStart, made);
    impl.updaters.makeRoom(made);
    impl.lateUpdaters.makeRoom(made);
    for (std::size_t i = first; i < last; ++i)
        for (const auto& c : copies[i]->m_components) {
            impl.components.push_back(c);
            impl.updaters.push_back(c.get());
            impl.lateUpdaters.push_back(c.get());
            impl.pendingStart.emplace_back(c.get());
        }
    for (std::size_t i = first; i < last; ++i) {
        SceneObject* o = copies[i];
        if (!o->isAlive() || !o->activeInHierarchy()) continue;
        // By index: a hook may add a component (it wakes itself), which moves the list but not the
        // components in it; the ones there before are woken in order.
        for (std::size_t k = 0, n = o->m_components.size(); k < n; ++k) awaken(*o->m_components[k]);
    }
    copies.resize(first);
    return root;
}

void SceneAccess::runStarts(platform::Scene& scene) {
    auto& impl = scene.impl();
    auto& pending = impl.pendingStart;
    // Compacted in place: what waits (created on an inactive object, or disabled) stays, in order,
    // and components created by the first-frame hooks are appended behind it meanwhile.
    const std::size_t count = pending.size();
    const std::uint64_t activity = impl.activity;
    const std::size_t from = impl.startsSeenActivity == activity ? std::min(impl.startsWaiting, count) : 0;
    std::size_t kept = from;
    for (std::size_t i = from; i < count; ++i) {
        Component* c = pending[i].get();
        if (!c || c->m_destroyed || c->m_started) continue;
        if (!c->m_awoken || !c->isActiveAndEnabled()) {
            if (kept != i) pending[kept] = pending[i];
            ++kept;
            continue;
        }
        // A doomed component is gone at the end of this frame: it never gets its first frame.
        if (destructionPending(*c)) continue;
        c->m_started = true;
        c->onStart();
    }
    pending.erase(pending.begin() + std::ptrdiff_t(kept), pending.begin() + std::ptrdiff_t(count));
    // Hooks that changed anything moved `activity` on, so the next pass looks at everything again.
    impl.startsSeenActivity = activity;
    impl.startsWaiting = kept;
}

void SceneAccess::runUpdates(platform::Scene& scene, bool late) {
    auto& impl = scene.impl();
    auto& list = late ? impl.lateUpdaters : impl.updaters;
    // Components that join during this pass wait for the next frame; nothing leaves before the pass
    // is over.
    bool hookless = false;
    list.beginPass();
    while (Component* c = list.next()) {
        if (late ? c->m_noLateUpdate : c->m_noUpdate) {
            hookless = true;
            continue;
        }
        if (!c->m_started || c->m_destroyed || !c->m_enabled) continue;
        if (impl.destroyRequests != 0 && destructionPending(*c)) continue;
        const SceneObject* o = c->m_object.get();
        if (!o || !o->activeInHierarchy()) continue;
        if (late)
            c->onLateUpdate();
        else
            c->onUpdate();
        hookless |= late ? c->m_noLateUpdate : c->m_noUpdate;
    }
    list.endPass(hookless);
}

void SceneAccess::broadcastPause(platform::Scene& scene, bool paused) {
    const auto components = scene.impl().components;
    for (const auto& c : components)
        if (c->m_awoken && c->isActiveAndEnabled() && !destructionPending(*c)) c->onApplicationPause(paused);
}

void SceneAccess::broadcastQuit(platform::Scene& scene) {
    const auto components = scene.impl().components;
    for (const auto& c : components)
        if (c->m_awoken && c->isActiveAndEnabled() && !destructionPending(*c)) c->onApplicationQuit();
}

}  // namespace engine
