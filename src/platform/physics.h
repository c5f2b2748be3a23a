// 3D physics as the game sees it: colliders, rigid bodies, contact events, queries and the layer matrix.
// The engine runs it on Bullet; nothing here names Bullet.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace engine {
struct PhysicsAccess;
}

namespace platform {

class Rigidbody;

/// Axis-aligned box in world space.
struct Bounds {
    /// Centre of the box.
    Vector3 center;
    /// Half the size on each axis.
    Vector3 extents;

    /// Empty box at the origin.
    Bounds() = default;
    /// Box from its centre and full size.
    Bounds(Vector3 centre, Vector3 size) : center(centre), extents(size * 0.5f) {}
    /// Full size on each axis.
    Vector3 size() const { return extents * 2.0f; }
    /// Lowest corner.
    Vector3 min() const { return center - extents; }
    /// Highest corner.
    Vector3 max() const { return center + extents; }
    /// True when the point lies inside or on the box.
    bool contains(Vector3 p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    /// The point of the box closest to `p` (p itself when inside).
    Vector3 closestPoint(Vector3 p) const {
        const Vector3 lo = min(), hi = max();
        return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
    }
    /// True when the two boxes overlap or touch.
    bool intersects(const Bounds& o) const {
        const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
    }
};

/// The exact kind of a collider.
enum class ColliderKind { Box, Sphere, Capsule };

/// Base of the collider components. The component's enabled flag is the collider's: a disabled collider,
/// or one on an inactive object, takes no part in contacts or queries.
class Collider : public Component {
  public:
    /// A collider, numbered in creation order.
    Collider();
    /// Copies the settings; the copy is numbered as a new collider.
    Collider(const Collider& other);

    /// The exact kind of this collider.
    virtual ColliderKind kind() const = 0;
    /// True for a box collider.
    bool isBox() const { return kind() == ColliderKind::Box; }
    /// True for a sphere collider.
    bool isSphere() const { return kind() == ColliderKind::Sphere; }
    /// True for a capsule collider.
    bool isCapsule() const { return kind() == ColliderKind::Capsule; }
    /// This collider as T when it is exactly that kind, else null.
    template <class T>
    T* as() {
        return dynamic_cast<T*>(this);
    }
    /// This collider as T when it is exactly that kind, else null.
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(this);
    }

    /// True for a trigger: it reports contacts but never pushes anything.
    bool isTrigger() const { return m_isTrigger; }
    /// Makes the collider a trigger (true) or solid (false).
    void setIsTrigger(bool trigger);

    /// World-space axis-aligned box around the shape, from the transform (also while disabled).
    Bounds bounds() const;
    /// The point of `bounds()` closest to `point`.
    Vector3 closestPointOnBounds(Vector3 point) const { return bounds().closestPoint(point); }
    /// The body this collider moves with: the nearest enabled one on its object or an ancestor, or null.
    Rigidbody* attachedRigidbody() const;

    /// Order in which colliders were made; queries and contact events follow it.
    std::uint64_t creationOrder() const { return m_creationOrder; }
    /// Moves on whenever a shape setting changes (for the engine).
    std::uint64_t shapeVersion() const { return m_shapeVersion; }

    /// Joins the scene's physics.
    void onEnable() override;
    /// Leaves the scene's physics.
    void onDisable() override;
    /// Leaves the scene's physics.
    void onDestroy() override;

  protected:
    /// Marks the shape changed so the physics rebuilds it.
    void shapeChanged();

  private:
    friend struct engine::PhysicsAccess;
    std::uint64_t m_creationOrder = 0;
    std::uint64_t m_shapeVersion = 1;
    bool m_isTrigger = false;
    bool m_registered = false;
};

/// A box in the object's local space, scaled with the object.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
  public:
    static constexpr std::string_view TypeName = "BoxCollider";
    ColliderKind kind() const override { return ColliderKind::Box; }
    /// Centre in local space.
    Vector3 center() const { return m_center; }
    /// Sets the centre in local space.
    void setCenter(Vector3 c) {
        m_center = c;
        shapeChanged();
    }
    /// Full size in local space.
    Vector3 size() const { return m_size; }
    /// Sets the full size in local space (negative values count as their magnitude).
    void setSize(Vector3 s) {
        m_size = s;
        shapeChanged();
    }

  private:
    Vector3 m_center;
    Vector3 m_size = Vector3::one();
};

