// Scene objects, their transforms and components, object templates and the lifecycle hooks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/object_pool.h"
#include "platform/routine.h"

namespace engine {
class SceneAccess;
class UpdateList;
struct PhysicsAccess;
}  // namespace engine

namespace platform {

class Collider;
class Scene;
class SceneObject;
class Component;

/// Children of an object, roots of a scene (lists in pooled memory).
using ObjectList = std::vector<SceneObject*, detail::PoolAllocator<SceneObject*>>;
/// Components of an object (a list in pooled memory).
using ComponentList =
    std::vector<std::shared_ptr<Component>, detail::PoolAllocator<std::shared_ptr<Component>>>;

namespace detail {

/// The identity of a component class, and a cache of which other classes a component of it was
/// found to be: looking a component up by its exact class compares one pointer, and a look-up by a
/// base class costs one cast per pair of classes, ever.
class ComponentType {
  public:
    /// The identity of class T (one per class in the program).
    template <class T>
    static const ComponentType* of() {
        static const ComponentType type(hasOwnUpdate<T>(), hasOwnLateUpdate<T>());
        return &type;
    }
    /// Whether the class has an update or late-update hook of its own (or of a base between it and
    /// Component). A class without one never joins that update list.
    bool hasUpdate() const { return m_hasUpdate; }
    bool hasLateUpdate() const { return m_hasLateUpdate; }
    /// Cached answer to "is a component of this class also a `other`?", or null when not asked yet.
    const bool* cachedIsA(const ComponentType* other) const {
        for (const auto& [type, answer] : m_isA)
            if (type == other) return &answer;
        return nullptr;
    }
    /// Keeps an answer found by a cast.
    void rememberIsA(const ComponentType* other, bool answer) const { m_isA.emplace_back(other, answer); }

  private:
    ComponentType(bool hasUpdate, bool hasLateUpdate)
        : m_hasUpdate(hasUpdate), m_hasLateUpdate(hasLateUpdate) {}
    // The hook's member pointer names the class that declared it last: Component's own empty default
    // means the class has none. A hook declared out of reach (private) counts as present.
    template <class T>
    static constexpr bool hasOwnUpdate() {
        if constexpr (requires { &T::onUpdate; })
            return !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
        else
            return true;
    }
    template <class T>
    static constexpr bool hasOwnLateUpdate() {
        if constexpr (requires { &T::onLateUpdate; })
            return !std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>;
        else
            return true;
    }

    // A pure function of the two classes, so the cache is shared by every scene of the process.
    mutable std::vector<std::pair<const ComponentType*, bool>> m_isA;
    bool m_hasUpdate;
    bool m_hasLateUpdate;
};

}  // namespace detail

/// Contact of a collision-enter event.
struct Collision {
    /// The other collider of the pair.
    Collider* collider = nullptr;
    /// A contact point in world space.
    Vector3 point;
};

/// Position, rotation and scale of a scene object relative to its parent.
class Transform {
  public:
    /// Object this transform belongs to.
    SceneObject& gameObject() const { return *m_owner; }

