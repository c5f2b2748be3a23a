// The physics components and the scene-wide queries of src/platform/physics.h.
#include "engine/physics/geometry.h"
#include "engine/physics/world.h"
#include "engine/scene/scene_internal.h"
#include "platform/assert.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace platform {

namespace {

// The next number of the scene's creation counter `counter`, which ties in queries and contacts are
// broken by. Colliders and bodies are only made inside a running scene.
std::uint64_t nextOrder(std::uint64_t (*counter)(Scene&)) {
    Scene* scene = Scene::current();
    // Without a current scene the assert fires; if execution goes on past it, the object gets
    // number 0, which can then repeat and no longer settles ties.
    HF_ASSERT(scene != nullptr);
    return scene ? counter(*scene) : 0;
}

engine::PhysicsWorld* currentWorld() {
    Scene* scene = Scene::current();
    return scene ? &engine::PhysicsWorld::of(*scene) : nullptr;
}

// Goes by the component's own scene, not the current one, and uses find where currentWorld uses
// of. Callers must cope with null, both for a component without a scene and for a scene where find
// has nothing.
engine::PhysicsWorld* existingWorld(const Component& c) {
    Scene* scene = c.scene();
    return scene ? engine::PhysicsWorld::find(*scene) : nullptr;
}

}  // namespace

// ---- Collider ----

Collider::Collider() : m_creationOrder(nextOrder(&engine::nextColliderOrder)) {}

// A copy draws its own creation number, so ties between it and the original can still be broken.
// The shape version and registration flag are not taken over from the original.
Collider::Collider(const Collider& other)
    : Component(other),
      m_creationOrder(nextOrder(&engine::nextColliderOrder)),
      m_isTrigger(other.m_isTrigger) {}

// The version goes up even while unregistered; only a registered collider also notifies the world.
void Collider::shapeChanged() {
    ++m_shapeVersion;
    if (!m_registered) return;
    if (engine::PhysicsWorld* world = existingWorld(*this)) world->colliderChanged(*this);
}

// Setting the same value again costs nothing. A real change must reach the world, since contact
// delivery reads the proxy's builtTrigger and not this flag.
void Collider::setIsTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    shapeChanged();
}

// Worked out afresh from the transform rather than read from the world, so it needs no
// registration. A box from x = 1 to x = 5 gives centre 3 and extent 2, half its width.
Bounds Collider::bounds() const {
    const Transform* t = transform();
    if (!t) return {};
    const engine::WorldShape s = engine::computeWorldShape(*this, *t);
    Bounds b;
    b.center = (s.aabbMin + s.aabbMax) * 0.5f;
    b.extents = (s.aabbMax - s.aabbMin) * 0.5f;
    return b;
}

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object and the nearest enabled body wins; a disabled
    // one is passed over and the walk goes on to the parent.
    for (SceneObject* o = gameObject(); o; o = o->parent())
        if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    if (Scene* scene = this->scene()) engine::PhysicsWorld::of(*scene).addCollider(*this);
}

void Collider::onDisable() {
    // This check lets onDestroy call in here after an earlier disable without removing the
    // collider twice.
    if (!m_registered) return;
    if (engine::PhysicsWorld* world = existingWorld(*this)) world->removeCollider(*this);
    m_registered = false;
}

void Collider::onDestroy() {
    onDisable();
}

// ---- Rigidbody ----

Rigidbody::Rigidbody() : m_creationOrder(nextOrder(&engine::nextBodyOrder)) {}

// The copy takes over the velocities and marks them dirty, as the setters do. Pending acceleration
// and movePosition or moveRotation targets are not carried over.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf<Rigidbody>(other),
      m_creationOrder(nextOrder(&engine::nextBodyOrder)),
      m_kinematic(other.m_kinematic),
      m_useGravity(other.m_useGravity),
      m_drag(other.m_drag),
      m_angularDrag(other.m_angularDrag),
      m_mass(other.m_mass),
      m_constraints(other.m_constraints),
      m_velocity(other.m_velocity),
      m_angularVelocity(other.m_angularVelocity),
      m_velocityDirty(true),
      m_lastPosition(other.m_lastPosition),
      m_lastRotation(other.m_lastRotation) {}

void Rigidbody::settingsChanged() {
    ++m_settingsVersion;
    if (!m_registered) return;
    if (engine::PhysicsWorld* world = existingWorld(*this)) world->bodyChanged(*this);
}

void Rigidbody::setKinematic(bool kinematic) {
    if (m_kinematic == kinematic) return;
    m_kinematic = kinematic;
    settingsChanged();
    // The fields are written directly because setVelocity and setAngularVelocity return early once
    // m_kinematic is set.
    if (kinematic) {
        // A kinematic body has no speed of its own; made dynamic again it starts at rest.
        m_velocity = m_angularVelocity = m_pendingAcceleration = Vector3::zero();
        m_velocityDirty = true;
    }
}

void Rigidbody::setMass(float mass) {
    // The floor keeps the divisions in addForce away from zero and negative masses: setMass(0) and
    // setMass(-5) both store 1e-6.
    m_mass = std::max(mass, 1e-6f);
    settingsChanged();
}