/// A sphere in the object's local space; its radius scales with the largest axis of the object's scale.
class SphereCollider : public ComponentOf<SphereCollider, Collider> {
  public:
    static constexpr std::string_view TypeName = "SphereCollider";
    ColliderKind kind() const override { return ColliderKind::Sphere; }
    /// Centre in local space.
    Vector3 center() const { return m_center; }
    /// Sets the centre in local space.
    void setCenter(Vector3 c) {
        m_center = c;
        shapeChanged();
    }
    /// Radius in local units.
    float radius() const { return m_radius; }
    /// Sets the radius in local units.
    void setRadius(float r) {
        m_radius = r;
        shapeChanged();
    }

  private:
    Vector3 m_center;
    float m_radius = 0.5f;
};

/// A capsule (cylinder with round caps) along one local axis; the height includes both caps.
class CapsuleCollider : public ComponentOf<CapsuleCollider, Collider> {
  public:
    static constexpr std::string_view TypeName = "CapsuleCollider";
    /// Axis index along which the capsule lies.
    enum Axis : int { XAxis = 0, YAxis = 1, ZAxis = 2 };
    ColliderKind kind() const override { return ColliderKind::Capsule; }
    /// Centre in local space.
    Vector3 center() const { return m_center; }
    /// Sets the centre in local space.
    void setCenter(Vector3 c) {
        m_center = c;
        shapeChanged();
    }
    /// Radius of the caps in local units.
    float radius() const { return m_radius; }
    /// Sets the radius of the caps.
    void setRadius(float r) {
        m_radius = r;
        shapeChanged();
    }
    /// Full length from cap end to cap end in local units.
    float height() const { return m_height; }
    /// Sets the full length.
    void setHeight(float h) {
        m_height = h;
        shapeChanged();
    }
    /// Local axis of the capsule: 0 = x, 1 = y, 2 = z.
    int direction() const { return m_direction; }
    /// Sets the local axis (clamped to 0-2).
    void setDirection(int axis) {
        m_direction = std::clamp(axis, 0, 2);
        shapeChanged();
    }

  private:
    Vector3 m_center;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = YAxis;
};

/// How `Rigidbody::addForce` applies its vector.
enum class ForceMode {
    Force,           ///< continuous force (mass-dependent), spread over the next step
    Acceleration,    ///< continuous acceleration (mass-independent), spread over the next step
    Impulse,         ///< instant change of momentum (mass-dependent)
    VelocityChange,  ///< instant change of velocity (mass-independent)
};

/// Degrees of freedom a body is kept from using (bit flags; values as the design data writes them).
enum class RigidbodyConstraints : unsigned {
    None = 0,              ///< free
    FreezePositionX = 2,   ///< no movement along world x
    FreezePositionY = 4,   ///< no movement along world y
    FreezePositionZ = 8,   ///< no movement along world z
    FreezeRotationX = 16,  ///< no turning about x
    FreezeRotationY = 32,  ///< no turning about y
    FreezeRotationZ = 64,  ///< no turning about z
    FreezePosition = 14,   ///< no movement at all
    FreezeRotation = 112,  ///< no turning at all
    FreezeAll = 126,       ///< neither
};
/// Union of constraint flags.
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(unsigned(a) | unsigned(b));
}
/// Intersection of constraint flags.
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(unsigned(a) & unsigned(b));
}
/// True when every flag of `flag` is set in `set`.
constexpr bool hasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (unsigned(set) & unsigned(flag)) == unsigned(flag) && unsigned(flag) != 0;
}

/// A physics body. Colliders on its object and on its children move with it as one body. A dynamic body is
/// moved by the simulation and writes its pose to the object after every step; a kinematic one follows its
/// object (or a move requested with movePosition / moveRotation) and pushes dynamic bodies out of the way.
class Rigidbody : public ComponentOf<Rigidbody> {
  public:
    static constexpr std::string_view TypeName = "Rigidbody";
    /// A dynamic body with gravity, mass 1 and no drag.
    Rigidbody();
    /// Copies the settings and the velocity; pending moves and forces are not copied.
    Rigidbody(const Rigidbody& other);