    /// Position relative to the parent.
    Vector3 localPosition() const { return m_localPosition; }
    /// Sets the position relative to the parent.
    void setLocalPosition(Vector3 p);
    /// Rotation relative to the parent.
    Quaternion localRotation() const { return m_localRotation; }
    /// Sets the rotation relative to the parent.
    void setLocalRotation(Quaternion q);
    /// Scale relative to the parent.
    Vector3 localScale() const { return m_localScale; }
    /// Sets the scale relative to the parent.
    void setLocalScale(Vector3 s);
    /// Local Euler angles in degrees, each in [0, 360).
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    /// Sets the local rotation from Euler angles in degrees.
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::Euler(e)); }

    /// World position.
    Vector3 position() const;
    /// Moves the object to a world position.
    void setPosition(Vector3 p);
    /// World rotation.
    Quaternion rotation() const;
    /// Sets the world rotation.
    void setRotation(Quaternion q);
    /// World Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    /// Sets the world rotation from Euler angles in degrees.
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
    /// Sets world position and rotation at once.
    void setPositionAndRotation(Vector3 p, Quaternion q);
    /// Product of the local scales up the hierarchy (exact without rotated non-uniform scales).
    Vector3 lossyScale() const;

    /// World direction of local +z.
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    /// World direction of local +x.
    Vector3 right() const { return rotation() * Vector3::right(); }
    /// World direction of local +y.
    Vector3 up() const { return rotation() * Vector3::up(); }

    /// Rotates by Euler angles in local space (composed after the current rotation).
    void rotate(Vector3 eulerDegrees);
    /// Rotates by Euler angles in world space (composed before the current rotation).
    void rotateWorld(Vector3 eulerDegrees);
    /// Moves by a world offset.
    void translate(Vector3 worldOffset) { setPosition(position() + worldOffset); }
    /// Turns forward towards a world point, up as close to `worldUp` as possible.
    void lookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());

    /// Local point to world space.
    Vector3 transformPoint(Vector3 localPoint) const;
    /// World point to local space.
    Vector3 inverseTransformPoint(Vector3 worldPoint) const;
    /// Local direction to world space (rotation only).
    Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
    /// World direction to local space (rotation only).
    Vector3 inverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

    /// Parent transform, or null for a root.
    Transform* parent() const;
    /// Reparents; with `worldPositionStays` the world pose is kept, otherwise the local one.
    void setParent(SceneObject* newParent, bool worldPositionStays = true);
    /// Number of children.
    std::size_t childCount() const;
    /// Child transform by index in child order.
    Transform& child(std::size_t index) const;
    /// Index among the parent's children (or among the scene roots).
    std::size_t siblingIndex() const;

    /// Changes whenever the world pose may have changed; lets observers skip unchanged objects.
    std::uint64_t worldVersion() const;

    /// Counts pose and layer changes of watched objects, in every scene: an observer that reads the same
    /// count twice knows that none of the objects it watches changed in between.
    static std::uint64_t watchedChanges() { return s_watchedChanges; }

  private:
    friend class SceneObject;
    friend class engine::SceneAccess;
    friend struct engine::PhysicsAccess;
    void markWorldDirty();
    void spreadDirty();
    void refreshWorld() const;
    void addWatcher();
    void removeWatcher();
    void renewVersion() { m_poseStamp = ++s_lastStamp; }

    SceneObject* m_owner = nullptr;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
    mutable Vector3 m_worldPosition;
    mutable Quaternion m_worldRotation;
    mutable Vector3 m_lossyScale = Vector3::one();
    mutable bool m_worldDirty = true;  // when set, set on every descendant too
    // When the local pose or the parent last changed, from one count for all transforms: the world
    // version is the latest stamp up the parent chain, so a move needs no walk to renew descendants'.
    std::uint64_t m_poseStamp = ++s_lastStamp;
    std::uint32_t m_watchers = 0;  // observers that rely on this object staying put
    bool m_watchedBelow = false;   // this object or a descendant has been watched (never cleared)
    inline static std::uint64_t s_lastStamp = 0;
    inline static std::uint64_t s_watchedChanges = 0;
};

