// Keeps Bullet in line with the scene: one collision object per collider (a kinematic Bullet body per
// collider of a kinematic body, a static object per collider without one), a compound Bullet body per dynamic
// body with a following object per trigger on it, and sleep for everything that did not move so that a wall
// full of stuck arrows costs nothing per step.
#include <cmath>

#include "engine/physics/state.h"
#include "engine/scene/scene_internal.h"

namespace engine {

using platform::Quaternion;
using platform::Rigidbody;
using platform::RigidbodyConstraints;
using platform::Transform;
using platform::Vector3;
using PA = PhysicsAccess;

namespace {

constexpr btScalar Friction = 0.6;
constexpr float MinHalfSize = 1e-4f;  // Bullet needs some thickness, even for a flat box

btTransform poseOf(const WorldShape& s) {
    return btTransform(toBt(s.rotation), toBt(s.center));
}

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

bool sameDims(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.halfExtents.x == b.halfExtents.x && a.halfExtents.y == b.halfExtents.y &&
           a.halfExtents.z == b.halfExtents.z && a.radius == b.radius && a.halfSegment == b.halfSegment &&
           a.axis == b.axis;
}

// Placement of a part within its body, compared loosely: the scene's float transforms round a little
// differently from Bullet's pose every step, and that must not rebuild the body.
bool sameRelativePose(const btTransform& a, const btTransform& b) {
    const btScalar d = (a.getOrigin() - b.getOrigin()).length2();
    const btScalar q = std::abs(a.getRotation().dot(b.getRotation()));
    return d < btScalar(1e-6) && q > btScalar(1.0 - 1e-6);
}

// Makes the shape Bullet gets for a placement: anew, or, given `reuse` of the same class, in its place
// (destroyed and made again there, so it holds exactly what a new one would).
template <class T, class... Args>
T* makeIn(btCollisionShape* reuse, Args... args) {
    if (!reuse) return new T(args...);
    reuse->~btCollisionShape();
    return new (reuse) T(args...);
}

btCollisionShape* makeShapeIn(const WorldShape& s, btCollisionShape* reuse) {
    switch (s.kind) {
        case platform::ColliderKind::Box: {
            const btVector3 h(std::max(s.halfExtents.x, MinHalfSize), std::max(s.halfExtents.y, MinHalfSize),
                              std::max(s.halfExtents.z, MinHalfSize));
            btBoxShape* box = makeIn<btBoxShape>(reuse, h);
            // The default margin (0.04) is taken from inside the box; thin boxes need a smaller one.
            box->setMargin(std::min<btScalar>(btScalar(0.04), h[h.minAxis()]));
            return box;
        }
        case platform::ColliderKind::Sphere:
            return makeIn<btSphereShape>(reuse, std::max(s.radius, MinHalfSize));
        case platform::ColliderKind::Capsule: {
            const btScalar r = std::max(s.radius, MinHalfSize);
            if (s.halfSegment <= 1e-6f) return makeIn<btSphereShape>(reuse, r);
            const btScalar len = 2 * s.halfSegment;
            if (s.axis == 0) return makeIn<btCapsuleShapeX>(reuse, r, len);
            if (s.axis == 2) return makeIn<btCapsuleShapeZ>(reuse, r, len);
            return makeIn<btCapsuleShape>(reuse, r, len);
        }
    }
    return makeIn<btSphereShape>(reuse, MinHalfSize);
}

std::unique_ptr<btCollisionShape> makeShape(const WorldShape& s) {
    return std::unique_ptr<btCollisionShape>(makeShapeIn(s, nullptr));
}

// Which of Bullet's shape classes a placement is made as: 0 box, 1 sphere, 2 + axis a capsule.
int shapeClass(const WorldShape& s) {
    if (s.kind == platform::ColliderKind::Box) return 0;
    if (s.kind == platform::ColliderKind::Sphere || s.halfSegment <= 1e-6f) return 1;
    return 2 + s.axis;
}
int shapeClass(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return 0;
        case SPHERE_SHAPE_PROXYTYPE:
            return 1;
        case CAPSULE_SHAPE_PROXYTYPE:
            return 2 + static_cast<const btCapsuleShape&>(shape).getUpAxis();
        default:
            return -1;
    }
}

BodyProxy* findBody(PhysicsState& st, platform::SceneObject* o) {
    for (; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* rb = platform::SceneObject::componentAs<Rigidbody>(*c))
                if (auto it = st.byBody.find(rb); it != st.byBody.end()) return it->second;
    return nullptr;
}

void setMembership(PhysicsState& st, ColliderProxy& p, BodyProxy* body) {
    if (p.body == body) return;
    if (p.body) {
        std::erase(p.body->members, &p);
        markRebuild(st, *p.body);
    }
    p.body = body;
    if (body) {
        auto& m = body->members;
        m.insert(
            std::lower_bound(m.begin(), m.end(), p.order,
                             [](const ColliderProxy* q, std::uint64_t order) { return q->order < order; }),
            &p);
        markRebuild(st, *body);
    }
    p.rebuild = true;
}

// What Bullet will filter a collider on and where it places it, as the collider is now.
void settleBuiltSettings(PhysicsState& st, ColliderProxy& p) {
    p.rebuild = false;
    p.builtLayer = p.object->layer();
    p.builtTrigger = p.collider->isTrigger();
    p.group = int(1u << p.builtLayer);
    p.mask = int(st.layerMasks[p.builtLayer]);
    p.dynamicOnly = st.dynamicOnlyMasks[p.builtLayer];
    p.builtShape = p.shape;
}

}  // namespace