    /// True when the simulation does not move the body (it follows its object instead).
    bool isKinematic() const { return m_kinematic; }
    /// Makes the body kinematic or dynamic; a body made kinematic forgets its velocity.
    void setKinematic(bool kinematic);
    /// True when gravity acts on the body.
    bool useGravity() const { return m_useGravity; }
    /// Turns gravity on or off for this body.
    void setUseGravity(bool use);
    /// Linear drag: the velocity is divided by (1 + drag × step) every step.
    float drag() const { return m_drag; }
    /// Sets the linear drag (negative counts as 0).
    void setDrag(float drag) { m_drag = std::max(0.0f, drag); }
    /// Angular drag, the same rule for the turning speed.
    float angularDrag() const { return m_angularDrag; }
    /// Sets the angular drag (negative counts as 0).
    void setAngularDrag(float drag) { m_angularDrag = std::max(0.0f, drag); }
    /// Mass in kilograms.
    float mass() const { return m_mass; }
    /// Sets the mass (kept above a small minimum).
    void setMass(float mass);
    /// Frozen degrees of freedom.
    RigidbodyConstraints constraints() const { return m_constraints; }
    /// Sets the frozen degrees of freedom.
    void setConstraints(RigidbodyConstraints c);
    /// Freezes (true) or frees the rotation about all three axes, keeping the position flags.
    void setFreezeRotation(bool freeze);

    /// Linear velocity in world units per second.
    Vector3 velocity() const { return m_velocity; }
    /// Sets the linear velocity (takes effect at the next step; ignored while kinematic).
    void setVelocity(Vector3 v);
    /// Angular velocity in radians per second about world axes.
    Vector3 angularVelocity() const { return m_angularVelocity; }
    void setAngularVelocity(Vector3 w);
    /// Applies a force, acceleration, impulse or velocity change (ignored while kinematic).
    void addForce(Vector3 v, ForceMode mode = ForceMode::Force);

    /// Moves the body to a world position at the next physics step.
    void movePosition(Vector3 position);
    /// Turns the body to a world rotation at the next physics step.
    void moveRotation(Quaternion rotation);
    /// The body's world position (its object's, which every step keeps in line with the simulation).
    Vector3 position() const;
    /// The body's world rotation.
    Quaternion rotation() const;

    /// Moves on whenever a setting that changes how the body is built changes (for the engine).
    std::uint64_t settingsVersion() const { return m_settingsVersion; }

    /// Joins the scene's physics.
    void onEnable() override;
    /// Leaves the scene's physics.
    void onDisable() override;
    /// Leaves the scene's physics.
    void onDestroy() override;

  private:
    friend struct engine::PhysicsAccess;
    void settingsChanged();
    std::uint64_t m_creationOrder = 0;
    std::uint64_t m_settingsVersion = 1;
    bool m_kinematic = false;
    bool m_useGravity = true;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    float m_mass = 1.0f;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
    Vector3 m_velocity;
    Vector3 m_angularVelocity;
    bool m_velocityDirty = false;
    Vector3 m_pendingAcceleration;  // force / mass + acceleration, spread over the next step
    std::optional<Vector3> m_movePosition;
    std::optional<Quaternion> m_moveRotation;
    Vector3 m_lastPosition;
    Quaternion m_lastRotation;
    bool m_registered = false;
};

/// What a raycast hit.
struct RaycastHit {
    /// World point where the ray entered the collider.
    Vector3 point;
    /// Surface normal at that point.
    Vector3 normal;
    /// Distance from the ray's origin to the point.
    float distance = 0.0f;
    /// The collider hit (null when nothing was hit).
    Collider* collider = nullptr;
    /// Body the hit collider moves with, or null.
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

/// Scene-wide physics queries and settings, acting on the scene being run.
struct Physics {
    /// Layer mask with every layer.
    static constexpr int AllLayers = -1;
    /// Length of a ray that never ends.
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// Casts a ray from `origin` along `direction`; true when it hits an enabled collider (triggers included)
    /// on a layer of `layerMask` within `maxDistance`; `hit` gets the nearest hit. A ray starting inside a
    /// collider does not hit that collider.
    static bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = AllLayers);
    /// Same without the hit details.
    static bool raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        int layerMask = AllLayers);
    /// Every enabled collider (triggers included) on a layer of `layerMask` whose shape touches or lies in
    /// the sphere, in collider creation order.
    static std::vector<Collider*> overlapSphere(Vector3 center, float radius, int layerMask = AllLayers);

    /// Makes the two layers ignore (true) or meet (false) each other; every pair meets by default.
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    /// True when the two layers ignore each other.
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    /// Bit mask of the layers that `layer` meets.
    static int layerCollisionMask(int layer);
    /// Sets the layers that `layer` meets (the matrix stays symmetric).
    static void setLayerCollisionMask(int layer, int mask);

    /// Gravity acceleration, (0, -9.81, 0) by default.
    static Vector3 gravity();
    /// Sets the gravity acceleration.
    static void setGravity(Vector3 g);
};

}  // namespace platform