/// A behaviour attached to a scene object; the engine calls its hooks at fixed moments of the frame.
class Component : public Tracked, public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    /// Registered type name (used by design data and the state dump).
    virtual std::string_view typeName() const = 0;
    /// Copy of this component with the same field values (for instantiation).
    virtual std::shared_ptr<Component> cloneComponent() const = 0;

    /// Object this component is attached to; null once the component was destroyed.
    SceneObject* gameObject() const { return m_object.get(); }
    /// Transform of the object; null once the component was destroyed.
    Transform* transform() const;
    /// Own enabled flag.
    bool enabled() const { return m_enabled; }
    /// Enables or disables; runs the enable or disable hook when that changes the effective state.
    void setEnabled(bool enabled);
    /// Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// The scene this component lives in.
    Scene* scene() const;

    /// Starts a routine owned by this component; its body runs at once up to its first wait.
    RoutineHandle startRoutine(Routine routine);
    /// Stops one routine; it is never resumed.
    void stopRoutine(const RoutineHandle& handle);
    /// Stops every routine this component owns.
    void stopAllRoutines();

    /// First component of type T on the same object.
    template <class T>
    T* getComponent() const;

    /// Created: runs once, as the component is made on an active object (or when the object first activates).
    virtual void onAwake() {}
    /// Runs whenever the component becomes enabled on an active object.
    virtual void onEnable() {}
    /// First frame: runs before the first update the component receives.
    virtual void onStart() {}
    /// Runs every frame while active and enabled. (The empty default tells the engine to stop calling it.)
    virtual void onUpdate() { m_noUpdate = true; }
    /// Runs every frame after animation, while active and enabled. (The empty default is skipped likewise.)
    virtual void onLateUpdate() { m_noLateUpdate = true; }
    /// A trigger pair involving a collider of this object started touching.
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    /// A solid pair involving a collider of this object started touching.
    virtual void onCollisionEnter(const Collision& collision) { (void)collision; }
    /// Runs when the component stops being active and enabled.
    virtual void onDisable() {}
    /// Runs once when the component is destroyed.
    virtual void onDestroy() {}
    /// The application was paused (true) or resumed (false).
    virtual void onApplicationPause(bool paused) { (void)paused; }
    /// The application is quitting.
    virtual void onApplicationQuit() {}

  protected:
    /// The component's own class (set by ComponentOf).
    const detail::ComponentType* m_type = nullptr;
    /// Sets the class; one without an update or late-update hook never joins that update list.
    void setType(const detail::ComponentType* type) {
        m_type = type;
        m_noUpdate = !type->hasUpdate();
        m_noLateUpdate = !type->hasLateUpdate();
    }

    /// True when the engine may reuse a destroyed copy of this component (see recycleFrom).
    virtual bool recyclable() const { return false; }
    /// Makes this destroyed component of a recyclable class a copy of `original` (of the same class),
    /// field for field as its copy constructor would; the engine resets what the base class holds.
    virtual void recycleFrom(const Component& original) { (void)original; }
    /// Whether `onUpdate` has work to do. Told no, the engine stops visiting the component in the update
    /// step; told yes again, it updates the component in its old place of the update order. Say no only
    /// from the component's own update, and yes wherever its update gets work again.
    void setNeedsUpdate(bool needed);

  private:
    friend class SceneObject;
    friend class Scene;
    friend class engine::SceneAccess;
    friend class engine::UpdateList;
    enum class UpdateListing : std::uint8_t { Listed, Leaving, Out };
    Ref<SceneObject> m_object;
    std::uint64_t m_updateOrder = 0;  // place in the update order, given as the component joins the scene
    UpdateListing m_updateListing = UpdateListing::Listed;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledHookRan = false;
    bool m_destroyRequested = false;
    bool m_destroyed = false;
    bool m_noUpdate = false;
    bool m_noLateUpdate = false;
    bool m_hasOwnedRoutines = false;  // set by its first routine: the others have none to stop
};

/// Base that gives a concrete component its type name and copy operation.
/// Derived components declare `static constexpr std::string_view TypeName = "...";`.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    ComponentOf() { this->setType(detail::ComponentType::of<Derived>()); }
    ComponentOf(const ComponentOf& other) : Base(other) {
        this->setType(detail::ComponentType::of<Derived>());
    }

    /// Registered type name of Derived.
    std::string_view typeName() const override { return Derived::TypeName; }
    /// Copy-constructs Derived (references inside the copied tree are remapped by the engine).
    std::shared_ptr<Component> cloneComponent() const override {
        return std::allocate_shared<Derived>(detail::PoolAllocator<Derived>{},
                                             static_cast<const Derived&>(*this));
    }
};

/// A node of the scene: name, tag, layer, active flag, transform, children and components.
class SceneObject final : public Tracked {
  public:
    /// Only the scene and the engine make objects; the key lets them do it with std::allocate_shared
    /// (the object and its count in one block of the object pool).
    class ConstructionKey {
        ConstructionKey() = default;
        friend class Scene;
        friend class engine::SceneAccess;
    };
    SceneObject(ConstructionKey, Scene& scene, std::string name, bool isTemplate)
        : SceneObject(scene, std::move(name), isTemplate) {}
    /// A live copy's start: the original's name and tag (the engine copies the rest).
    SceneObject(ConstructionKey, Scene& scene, const SceneObject& original);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    /// Object name.
    const std::string& name() const { return m_name; }
    /// Renames the object.
    void setName(std::string name) { m_name = std::move(name); }
    /// Tag ("Untagged" by default).
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    /// True when the tag equals `tag`.
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    /// Physics layer, 0-31.
    int layer() const { return m_layer; }
    /// Sets the physics layer (clamped to 0-31).
    void setLayer(int layer);