// (Re)makes the Bullet side of one collider for its current body mode.
void buildCollider(PhysicsState& st, ColliderProxy& p) {
    dropBulletObjects(st, p);
    settleBuiltSettings(st, p);
    p.btShape = makeShape(p.shape);
    p.btShape->setUserPointer(&p);
    p.awakeSteps = 1;
    const int noResponse = p.builtTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    const btTransform pose = poseOf(p.shape);
    BodyProxy* b = p.body;
    if (b && b->dynamic()) {
        if (!p.builtTrigger) return;  // solid parts of a dynamic body live in its compound
        // A trigger on a dynamic body follows it as its own object, so it never pushes and keeps its layer.
        auto follower = std::make_unique<btCollisionObject>();
        follower->setCollisionShape(p.btShape.get());
        follower->setWorldTransform(pose);
        follower->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | noResponse);
        follower->setUserPointer(&p);
        follower->setUserIndex2(RoleCollider);
        follower->forceActivationState(DISABLE_DEACTIVATION);
        st.world.addCollisionObject(follower.get(), p.group, p.mask);
        p.btObject = std::move(follower);
    } else if (b && p.builtTrigger) {
        // A kinematic trigger never pushes, so it needs no speed: a plain object placed where its body is.
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(p.btShape.get());
        object->setWorldTransform(pose);
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | noResponse);
        object->setUserPointer(&p);
        object->setUserIndex2(RoleCollider);
        st.world.addCollisionObject(object.get(), p.group, p.mask);
        object->forceActivationState(ACTIVE_TAG);
        p.btObject = std::move(object);
    } else if (b) {
        // Kinematic solid: Bullet reads the pose from the motion state, which also gives it the body's speed.
        p.motion = std::make_unique<KinematicMotion>();
        p.motion->target = pose;
        btRigidBody::btRigidBodyConstructionInfo ci(0, p.motion.get(), p.btShape.get());
        ci.m_friction = Friction;
        auto body = std::make_unique<btRigidBody>(ci);
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT | noResponse);
        body->setSleepingThresholds(0, 0);  // only we put it to sleep, never Bullet
        body->setUserPointer(&p);
        body->setUserIndex2(RoleCollider);
        st.world.addRigidBody(body.get(), p.group, p.mask);
        body->forceActivationState(ACTIVE_TAG);
        p.btObject = std::move(body);
    } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(p.btShape.get());
        object->setWorldTransform(pose);
        object->setFriction(Friction);
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | noResponse);
        object->setUserPointer(&p);
        object->setUserIndex2(RoleCollider);
        st.world.addCollisionObject(object.get(), p.group, p.mask);
        object->forceActivationState(ACTIVE_TAG);
        p.btObject = std::move(object);
    }
}

