// The physics world: registration of colliders and bodies, the fixed step, the layer matrix and gravity.
#include "engine/physics/world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <fmt/format.h>

#include <cmath>

#include "engine/physics/state.h"
#include "engine/scene/scene_internal.h"
#include "platform/log.h"

namespace engine {

using platform::Collider;
using platform::Rigidbody;
using platform::SceneObject;

namespace {

// Children of one dynamic body may sit on different layers, while Bullet filters the compound as a whole.
bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    // Shapes carry their ColliderProxy as user pointer, set in buildCollider and resizeCollider.
    // The placeholder sphere of a body with only triggers has none, so a null here lets the pair
    // through.
    const auto* pa = static_cast<const ColliderProxy*>(a->getUserPointer());
    const auto* pb = static_cast<const ColliderProxy*>(b->getUserPointer());
    if (!pa || !pb) return true;
    // Both sides must agree, as in needBroadphaseCollision. The compound's own group and mask are
    // the OR of its solid parts, so a pair the broadphase let through can still hold children
    // whose layers must not meet.
    return (pa->group & pb->mask) && (pb->group & pa->mask);
}

// The user index has to be read first: it tells whether the user pointer is a BodyProxy (a
// compound) or a ColliderProxy, and the wrong cast would read unrelated memory.
PairSide describe(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    PairSide s;
    s.group = std::uint32_t(proxy->m_collisionFilterGroup);
    s.mask = std::uint32_t(proxy->m_collisionFilterMask);
    if (o->getUserIndex2() == RoleCompound) {
        s.body = static_cast<const BodyProxy*>(o->getUserPointer());
        s.dynamic = true;
    } else if (o->getUserIndex2() == RoleCollider) {
        const auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
        s.body = p->body;
        s.trigger = p->builtTrigger;
        // A trigger that follows a dynamic body is a kinematic object to Bullet, yet counts as
        // dynamic here because its body is.
        s.dynamic = p->body && p->body->dynamic();
        s.dynamicOnly = p->dynamicOnly;
    }
    return s;
}

// A float Bullet library read through double-precision headers (or the reverse) quietly breaks every contact.
void checkBulletPrecision() {
    static bool checked = false;
    if (checked) return;
    checked = true;
    // Half extents of 1, 2, 3 around the origin must give an upper y bound of 2. With mismatched
    // scalar sizes the library and these headers disagree on where y lies in memory, so the value
    // comes out wrong.
    btBoxShape box(btVector3(1, 2, 3));
    btVector3 lo, hi;
    box.getAabb(btTransform::getIdentity(), lo, hi);
    if (std::abs(double(hi.y()) - 2.0) > 0.1)
        platform::Log::error(
            "[physics] Bullet's headers and library disagree on precision; contacts will be wrong");
}

// Layers are bit positions in 32-bit masks, and shifting by a negative amount or by 32 or more is
// undefined, so the public layer methods check here first.
bool validLayer(int layer) {
    return layer >= 0 && layer < 32;
}

// Makes every registered collider at or below the object look up its body again in the next sync.
// Each is unparked first because queueChangedColliders walks only the live list, which parked
// colliders have left.
void markSubtreeColliders(PhysicsState& st, SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* col = SceneObject::componentAs<Collider>(*c))
            if (auto it = st.byCollider.find(col); it != st.byCollider.end()) {
                unpark(st, *it->second);
                it->second->resolveBody = true;
            }
    for (SceneObject* child : o.children()) markSubtreeColliders(st, *child);
}

// The list must already be sorted by order, and the item's order must be set before the call.
template <class P>
void insertOrdered(std::vector<P*>& list, P* item) {
    const auto at = std::lower_bound(list.begin(), list.end(), item->order,
                                     [](const P* p, std::uint64_t order) { return p->order < order; });
    list.insert(at, item);
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // The cheap mask test comes first and must pass both ways. A body with only triggers is added
    // with group and mask 0, so it always stops here.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    return sidesMeet(describe(p0), describe(p1));
}