    /// Own active flag.
    bool activeSelf() const { return m_activeSelf; }
    /// Active and every ancestor active (templates are never active in the hierarchy).
    bool activeInHierarchy() const;
    /// Sets the own active flag, running enable or disable hooks down the hierarchy.
    void setActive(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    /// Parent object, or null for a root.
    SceneObject* parent() const { return m_parent; }
    /// Children in child order.
    const ObjectList& children() const { return m_children; }
    /// Direct child by name, or a descendant by a "a/b/c" path; null when missing.
    SceneObject* findChild(std::string_view path) const;
    /// Owning scene.
    Scene& scene() const { return *m_scene; }
    /// True for the inert objects of an object template.
    bool isTemplate() const { return m_isTemplate; }
    /// True once destruction was requested (the object still exists until the end of the frame).
    bool isDestroyRequested() const { return m_destroyRequested; }

    /// Components in the order they were added.
    const ComponentList& components() const { return m_components; }
    /// Adds a component; its created and enable hooks run now when the object is active.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::allocate_shared<T>(detail::PoolAllocator<T>{}, std::forward<Args>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    /// First component of type T (or derived from it) on this object.
    template <class T>
    T* getComponent() const {
        for (const auto& c : m_components)
            if (T* t = componentAs<T>(*c); t && !c->m_destroyed) return t;
        return nullptr;
    }
    /// Every component of type T on this object.
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (T* t = componentAs<T>(*c); t && !c->m_destroyed) out.push_back(t);
        return out;
    }
    /// `c` as a T (its class or a base class or interface of it), or null.
    template <class T>
    static T* componentAs(Component& c) {
        if constexpr (std::is_same_v<std::remove_const_t<T>, Component>) {
            return &c;
        } else if constexpr (!std::is_base_of_v<Component, T>) {
            return dynamic_cast<T*>(&c);  // an interface: rare, and across the class tree
        } else {
            const detail::ComponentType* wanted = detail::ComponentType::of<std::remove_const_t<T>>();
            if (c.m_type == wanted) return static_cast<T*>(&c);
            if constexpr (std::is_final_v<T>) {
                if (c.m_type) return nullptr;
            }
            if (!c.m_type) return dynamic_cast<T*>(&c);
            if (const bool* known = c.m_type->cachedIsA(wanted))
                return *known ? static_cast<T*>(&c) : nullptr;
            T* t = dynamic_cast<T*>(&c);
            c.m_type->rememberIsA(wanted, t != nullptr);
            return t;
        }
    }
    /// First T on this object or its descendants, depth first in child order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy() && !m_isTemplate) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (SceneObject* child : m_children)
            if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every T on this object and its descendants, depth first in child order.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// First T on this object or its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }

  private:
    friend class Transform;
    friend class Component;
    friend class Scene;
    friend class engine::SceneAccess;
    SceneObject(Scene& scene, std::string name, bool isTemplate);

    void attachComponent(std::shared_ptr<Component> component);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy() && !m_isTemplate) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (SceneObject* child : m_children) child->collectInChildren<T>(out, includeInactive);
    }

    Scene* m_scene = nullptr;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_isTemplate = false;
    bool m_destroyRequested = false;
    bool m_destroyed = false;
    SceneObject* m_parent = nullptr;
    ObjectList m_children;
    ComponentList m_components;
    // The template this copy was made from, when the copy can be reused once destroyed (see
    // SceneAccess::instantiate).
    Ref<SceneObject> m_recyclableCopyOf;
    std::size_t m_storageIndex = 0;  // place in the scene's storage
    Transform m_transform;
};

inline std::uint64_t Transform::worldVersion() const {
    std::uint64_t version = m_poseStamp;
    for (const SceneObject* p = m_owner->m_parent; p; p = p->m_parent)
        version = std::max(version, p->m_transform.m_poseStamp);
    return version;
}

template <class T>
T* Component::getComponent() const {
    SceneObject* o = gameObject();
    return o ? o->getComponent<T>() : nullptr;
}

/// The live scene: owns every object and template, creates, instantiates and destroys them.
class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene being run (null when none).
    static Scene* current();

    /// Creates an empty active object (under `parent` when given).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// Creates the root of a new object template: inert, never updated, only instantiated.
    SceneObject* createTemplate(std::string name);
    /// Creates an object inside a template tree.
    SceneObject* createTemplateChild(std::string name, SceneObject& templateParent);
    /// Deep copy of an object or template under `parent`, keeping the original's local pose.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    /// Deep copy of an object or template at a world pose under `parent`.
    SceneObject* instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr);
    /// Requests destruction at the end of this frame, or after `delaySeconds` of game time.
    void destroy(SceneObject* object, float delaySeconds = 0.0f);
    /// Requests destruction of one component at the end of this frame.
    void destroy(Component* component);

    /// Root objects in creation order.
    const ObjectList& rootObjects() const;
    /// Template roots by creation order.
    const ObjectList& templates() const;
    /// Template root by name, or null.
    SceneObject* findTemplate(std::string_view name) const;
    /// Object by "root/child/..." path, or null.
    SceneObject* find(std::string_view path) const;

    /// Engine internals.
    struct Impl;
    /// Engine internals.
    Impl& impl() { return *m_impl; }

  private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