namespace {

// A collider with an object of its own that only changed size (a pick-up shrinking away): its object
// takes a shape made exactly as a rebuild would make it and keeps its place in Bullet. Its pairs lose
// their contact points, as they would on a rebuild, so touching starts from a fresh look at the shapes.
void resizeCollider(PhysicsState& st, ColliderProxy& p) {
    if (p.btShape && shapeClass(*p.btShape) == shapeClass(p.shape)) {
        makeShapeIn(p.shape, p.btShape.get());  // no allocation for a pick-up that shrinks every step
    } else {
        p.btShape = makeShape(p.shape);
    }
    p.btShape->setUserPointer(&p);
    btCollisionObject& o = *p.btObject;
    o.setCollisionShape(p.btShape.get());
    if (btBroadphaseProxy* handle = o.getBroadphaseHandle())
        st.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(handle, &st.dispatcher);
}

// Whether a size change can keep the collider's Bullet object: one of its own (not a part of a
// dynamic body's compound), of the same kind, and nothing else about it changed.
bool canResize(const ColliderProxy& p) {
    return p.btObject && !p.motion && !(p.body && p.body->dynamic()) && p.shape.kind == p.builtShape.kind &&
           p.builtLayer == p.object->layer() && p.builtTrigger == p.collider->isTrigger();
}

// A static or kinematic collider moved without changing size.
void moveCollider(ColliderProxy& p) {
    const btTransform pose = poseOf(p.shape);
    p.builtShape = p.shape;
    if (p.motion) {
        p.motion->target = pose;
    } else {
        p.btObject->setWorldTransform(pose);
        p.btObject->setInterpolationWorldTransform(pose);
    }
    p.awakeSteps = 1;
}

void applyBodySettings(PhysicsState& st, BodyProxy& b) {
    Rigidbody& rb = *b.body;
    btRigidBody& r = *b.rigid;
    btVector3 inertia(0, 0, 0);
    const btScalar mass = rb.mass();
    r.getCollisionShape()->calculateLocalInertia(mass, inertia);
    r.setMassProps(mass, inertia);
    r.updateInertiaTensor();
    const auto c = rb.constraints();
    auto free = [c](RigidbodyConstraints f) {
        return platform::hasConstraint(c, f) ? btScalar(0) : btScalar(1);
    };
    r.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                free(RigidbodyConstraints::FreezePositionY),
                                free(RigidbodyConstraints::FreezePositionZ)));
    r.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                 free(RigidbodyConstraints::FreezeRotationY),
                                 free(RigidbodyConstraints::FreezeRotationZ)));
    if (rb.useGravity()) {
        r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(toBt(st.gravity));
    } else {
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(btVector3(0, 0, 0));
    }
    b.builtSettings = rb.settingsVersion();
}

void buildDynamicBody(PhysicsState& st, BodyProxy& b) {
    dropBodyObjects(st, b);
    const btTransform bodyPose = poseOf(b.object->transform());
    const btTransform toBody = bodyPose.inverse();
    b.compound = std::make_unique<btCompoundShape>();
    int group = 0, mask = 0;
    for (ColliderProxy* m : b.members) {
        m->relative = toBody * poseOf(m->shape);
        if (m->builtTrigger || !m->btShape) continue;
        b.compound->addChildShape(m->relative, m->btShape.get());
        group |= m->group;
        mask |= m->mask;
    }
    btCollisionShape* shape = b.compound.get();
    if (b.compound->getNumChildShapes() == 0) {
        // A body with only triggers still falls and moves; its stand-in shape meets nothing.
        b.placeholder = std::make_unique<btSphereShape>(btScalar(0.01));
        shape = b.placeholder.get();
        group = mask = 0;
    }
    btRigidBody::btRigidBodyConstructionInfo ci(b.body->mass(), nullptr, shape);
    ci.m_startWorldTransform = bodyPose;
    ci.m_friction = Friction;
    b.rigid = std::make_unique<btRigidBody>(ci);
    b.rigid->setUserPointer(&b);
    b.rigid->setUserIndex2(RoleCompound);
    b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    st.world.addRigidBody(b.rigid.get(), group, mask);
    applyBodySettings(st, b);
    PA::velocityDirty(*b.body) = true;  // the mirror holds the body's velocity across rebuilds
    b.poseVersion = b.object->transform().worldVersion();
    b.rebuild = false;
}