PhysicsState::PhysicsState() {
    checkBulletPrecision();
    // All bits set: each layer meets all 32, itself included, until the matrix is changed.
    std::fill(std::begin(layerMasks), std::end(layerMasks), 0xffffffffu);
    world.setGravity(toBt(gravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Sleeping colliders keep their bounds; only moved ones are refreshed.
    world.setForceUpdateAllAabbs(false);
    // These callbacks are Bullet globals shared by every PhysicsState in the process. That works
    // because childPairAllowed keeps no state and reads only the two proxies.
    gCompoundChildShapePairCallback = childPairAllowed;
    gCompoundCompoundChildShapePairCallback = childPairAllowed;
}

PhysicsState::~PhysicsState() {
    // Bullet's world must not outlive its objects' removal; take everything out first.
    for (auto& b : bodies) dropBodyObjects(*this, *b);
    // Bodies went first because their compounds point at child shapes that these proxies own.
    // Removed colliders leave null slots behind.
    for (auto& p : slots) {
        if (!p) continue;
        if (p->parked) {  // out of Bullet already; its object may be gone
            // Clearing the flag makes dropBulletObjects skip its unpark branch, and the reset
            // keeps it from removing an object that Bullet no longer holds.
            p->parked = false;
            p->btObject.reset();
        }
        dropBulletObjects(*this, *p);
    }
}

PhysicsWorld::PhysicsWorld() : m_state(std::make_unique<PhysicsState>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(platform::Scene& scene) {
    auto& slot = physicsSlot(scene);
    if (!slot) slot = std::make_unique<PhysicsWorld>();
    return static_cast<PhysicsWorld&>(*slot);
}

PhysicsWorld* PhysicsWorld::find(platform::Scene& scene) {
    return static_cast<PhysicsWorld*>(physicsSlot(scene).get());
}

void PhysicsWorld::step(float dt) {
    PhysicsState& st = *m_state;
    // Written as a negation so that a NaN dt is refused along with zero and negative ones. The
    // flag turns away a nested call made while a step is running.
    if (st.stepping || !(dt > 0.0f)) return;
    st.stepping = true;
    syncBeforeStep(st, dt);
    st.world.stepSimulation(btScalar(dt),
                            0);  // the runtime owns the fixed step: exactly one Bullet step of dt
    writeBackAfterStep(st);
    st.stepping = false;
    processContacts(st);
}

void PhysicsWorld::addCollider(Collider& collider) {
    PhysicsState& st = *m_state;
    if (st.byCollider.count(&collider) || !collider.gameObject()) return;
    std::uint32_t slot;
    // Freed slots are used again before the table grows: with 5 slots and slot 3 freed, the next
    // collider gets 3 and the one after it 5. Other colliders' indices never shift.
    if (!st.freeSlots.empty()) {
        slot = st.freeSlots.back();
        st.freeSlots.pop_back();
    } else {
        slot = std::uint32_t(st.slots.size());
        st.slots.emplace_back();
    }
    st.slots[slot] = std::make_unique<ColliderProxy>();
    ColliderProxy* p = st.slots[slot].get();
    p->collider = &collider;
    p->object = collider.gameObject();
    p->order = collider.creationOrder();
    p->slot = slot;
    refreshGeometry(*p);
    // Both lists sort by creation order, so p->order is set above. Parked colliders are taken out
    // of live by rebuildColliders but stay in ordered. The Bullet object itself is made in a later
    // sync.
    insertOrdered(st.ordered, p);
    insertOrdered(st.live, p);
    st.byCollider[&collider] = p;
    PhysicsAccess::registered(collider) = true;
}

void PhysicsWorld::removeCollider(Collider& collider) {
    PhysicsState& st = *m_state;
    PhysicsAccess::registered(collider) = false;
    const auto it = st.byCollider.find(&collider);
    if (it == st.byCollider.end()) return;
    ColliderProxy* p = it->second;
    if (BodyProxy* b = p->body) {
        // Leaving the member list before markRebuild keeps the dying collider out of the body's
        // next compound. The old compound must go before dropBulletObjects frees the shape it
        // points at.
        std::erase(b->members, p);
        if (b->dynamic()) dropBodyObjects(st, *b);  // its compound holds this collider's shape
        markRebuild(st, *b);
    }
    dropBulletObjects(st, *p);
    st.parked.forget(p);
    forgetPairs(st, *p);
    std::erase(st.ordered, p);
    std::erase(st.live, p);
    // These lists hold raw pointers, and the next sync reads awakeList before anything else, so
    // the proxy must leave them before its slot is reset.
    std::erase(st.awakeList, p);
    st.byCollider.erase(it);
    const std::uint32_t slot = p->slot;
    st.slots[slot].reset();
    st.freeSlots.push_back(slot);
}

void PhysicsWorld::addBody(Rigidbody& body) {
    PhysicsState& st = *m_state;
    if (st.byBody.count(&body) || !body.gameObject()) return;
    auto proxy = std::make_unique<BodyProxy>();
    BodyProxy* b = proxy.get();
    b->body = &body;
    b->object = body.gameObject();
    b->order = PhysicsAccess::order(body);
    b->builtKinematic = body.isKinematic();
    const auto at = std::lower_bound(st.bodies.begin(), st.bodies.end(), b->order,
                                     [](const auto& q, std::uint64_t order) { return q->order < order; });
    st.bodies.insert(at, std::move(proxy));
    st.byBody[&body] = b;
    PhysicsAccess::registered(body) = true;
    // Members are not attached here: marked colliders find their nearest registered body in
    // resolveMembership during the next sync.
    markSubtreeColliders(st, *b->object);
    markRebuild(st, *b);
    b->queued = true;  // moves asked for before it joined
    st.dirtyBodies.push_back(b);
    st.dynamicListDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& body) {
    PhysicsState& st = *m_state;
    PhysicsAccess::registered(body) = false;
    const auto it = st.byBody.find(&body);
    if (it == st.byBody.end()) return;
    BodyProxy* b = it->second;
    if (const platform::Transform* t = body.transform()) {
        PhysicsAccess::lastPosition(body) = t->position();
        PhysicsAccess::lastRotation(body) = t->rotation();
    }
    dropBodyObjects(st, *b);
    // Like the other work lists, these hold plain pointers that would dangle once the proxy is
    // destroyed at the end.
    std::erase(st.dirtyBodies, b);
    std::erase(st.rebuildBodies, b);
    std::erase(st.dynamicBodies, b);
    for (ColliderProxy* m : b->members) {
        dropBulletObjects(st, *m);
        // Cleared by hand so that setMembership does not later reach into the destroyed body to
        // leave its member list.
        m->body = nullptr;
        m->resolveBody = true;  // it may belong to a body further up now, or stand alone
        m->rebuild = true;
    }
    st.byBody.erase(it);
    std::erase_if(st.bodies, [b](const auto& q) { return q.get() == b; });
}

void PhysicsWorld::colliderChanged(Collider& collider) {
    const auto it = m_state->byCollider.find(&collider);
    if (it == m_state->byCollider.end()) return;
    unpark(*m_state, *it->second);
    // The first flag gets the collider onto the next step's work list; the second marks its shape
    // for recomputing even though its transform did not move.
    it->second->settingsDirty = true;
    it->second->shapeStale = true;
}

void PhysicsWorld::bodyChanged(Rigidbody& body) {
    const auto it = m_state->byBody.find(&body);
    if (it == m_state->byBody.end() || it->second->queued) return;
    // However many changes arrive between steps, the body is listed once; applyPendingMoves lowers
    // the flag again.
    it->second->queued = true;
    m_state->dirtyBodies.push_back(it->second);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (!validLayer(a) || !validLayer(b)) return false;
    // One side is enough to read, since setLayersCollide always writes both.
    return (m_state->layerMasks[a] >> b) & 1u;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (!validLayer(a) || !validLayer(b)) {
        platform::Log::warning(fmt::format("[physics] layer pair ({}, {}) is outside 0-31; ignored", a, b));
        return;
    }
    PhysicsState& st = *m_state;
    // An unchanged pair must not raise the version, as that would cost a rebuild of everything.
    if (layersCollide(a, b) == collide) return;
    if (collide) {
        // For layers 2 and 5, mask 2 gains bit 5 (32) and mask 5 gains bit 2 (4).
        st.layerMasks[a] |= 1u << b;
        st.layerMasks[b] |= 1u << a;
    } else {
        st.layerMasks[a] &= ~(1u << b);
        st.layerMasks[b] &= ~(1u << a);
    }
    // Bullet keeps the group and mask an object was added with, so the next sync sees the new
    // version, unparks all and rebuilds every collider and body. Several changes before a step
    // cost one such pass.
    ++st.matrixVersion;
}

bool PhysicsWorld::layersMeetOnlyDynamic(int a, int b) const {
    if (!validLayer(a) || !validLayer(b)) return false;
    return (m_state->dynamicOnlyMasks[a] >> b) & 1u;
}

// This matrix only narrows the other one: a pair that layerMasks rejects never gets as far as
// sidesMeet.
void PhysicsWorld::setLayersMeetOnlyDynamic(int a, int b, bool dynamicOnly) {
    if (!validLayer(a) || !validLayer(b)) {
        platform::Log::warning(fmt::format("[physics] layer pair ({}, {}) is outside 0-31; ignored", a, b));
        return;
    }
    PhysicsState& st = *m_state;
    if (layersMeetOnlyDynamic(a, b) == dynamicOnly) return;
    if (dynamicOnly) {
        st.dynamicOnlyMasks[a] |= 1u << b;
        st.dynamicOnlyMasks[b] |= 1u << a;
    } else {
        st.dynamicOnlyMasks[a] &= ~(1u << b);
        st.dynamicOnlyMasks[b] &= ~(1u << a);
    }
    ++st.matrixVersion;
}

int PhysicsWorld::layerMask(int layer) const {
    // A layer that meets all 32 gives -1, as the full mask is returned as a signed int.
    return validLayer(layer) ? int(m_state->layerMasks[layer]) : 0;
}

void PhysicsWorld::setLayerMask(int layer, int mask) {
    if (!validLayer(layer)) {
        platform::Log::warning(fmt::format("[physics] layer {} is outside 0-31; ignored", layer));
        return;
    }
    // Going through setLayersCollide keeps the matrix symmetric, so other layers' masks change
    // too. A mask of 5 lets the layer meet 0 and 2 and cuts it off from the other 30.
    for (int other = 0; other < 32; ++other)
        setLayersCollide(layer, other, (std::uint32_t(mask) >> other) & 1u);
}

platform::Vector3 PhysicsWorld::gravity() const {
    return m_state->gravity;
}

void PhysicsWorld::setGravity(platform::Vector3 g) {
    PhysicsState& st = *m_state;
    // Kept apart from Bullet's copy because applyBodySettings reads it whenever a body is built or
    // its settings change.
    st.gravity = g;
    st.world.setGravity(toBt(g));
    // Bodies that opted out of gravity keep none; the others follow at their next settings pass.
    for (auto& b : st.bodies)
        if (b->rigid && b->body->useGravity()) b->rigid->setGravity(toBt(g));
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    const PhysicsState& st = *m_state;
    Stats s;
    s.colliders = int(st.ordered.size());
    s.bodies = int(st.bodies.size());
    const auto& objects = st.world.getCollisionObjectArray();
    // Can be lower than the collider count: a dynamic body with three solid colliders is one
    // Bullet object, and parked colliders have none in the world. Dynamic bodies never deactivate,
    // so they always count as awake.
    s.bulletObjects = objects.size();
    for (int i = 0; i < objects.size(); ++i)
        if (objects[i]->isActive()) ++s.awakeObjects;
    s.manifolds = st.dispatcher.getNumManifolds();
    s.parked = int(st.parked.size());
    s.touchingPairs = int(st.touching.size());
    return s;
}

}  // namespace engine
