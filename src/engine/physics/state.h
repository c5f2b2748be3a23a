// Inside of the physics world: one proxy per registered collider and body, and what Bullet holds for them.
// Only engine sources include this (it brings Bullet with the engine's precision settings).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/physics/bullet_memory.h"
#include "engine/physics/geometry.h"
#include "engine/physics/parking.h"
#include "engine/physics/world.h"
#include "platform/physics.h"

namespace engine {

struct BodyProxy;
struct PhysicsState;

/// What a Bullet collision object stands for (its user index 2); its user pointer is the proxy.
enum BulletRole : int { RoleCollider = 1, RoleCompound = 2 };

/// Engine access to the private parts of the physics components.
struct PhysicsAccess {
    static std::uint64_t& order(platform::Collider& c) { return c.m_creationOrder; }
    static bool& registered(platform::Collider& c) { return c.m_registered; }
    static bool& registered(platform::Rigidbody& b) { return b.m_registered; }
    static std::uint64_t& order(platform::Rigidbody& b) { return b.m_creationOrder; }
    static std::optional<platform::Vector3>& movePosition(platform::Rigidbody& b) { return b.m_movePosition; }
    static std::optional<platform::Quaternion>& moveRotation(platform::Rigidbody& b) {
        return b.m_moveRotation;
    }
    static platform::Vector3& velocity(platform::Rigidbody& b) { return b.m_velocity; }
    static platform::Vector3& angularVelocity(platform::Rigidbody& b) { return b.m_angularVelocity; }
    static bool& velocityDirty(platform::Rigidbody& b) { return b.m_velocityDirty; }
    static platform::Vector3& pendingAcceleration(platform::Rigidbody& b) { return b.m_pendingAcceleration; }
    static platform::Vector3& lastPosition(platform::Rigidbody& b) { return b.m_lastPosition; }
    static platform::Quaternion& lastRotation(platform::Rigidbody& b) { return b.m_lastRotation; }
    static void watch(platform::Transform& t) { t.addWatcher(); }
    static void unwatch(platform::Transform& t) { t.removeWatcher(); }
};

/// Keeps Bullet's world-space kinematic pose for one collider of a kinematic body.
class KinematicMotion final : public btMotionState {
  public:
    /// Pose handed to Bullet at the next step.
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform&) override {}
};

/// One registered collider.
struct alignas(64) ColliderProxy {
    // What the per-step pass and the queries read for every collider comes first, on one cache line.
    platform::SceneObject* object = nullptr;
    std::uint64_t geomWorldVersion = 0;  // object world version of the placement below
    std::uint64_t bodyWorldVersion = 0;  // object world version when the body was last looked up
    int builtLayer = -1;                 // layer Bullet filters it on
    bool shapeStale = true;              // shape settings changed since the placement was computed
    bool settingsDirty = true;           // the next step must look at this collider
    bool resolveBody = true;             // the body it moves with must be looked up again
    // Placement for queries and for Bullet (its bounds come first).
    WorldShape shape;
    platform::Collider* collider = nullptr;
    std::uint64_t order = 0;          // creation order of the collider
    std::uint32_t slot = 0;           // index in the slot table, part of pair keys
    std::uint64_t bodyHierarchy = 0;  // the scene's count of parent changes when the body was looked up

    bool geomChanged = true;  // placement changed since Bullet last saw it
    bool queued = false;      // on the step's work list
    bool fresh = true;        // no step has seen it yet
    bool parkAtOnce = false;  // new and out of reach: built straight into the park, never into Bullet

    // The body it moves with, as resolved at the last step.
    BodyProxy* body = nullptr;

    // What Bullet holds for it.
    bool rebuild = true;  // Bullet objects must be made anew (new, reshaped, refiltered, re-bodied)
    bool resize = false;  // only its size changed: its object takes a new shape in place
    bool builtTrigger = false;
    int group = 0, mask = 0;        // broadphase filter as built
    std::uint32_t dynamicOnly = 0;  // layers it meets only on a dynamic body, as built
    WorldShape builtShape;          // placement Bullet knows (static and kinematic colliders)
    btTransform relative = btTransform::getIdentity();  // pose in its dynamic body's frame
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> btObject;  // none for a solid part of a dynamic body (in the compound)
    std::unique_ptr<KinematicMotion> motion;
    int awakeSteps = 0;   // steps to keep the object active in Bullet
    bool awake = false;   // active in the step being run
    bool parked = false;  // out of Bullet's world, in the parked index
    int farSteps = 0;     // steps asleep and out of every reach
    int treeSlot = -1;    // item in the parked index's tree, if it has one
    int recentSlot = -1;  // item in the parked index's recent list, if it is there