// Per-step inputs of a dynamic body: outside moves, settings, member placement, velocity, drag and forces.
// `rebuilt`: the compound was just made from the members' poses, so they are taken as they are (a NaN
// pose never compares equal, and asking again would rebuild without end).
void updateDynamicBody(PhysicsState& st, BodyProxy& b, float dt, bool rebuilt = false) {
    Rigidbody& rb = *b.body;
    const Transform& t = b.object->transform();
    if (t.worldVersion() != b.poseVersion) {
        // Someone moved the object (or a pending move was carried out): the body jumps there.
        const btTransform pose = poseOf(t);
        b.rigid->setWorldTransform(pose);
        b.rigid->setInterpolationWorldTransform(pose);
        b.poseVersion = t.worldVersion();
    }
    const btTransform bodyPose = b.rigid->getWorldTransform();
    const btTransform toBody = bodyPose.inverse();
    for (ColliderProxy* m : b.members) {
        const btTransform rel = toBody * poseOf(m->shape);
        if (sameRelativePose(rel, m->relative)) continue;
        if (!m->builtTrigger && !rebuilt) {
            buildDynamicBody(st, b);  // a solid part moved within the body: rebuild its compound
            updateDynamicBody(st, b, dt, true);
            return;
        }
        m->relative = rel;
    }
    if (rb.settingsVersion() != b.builtSettings) applyBodySettings(st, b);

    Vector3 v = PA::velocity(rb), w = PA::angularVelocity(rb);
    bool dirty = PA::velocityDirty(rb);
    Vector3& accel = PA::pendingAcceleration(rb);
    if (accel.sqrMagnitude() > 0) {
        v += accel * dt;
        accel = Vector3::zero();
        dirty = true;
    }
    if (rb.drag() > 0) {
        v = v / (1.0f + rb.drag() * dt);
        dirty = true;
    }
    if (rb.angularDrag() > 0) {
        w = w / (1.0f + rb.angularDrag() * dt);
        dirty = true;
    }
    if (dirty) {
        b.rigid->setLinearVelocity(toBt(v) * b.rigid->getLinearFactor());
        b.rigid->setAngularVelocity(toBt(w) * b.rigid->getAngularFactor());
        PA::velocityDirty(rb) = false;
    }
    for (ColliderProxy* m : b.members)
        if (m->btObject) m->btObject->setWorldTransform(bodyPose * m->relative);
}

}  // namespace

void recomputeGeometry(ColliderProxy& p) {
    const Transform& t = p.object->transform();
    p.geomWorldVersion = t.worldVersion();
    p.shapeStale = false;
    const WorldShape s = computeWorldShape(*p.collider, t);
    if (!(s == p.shape)) {
        p.shape = s;
        p.geomChanged = true;
    }
}

void dropBulletObjects(PhysicsState& st, ColliderProxy& p) {
    if (p.parked) {
        unpark(st, p, false);  // out of Bullet already
        st.parked.forget(&p);
        p.btObject.reset();
    }
    if (p.btObject) {
        if (auto* r = btRigidBody::upcast(p.btObject.get()))
            st.world.removeRigidBody(r);
        else
            st.world.removeCollisionObject(p.btObject.get());
        p.btObject.reset();
    }
    p.motion.reset();
    p.btShape.reset();
    p.awake = false;
    p.rebuild = true;
}

void dropBodyObjects(PhysicsState& st, BodyProxy& b) {
    if (b.rigid) {
        st.world.removeRigidBody(b.rigid.get());
        b.rigid.reset();
    }
    b.compound.reset();
    b.placeholder.reset();
}

void markRebuild(PhysicsState& st, BodyProxy& b) {
    for (ColliderProxy* m : b.members) unpark(st, *m);
    b.rebuild = true;
    if (b.rebuildQueued) return;
    b.rebuildQueued = true;
    st.rebuildBodies.push_back(&b);
}