void Rigidbody::setUseGravity(bool use) {
    m_useGravity = use;
    settingsChanged();
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
    m_constraints = c;
    settingsChanged();
}

// Only records the target and tells the world; the transform is not written here. Unlike a
// settings change, this leaves m_settingsVersion alone.
void Rigidbody::movePosition(Vector3 position) {
    m_movePosition = position;
    if (!m_registered) return;
    if (engine::PhysicsWorld* world = existingWorld(*this)) world->bodyChanged(*this);
}

void Rigidbody::moveRotation(Quaternion rotation) {
    m_moveRotation = rotation.normalized();
    if (!m_registered) return;
    if (engine::PhysicsWorld* world = existingWorld(*this)) world->bodyChanged(*this);
}

void Rigidbody::setFreezeRotation(bool freeze) {
    const unsigned rotation = unsigned(RigidbodyConstraints::FreezeRotation);
    const unsigned bits = unsigned(m_constraints);
    // Only the rotation bits are set or cleared, so position constraints chosen earlier survive.
    setConstraints(RigidbodyConstraints(freeze ? bits | rotation : bits & ~rotation));
}

void Rigidbody::setVelocity(Vector3 v) {
    if (m_kinematic) return;
    m_velocity = v;
    m_velocityDirty = true;
}

void Rigidbody::setAngularVelocity(Vector3 w) {
    if (m_kinematic) return;
    m_angularVelocity = w;
    m_velocityDirty = true;
}

// Force and Acceleration add up in m_pendingAcceleration, while Impulse and VelocityChange alter
// the velocity at once. With mass 2 and v = 10, Force adds 5 to the pending acceleration and
// Impulse adds 5 to the velocity. The mass is the one at the time of the call; a later setMass
// does not rescale what was added.
void Rigidbody::addForce(Vector3 v, ForceMode mode) {
    if (m_kinematic) return;
    switch (mode) {
        case ForceMode::Force:
            m_pendingAcceleration += v / m_mass;
            break;
        case ForceMode::Acceleration:
            m_pendingAcceleration += v;
            break;
        case ForceMode::Impulse:
            m_velocity += v / m_mass;
            m_velocityDirty = true;
            break;
        case ForceMode::VelocityChange:
            m_velocity += v;
            m_velocityDirty = true;
            break;
    }
}

Vector3 Rigidbody::position() const {
    const Transform* t = transform();
    // The transform is the source of truth; the last stored position serves only when there is
    // none.
    return t ? t->position() : m_lastPosition;
}

Quaternion Rigidbody::rotation() const {
    const Transform* t = transform();
    return t ? t->rotation() : m_lastRotation;
}

void Rigidbody::onEnable() {
    if (Scene* scene = this->scene()) engine::PhysicsWorld::of(*scene).addBody(*this);
}

void Rigidbody::onDisable() {
    // Same guard as for colliders: a disable followed by onDestroy removes the body once.
    if (!m_registered) return;
    if (engine::PhysicsWorld* world = existingWorld(*this)) world->removeBody(*this);
    m_registered = false;
}

void Rigidbody::onDestroy() {
    onDisable();
}

// ---- Physics ----

bool Physics::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    // Cleared first, so a caller reusing its hit does not keep an old result when there is no
    // world.
    hit = {};
    engine::PhysicsWorld* world = currentWorld();
    return world && world->raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::overlapSphere(Vector3 center, float radius, int layerMask) {
    std::vector<Collider*> out;
    if (engine::PhysicsWorld* world = currentWorld()) world->overlapSphere(center, radius, layerMask, out);
    return out;
}

void Physics::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The world stores whether layers collide, the opposite of ignore, hence the negation here and
    // in getIgnoreLayerCollision.
    if (engine::PhysicsWorld* world = currentWorld()) world->setLayersCollide(layerA, layerB, !ignore);
}

bool Physics::getIgnoreLayerCollision(int layerA, int layerB) {
    engine::PhysicsWorld* world = currentWorld();
    return world && !world->layersCollide(layerA, layerB);
}

int Physics::layerCollisionMask(int layer) {
    engine::PhysicsWorld* world = currentWorld();
    // With no world every layer counts as colliding, which agrees with getIgnoreLayerCollision
    // returning false then.
    return world ? world->layerMask(layer) : AllLayers;
}

void Physics::setLayerCollisionMask(int layer, int mask) {
    if (engine::PhysicsWorld* world = currentWorld()) world->setLayerMask(layer, mask);
}

Vector3 Physics::gravity() {
    engine::PhysicsWorld* world = currentWorld();
    // The fallback is a constant: a setGravity call made with no current scene is dropped, and
    // this still returns -9.81 on y.
    return world ? world->gravity() : Vector3{0.0f, -9.81f, 0.0f};
}

void Physics::setGravity(Vector3 g) {
    if (engine::PhysicsWorld* world = currentWorld()) world->setGravity(g);
}

}  // namespace platform