    std::vector<ColliderProxy*> partners;  // colliders it counts as touching
};

/// One registered rigid body.
struct BodyProxy {
    platform::Rigidbody* body = nullptr;
    platform::SceneObject* object = nullptr;
    std::uint64_t order = 0;
    std::vector<ColliderProxy*> members;  // attached colliders, in creation order

    bool rebuild = true;
    bool rebuildQueued = false;  // on the rebuild list
    bool queued = false;         // on the list of bodies asked to move or changed
    bool builtKinematic = false;
    std::uint64_t builtSettings = 0;
    std::unique_ptr<btCompoundShape> compound;      // dynamic: the solid members
    std::unique_ptr<btCollisionShape> placeholder;  // dynamic without solid members
    std::unique_ptr<btRigidBody> rigid;             // dynamic only
    std::uint64_t poseVersion = 0;                  // object world version after the last write-back

    bool dynamic() const { return !builtKinematic; }
};

/// One side of a broadphase pair as the pair filter sees it.
struct PairSide {
    const BodyProxy* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    std::uint32_t group = 0, mask = 0;  // broadphase filter
    std::uint32_t dynamicOnly = 0;      // layers it meets only where the other side is dynamic
};

/// Whether Bullet keeps a broadphase pair of these two: layers, same body, and whether a trigger or a moving
/// body is involved.
inline bool sidesMeet(const PairSide& a, const PairSide& b) {
    if (!(a.group & b.mask) || !(b.group & a.mask)) return false;
    if (a.body && a.body == b.body) return false;  // parts of one body never meet
    // Some layer pairs matter only while something falls or is pushed (the lava and the landed arrows).
    if (!a.dynamic && !b.dynamic && ((a.group & b.dynamicOnly) || (b.group & a.dynamicOnly))) return false;
    if (a.trigger || b.trigger) return a.body || b.body;  // a trigger needs a body on either side
    return a.dynamic || b.dynamic;                        // solids only matter when something is simulated
}

/// Where an awake collider may meet something in the coming step, and what it can meet there.
struct Reach {
    platform::Vector3 lo, hi;
    PairSide side;       // the Bullet object it belongs to
    bool known = false;  // false: it may meet anything
};

/// Key of an unordered collider pair.
inline std::uint64_t pairKey(const ColliderProxy* a, const ColliderProxy* b) {
    const std::uint32_t lo = std::min(a->slot, b->slot), hi = std::max(a->slot, b->slot);
    return (std::uint64_t(lo) << 32) | hi;
}

/// Decides which broadphase pairs can matter: layers, same body, and whether a trigger or a moving body is
/// involved.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// A pair that started touching in the last step, as the contact pass found it.
struct EnteredPair {
    ColliderProxy* a;
    ColliderProxy* b;
    platform::Vector3 point;
};

/// One side's event of a pair that started touching, waiting to be delivered.
struct ContactDelivery {
    platform::Ref<platform::Collider> receiver;
    platform::Ref<platform::Collider> other;
    std::uint64_t receiverOrder;
    std::uint64_t otherOrder;
    bool trigger;
    platform::Vector3 point;
};

/// The physics world's whole state.
struct PhysicsState {
    PhysicsState();
    ~PhysicsState();

    /// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, and its collision
    /// configuration threads a free list through all of them as it is made: several megabytes written,
    /// about 2 ms of every start-up. A level keeps far fewer pairs in contact; past the pools, Bullet
    /// takes blocks from the general allocator (the engine's block lists) instead.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    /// Comes first, so that every Bullet member below allocates through the engine's block lists.
    struct MemoryHook {
        MemoryHook() { installBulletMemory(); }
    } memoryHook;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderProxy>> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<ColliderProxy*> ordered;  // registered colliders in creation order
    std::vector<ColliderProxy*> live;     // of those, the ones not parked, in creation order
    ParkedIndex parked;
    std::uint64_t seenWatchedChanges = 0;  // parked objects cannot have changed while this holds
    std::vector<Reach> reaches;            // scratch of the parking pass
    std::vector<ColliderProxy*> scratch;
    std::unordered_map<const platform::Collider*, ColliderProxy*> byCollider;
    std::vector<std::unique_ptr<BodyProxy>> bodies;  // in creation order
    std::unordered_map<const platform::Rigidbody*, BodyProxy*> byBody;