namespace {

// Puts a collider on this step's work list once.
void queueCollider(PhysicsState& st, ColliderProxy* p) {
    if (p->queued) return;
    p->queued = true;
    st.work.push_back(p);
}

// Pending moves become the objects' poses first, so every collider below a body follows at once.
void applyPendingMoves(PhysicsState& st) {
    for (BodyProxy* b : st.dirtyBodies) {
        b->queued = false;
        Rigidbody& rb = *b->body;
        if (rb.isKinematic() != b->builtKinematic) markRebuild(st, *b);
        auto& mp = PA::movePosition(rb);
        auto& mr = PA::moveRotation(rb);
        if (!mp && !mr) continue;
        Transform& t = b->object->transform();
        if (mp && mr)
            t.setPositionAndRotation(*mp, *mr);
        else if (mp)
            t.setPosition(*mp);
        else
            t.setRotation(*mr);
        mp.reset();
        mr.reset();
        PA::lastPosition(rb) = t.position();
        PA::lastRotation(rb) = t.rotation();
    }
    st.dirtyBodies.clear();
}

// The one pass over every collider: only a moved object, a new layer or a changed setting needs more.
void queueChangedColliders(PhysicsState& st, bool refilter) {
    const std::size_t count = st.live.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 24 < count) __builtin_prefetch(st.live[i + 24]);
        if (i + 12 < count) prefetchCollider(st.live[i + 12]);
        ColliderProxy* p = st.live[i];
        if (refilter || p->settingsDirty || p->resolveBody ||
            p->object->transform().worldVersion() != p->bodyWorldVersion ||
            p->object->layer() != p->builtLayer)
            queueCollider(st, p);
    }
}

// Which body each queued collider moves with (a moved object may have a new parent: looked up again
// after any object of the scene changed parent), filter and size changes.
void resolveMembership(PhysicsState& st, bool refilter) {
    for (ColliderProxy* p : st.work) {
        p->settingsDirty = false;
        const std::uint64_t version = p->object->transform().worldVersion();
        if (p->resolveBody || version != p->bodyWorldVersion) {
            const std::uint64_t hierarchy = hierarchyVersion(p->object->scene());
            if (p->resolveBody || hierarchy != p->bodyHierarchy)
                setMembership(st, *p, findBody(st, p->object));
            p->resolveBody = false;
            p->bodyWorldVersion = version;
            p->bodyHierarchy = hierarchy;
        }
        if (refilter || p->object->layer() != p->builtLayer || p->collider->isTrigger() != p->builtTrigger)
            p->rebuild = true;
        refreshGeometry(*p);
        if (p->geomChanged && !sameDims(p->shape, p->builtShape) && !p->rebuild) {
            if (canResize(*p))
                p->resize = true;
            else
                p->rebuild = true;
        }
        if (p->rebuild && p->body && p->body->dynamic()) markRebuild(st, *p->body);
    }
}

// Bodies whose make-up changed drop their Bullet body, then every queued collider is built anew or moved.
void rebuildColliders(PhysicsState& st) {
    for (BodyProxy* b : st.rebuildBodies) {
        dropBodyObjects(st, *b);
        if (b->builtKinematic != b->body->isKinematic()) st.dynamicListDirty = true;
        b->builtKinematic = b->body->isKinematic();
        for (ColliderProxy* m : b->members) {
            m->rebuild = true;
            queueCollider(st, m);
        }
    }
    chooseFreshToPark(st);
    bool parkedAny = false;
    for (ColliderProxy* p : st.work) {
        refreshGeometry(*p);
        const bool resize = p->resize && !p->rebuild;
        p->resize = false;
        if (p->parkAtOnce) {
            // Its Bullet objects are made when it first comes back from the park.
            p->parkAtOnce = false;
            settleBuiltSettings(st, *p);
            parkUnbuilt(st, *p);
            parkedAny = true;
        } else if (p->rebuild) {
            buildCollider(st, *p);
        } else if (p->geomChanged && p->btObject && !(p->body && p->body->dynamic())) {
            if (resize) resizeCollider(st, *p);  // Bullet takes its new bounds in the step, as it is awake
            moveCollider(*p);
        }
        p->geomChanged = false;
    }
    if (parkedAny) std::erase_if(st.live, [](const ColliderProxy* p) { return p->parked; });
}

