// World-space collider shapes and the exact tests the queries run on them (no Bullet needed).
#pragma once

#include "platform/physics.h"

namespace engine {

/// A collider's shape placed in the world, with the object's scale applied.
struct WorldShape {
    platform::Vector3 aabbMin, aabbMax;  ///< world axis-aligned bounds (first: queries test them first)
    platform::ColliderKind kind = platform::ColliderKind::Box;
    platform::Vector3 center;       ///< world centre
    platform::Quaternion rotation;  ///< world rotation of the collider's object
    platform::Vector3 halfExtents;  ///< box: half size on the local axes
    float radius = 0;               ///< sphere and capsule radius
    float halfSegment = 0;          ///< capsule: half the distance between the cap centres
    int axis = 1;                   ///< capsule: local axis

    /// Capsule: world direction of the axis (unit).
    platform::Vector3 axisDirection() const;
    /// Same size and placement.
    bool operator==(const WorldShape& o) const;
};

/// Places a collider's shape in the world from its own transform.
WorldShape computeWorldShape(const platform::Collider& collider, const platform::Transform& transform);

/// Ray against a shape: the entry distance along a unit direction and the normal there. A ray starting
/// inside the shape does not hit it.
bool rayShape(const WorldShape& s, platform::Vector3 origin, platform::Vector3 unitDir, float maxDistance,
              float& distance, platform::Vector3& normal);

/// True when the sphere touches or overlaps the shape.
bool sphereTouchesShape(const WorldShape& s, platform::Vector3 center, float radius);

/// Closest point of the segment [a, b] to p.
platform::Vector3 closestOnSegment(platform::Vector3 a, platform::Vector3 b, platform::Vector3 p);

}  // namespace engine