    std::unordered_set<std::uint64_t> touching;  // collider pairs counted as touching
    std::vector<std::uint64_t> confirmed;        // scratch of the contact pass
    std::vector<EnteredPair> enteredScratch;     // room kept for the contact pass
    std::vector<EnteredPair> judgedEntered;      // pairs of new parked colliders that start touching
    std::vector<ColliderProxy*> freshScratch, othersScratch;
    std::vector<ContactDelivery> deliveryScratch;
    std::uint32_t layerMasks[32];
    std::uint32_t dynamicOnlyMasks[32] = {};  // per layer: layers it meets only on a dynamic body
    std::uint64_t matrixVersion = 1, builtMatrixVersion = 1;
    platform::Vector3 gravity{0.0f, -9.81f, 0.0f};
    std::vector<ColliderProxy*> awakeList;  // colliders whose pairs Bullet updated in the last step
    std::vector<ColliderProxy*> work;       // colliders the step being prepared looks at
    std::vector<BodyProxy*> dirtyBodies;    // bodies asked to move or whose settings changed
    std::vector<BodyProxy*> rebuildBodies;  // bodies whose Bullet side is made anew at the next step
    std::vector<BodyProxy*> dynamicBodies;  // bodies built dynamic, in creation order
    bool dynamicListDirty = false;
    bool stepping = false;
    PhysicsWorld::Stats stats;
};

// physics_sync.cpp
/// Recomputes a proxy's placement from its transform and shape settings.
void recomputeGeometry(ColliderProxy& p);
/// Brings a proxy's placement up to date with its transform and shape settings.
inline void refreshGeometry(ColliderProxy& p) {
    if (p.object->transform().worldVersion() != p.geomWorldVersion || p.shapeStale) recomputeGeometry(p);
}
/// Carries out pending moves and brings Bullet in line with the scene before a step.
void syncBeforeStep(PhysicsState& st, float dt);
/// Writes dynamic bodies back to their objects after a step.
void writeBackAfterStep(PhysicsState& st);
/// (Re)makes the Bullet side of one collider for its current body mode; it enters Bullet's world awake.
void buildCollider(PhysicsState& st, ColliderProxy& p);
/// Removes and frees every Bullet object of a collider.
void dropBulletObjects(PhysicsState& st, ColliderProxy& p);
/// Removes and frees the Bullet body of a dynamic body (its members must be rebuilt).
void dropBodyObjects(PhysicsState& st, BodyProxy& b);
/// Asks for a body's Bullet side to be made anew at the next step.
void markRebuild(PhysicsState& st, BodyProxy& b);

// fresh.cpp
/// Marks the new colliders on the work list that can start parked (`parkAtOnce`): nothing awake near, and
/// every pair they would have judged for sure; those pairs are entered in the touching set and
/// `judgedEntered`.
void chooseFreshToPark(PhysicsState& st);

// parking.cpp
/// Parks a new collider that has no Bullet objects yet (they are made when it comes back); it leaves `live`
/// at the end of the step's preparation.
void parkUnbuilt(PhysicsState& st, ColliderProxy& p);
/// Brings a parked collider back (into Bullet, asleep, unless it is about to be dropped).
void unpark(PhysicsState& st, ColliderProxy& p, bool backIntoBullet = true);
/// Brings every parked collider back.
void unparkAll(PhysicsState& st);
/// Brings back parked colliders whose object moved or changed layer since they were parked.
void wakeChangedParked(PhysicsState& st);
/// Brings back what the awake colliders may reach in the coming step and parks sleepers far from them all.
void parkAndWake(PhysicsState& st, float dt);

// physics_contacts.cpp
/// Finds the pairs that started touching in the last step, updates the touching set and delivers the events.
void processContacts(PhysicsState& st);
/// Forgets every touching pair of a collider that leaves the world.
void forgetPairs(PhysicsState& st, ColliderProxy& p);

/// Asks the memory system early for what the per-collider passes read: the proxy's first line and its
/// object's layer and world version (the field after the tag, the transform's last field). Only a hint.
inline void prefetchCollider(const ColliderProxy* p) {
    __builtin_prefetch(reinterpret_cast<const char*>(&p->object->tag()) + sizeof(std::string));
    __builtin_prefetch(reinterpret_cast<const char*>(&p->object->transform()) + sizeof(platform::Transform) -
                       sizeof(std::uint64_t));
}

/// Bullet and game conversions.
inline btVector3 toBt(platform::Vector3 v) {
    return {btScalar(v.x), btScalar(v.y), btScalar(v.z)};
}
inline btQuaternion toBt(platform::Quaternion q) {
    return {btScalar(q.x), btScalar(q.y), btScalar(q.z), btScalar(q.w)};
}
inline platform::Vector3 fromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline platform::Quaternion fromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

}  // namespace engine