// Dynamic bodies are built when needed and handed this step's pose, velocity and settings.
void updateDynamicBodies(PhysicsState& st, float dt) {
    if (st.dynamicListDirty) {
        st.dynamicListDirty = false;
        st.dynamicBodies.clear();
        for (auto& b : st.bodies)
            if (b->dynamic()) st.dynamicBodies.push_back(b.get());
    }
    for (BodyProxy* b : st.dynamicBodies) {
        if (b->rebuild) buildDynamicBody(st, *b);
        updateDynamicBody(st, *b, dt);
    }
    for (BodyProxy* b : st.rebuildBodies) {
        b->rebuild = false;
        b->rebuildQueued = false;
    }
    st.rebuildBodies.clear();
}

// Wake what changed, let the rest sleep: Bullet skips pairs of two sleeping objects entirely.
void settleSleep(PhysicsState& st) {
    for (ColliderProxy* p : st.work) {
        p->queued = false;
        p->fresh = false;
        if (p->parked) continue;  // new and parked at once
        if (p->body && p->body->dynamic()) {
            p->awake = true;
        } else if (p->awakeSteps > 0 && p->btObject) {
            --p->awakeSteps;
            if (!p->awake) p->btObject->forceActivationState(ACTIVE_TAG);
            p->awake = true;
        } else if (p->awake && p->btObject) {
            p->awake = false;
            p->btObject->forceActivationState(ISLAND_SLEEPING);
            if (auto* r = btRigidBody::upcast(p->btObject.get())) {
                r->setLinearVelocity(btVector3(0, 0, 0));
                r->setAngularVelocity(btVector3(0, 0, 0));
                r->setInterpolationLinearVelocity(btVector3(0, 0, 0));
                r->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            }
        }
        if (p->awake) st.awakeList.push_back(p);
    }
}

}  // namespace

void syncBeforeStep(PhysicsState& st, float dt) {
    st.work.clear();
    // What was awake decides again whether it sleeps; parts of dynamic bodies are placed every step.
    for (ColliderProxy* p : st.awakeList) queueCollider(st, p);
    st.awakeList.clear();

    const bool refilter = st.builtMatrixVersion != st.matrixVersion;
    st.builtMatrixVersion = st.matrixVersion;
    if (refilter) {
        unparkAll(st);
        for (auto& b : st.bodies) markRebuild(st, *b);
    }
    applyPendingMoves(st);
    wakeChangedParked(st);  // after the pending moves: a parked body asked to move comes back for this step
    queueChangedColliders(st, refilter);
    resolveMembership(st, refilter);
    rebuildColliders(st);
    updateDynamicBodies(st, dt);
    settleSleep(st);
    parkAndWake(st, dt);
}

void writeBackAfterStep(PhysicsState& st) {
    for (BodyProxy* b : st.dynamicBodies) {
        if (!b->rigid) continue;
        Rigidbody& rb = *b->body;
        const btTransform& w = b->rigid->getWorldTransform();
        const Vector3 pos = fromBt(w.getOrigin());
        const Quaternion rot = fromBt(w.getRotation());
        Transform& t = b->object->transform();
        const Vector3 tp = t.position();
        const Quaternion tr = t.rotation();
        if (pos.x != tp.x || pos.y != tp.y || pos.z != tp.z || rot.x != tr.x || rot.y != tr.y ||
            rot.z != tr.z || rot.w != tr.w)
            t.setPositionAndRotation(pos, rot);
        b->poseVersion = t.worldVersion();
        PA::velocity(rb) = fromBt(b->rigid->getLinearVelocity());
        PA::angularVelocity(rb) = fromBt(b->rigid->getAngularVelocity());
        PA::velocityDirty(rb) = false;
        PA::lastPosition(rb) = pos;
        PA::lastRotation(rb) = rot;
    }
}

}  // namespace engine
