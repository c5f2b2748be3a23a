// The scene's physics: keeps every enabled collider and body, runs Bullet one fixed step at a time,
// turns new contacts into trigger-enter and collision-enter events, and answers the queries.
#pragma once

#include "engine/scene/frame_systems.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"

namespace platform {
class Scene;
class Collider;
class Rigidbody;
struct RaycastHit;
}  // namespace platform

namespace engine {

struct PhysicsState;

/// Per-scene physics system driven by the frame loop (Bullet stays inside the engine's sources).
class PhysicsWorld final : public FixedStepSystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The scene's PhysicsWorld, made on first use.
    static PhysicsWorld& of(platform::Scene& scene);
    /// The scene's PhysicsWorld, or null when none was made.
    static PhysicsWorld* find(platform::Scene& scene);

    /// One fixed step: pending moves, simulation, then the contact events of the pairs that started touching.
    void step(float dt) override;

    /// A collider became active and enabled.
    void addCollider(platform::Collider& collider);
    /// A collider stopped being active and enabled (or was destroyed).
    void removeCollider(platform::Collider& collider);
    /// A body became active and enabled.
    void addBody(platform::Rigidbody& body);
    /// A body stopped being active and enabled (or was destroyed).
    void removeBody(platform::Rigidbody& body);
    /// A collider's shape or trigger flag changed.
    void colliderChanged(platform::Collider& collider);
    /// A body's settings changed or it was asked to move.
    void bodyChanged(platform::Rigidbody& body);

    /// Nearest enabled collider along a ray (see platform::Physics::raycast).
    bool raycast(platform::Vector3 origin, platform::Vector3 direction, platform::RaycastHit& hit,
                 float maxDistance, int layerMask);
    /// Enabled colliders touching a sphere, in creation order, appended to `out`.
    void overlapSphere(platform::Vector3 center, float radius, int layerMask,
                       std::vector<platform::Collider*>& out);

    /// True when the two layers meet.
    bool layersCollide(int a, int b) const;
    /// Makes the two layers meet or ignore each other.
    void setLayersCollide(int a, int b, bool collide);
    /// True when colliders on the two layers meet only where one of them moves with a dynamic body.
    bool layersMeetOnlyDynamic(int a, int b) const;
    /// Makes colliders on the two layers meet only where one of them moves with a dynamic body (true),
    /// or whatever carries them (false). Pairs the matrix ignores stay ignored either way.
    void setLayersMeetOnlyDynamic(int a, int b, bool dynamicOnly);
    /// Layers that `layer` meets, as a bit mask.
    int layerMask(int layer) const;
    /// Sets the layers that `layer` meets (the matrix stays symmetric).
    void setLayerMask(int layer, int mask);

    /// Gravity acceleration.
    platform::Vector3 gravity() const;
    /// Sets the gravity acceleration.
    void setGravity(platform::Vector3 g);

    /// Counts for tests and benchmarks.
    struct Stats {
        int colliders = 0;      ///< registered colliders
        int bodies = 0;         ///< registered bodies
        int bulletObjects = 0;  ///< collision objects in the Bullet world
        int awakeObjects = 0;   ///< of those, active in the last step
        int manifolds = 0;      ///< contact manifolds after the last step
        int touchingPairs = 0;  ///< collider pairs counted as touching
        int parked = 0;         ///< sleeping colliders kept out of the Bullet world
    };
    /// Counts as of the last step.
    Stats stats() const;

  private:
    std::unique_ptr<PhysicsState> m_state;
};

}  // namespace engine
