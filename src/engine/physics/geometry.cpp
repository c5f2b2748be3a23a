/*
 * Reduces a collider to one world-space record, then answers ray and sphere tests on it with
 * closed-form arithmetic. The shape is built first, with scale already folded into its sizes, so
 * the tests read only the record and never go back to the collider or transform. Boxes are tested
 * in their own rotated frame. Capsules are treated as a segment with a radius, which is why the
 * nearest point on a segment serves the inside check, the normal and the sphere test alike.
 */
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

using platform::ColliderKind;
using platform::Quaternion;
using platform::Vector3;

namespace {

Vector3 absv(Vector3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}
float comp(Vector3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
// Uses the same numbering as comp, so an index found with one can be passed to the other; anything
// but 0 or 1 means z.
Vector3 unitAxis(int i) {
    return i == 0 ? Vector3::right() : (i == 1 ? Vector3::up() : Vector3::forward());
}

// Entry distance of a ray (origin outside) into a sphere, or false.
bool raySphere(Vector3 c, float r, Vector3 o, Vector3 d, float& t) {
    // Solves t² + 2bt + cc = 0, which has no leading factor only because d is unit length. Centre
    // 0, r = 1, o = (0,0,-5), d = (0,0,1): b = -5, cc = 24, disc = 1, so t = 5 - 1 = 4.
    const Vector3 oc = o - c;
    const float b = Vector3::Dot(oc, d);
    const float cc = oc.sqrMagnitude() - r * r;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

}  // namespace

Vector3 WorldShape::axisDirection() const {
    return rotation * unitAxis(axis);
}

// Exact comparison with no tolerance. The bounds are left out because computeWorldShape derives
// them from the fields compared here.
bool WorldShape::operator==(const WorldShape& o) const {
    auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return kind == o.kind && same(center, o.center) && rotation.x == o.rotation.x &&
           rotation.y == o.rotation.y && rotation.z == o.rotation.z && rotation.w == o.rotation.w &&
           same(halfExtents, o.halfExtents) && radius == o.radius && halfSegment == o.halfSegment &&
           axis == o.axis;
}

WorldShape computeWorldShape(const platform::Collider& collider, const platform::Transform& transform) {
    WorldShape s;
    s.kind = collider.kind();
    s.rotation = transform.rotation();
    const Vector3 scale = transform.lossyScale();
    const Vector3 absScale = absv(scale);
    const Vector3 pos = transform.position();
    // Takes the signed scale, so a mirrored object mirrors its centre offset too, while sizes use
    // absScale and stay non-negative. It reads s.rotation when called, so that must be set first.
    auto place = [&](Vector3 localCenter) { return pos + s.rotation * Vector3::Scale(scale, localCenter); };
    switch (s.kind) {
        case ColliderKind::Box: {
            const auto& box = static_cast<const platform::BoxCollider&>(collider);
            s.center = place(box.center());
            s.halfExtents = Vector3::Scale(absv(box.size()), absScale) * 0.5f;
            // Extent of a rotated box on each world axis: sum of its half sizes projected on that axis.
            const Vector3 ax = s.rotation * Vector3::right(), ay = s.rotation * Vector3::up(),
                          az = s.rotation * Vector3::forward();
            const Vector3 h = s.halfExtents;
            // Half sizes (2,1,1) turned 45° about z give an x extent of 0.707·2 + 0.707·1, about
            // 2.12.
            const Vector3 e{std::abs(ax.x) * h.x + std::abs(ay.x) * h.y + std::abs(az.x) * h.z,
                            std::abs(ax.y) * h.x + std::abs(ay.y) * h.y + std::abs(az.y) * h.z,
                            std::abs(ax.z) * h.x + std::abs(ay.z) * h.y + std::abs(az.z) * h.z};
            s.aabbMin = s.center - e;
            s.aabbMax = s.center + e;
            break;
        }
        case ColliderKind::Sphere: {
            const auto& sphere = static_cast<const platform::SphereCollider&>(collider);
            s.center = place(sphere.center());
            // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5
            // with scale (1,3,2) becomes 1.5.
            s.radius = std::abs(sphere.radius()) * std::max({absScale.x, absScale.y, absScale.z});
            const Vector3 e{s.radius, s.radius, s.radius};
            s.aabbMin = s.center - e;
            s.aabbMax = s.center + e;
            break;
        }
        case ColliderKind::Capsule: {
            const auto& cap = static_cast<const platform::CapsuleCollider&>(collider);
            s.center = place(cap.center());
            s.axis = cap.direction();
            const float axisScale = comp(absScale, s.axis);
            const float radialScale =
                std::max(comp(absScale, (s.axis + 1) % 3), comp(absScale, (s.axis + 2) % 3));
            s.radius = std::abs(cap.radius()) * radialScale;
            // The height includes both caps, so the radius comes off each half: height 2 and
            // radius 0.5 at scale 1 leave 0.5. A height below the diameter clamps to 0 and the
            // capsule becomes a ball.
            s.halfSegment = std::max(0.0f, std::abs(cap.height()) * axisScale * 0.5f - s.radius);
            const Vector3 u = s.axisDirection() * s.halfSegment;
            const Vector3 a = s.center + u, b = s.center - u;
            const Vector3 r{s.radius, s.radius, s.radius};
            s.aabbMin = Vector3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)} - r;
            s.aabbMax = Vector3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)} + r;
            break;
        }
    }
    return s;
}

Vector3 closestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // A capsule with no straight part gives a zero-length segment; returning here avoids dividing
    // by zero.
    if (len2 <= 0) return a;
    const float t = std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// distance and normal are written only on a hit; a miss leaves the caller's values alone.
bool rayShape(const WorldShape& s, Vector3 o, Vector3 d, float maxDistance, float& distance,
              Vector3& normal) {
    switch (s.kind) {
        case ColliderKind::Box: {
            const Quaternion inv = Quaternion::Inverse(s.rotation);
            // Rotation keeps lengths, so distances found in the box's frame are also world
            // distances.
            const Vector3 lo = inv * (o - s.center), ld = inv * d;
            float tmin = -std::numeric_limits<float>::infinity(),
                  tmax = std::numeric_limits<float>::infinity();
            int hitAxis = -1;
            float hitSign = 0;
            for (int i = 0; i < 3; ++i) {
                const float oi = comp(lo, i), di = comp(ld, i), hi = comp(s.halfExtents, i);
                // Parallel to this pair of faces: the origin is either between them for the whole
                // ray or never, and dividing could give 0/0.
                if (std::abs(di) < 1e-12f) {
                    if (oi < -hi || oi > hi) return false;
                    continue;
                }
                float t1 = (-hi - oi) / di, t2 = (hi - oi) / di;
                float sign = -1;  // entering through the -hi face
                if (t1 > t2) {
                    std::swap(t1, t2);
                    sign = 1;
                }
                // The box is entered when the last slab is entered, so the largest t1 decides the
                // face. With half size 1, from x = -3 along +x, t1 = 2, t2 = 4 and the normal is
                // -x.
                if (t1 > tmin) {
                    tmin = t1;
                    hitAxis = i;
                    hitSign = sign;
                }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            if (hitAxis < 0 || tmin < 0 || tmin > maxDistance) return false;  // inside, or behind the origin
            distance = tmin;
            normal = s.rotation * (unitAxis(hitAxis) * hitSign);
            return true;
        }
        case ColliderKind::Sphere: {
            if ((o - s.center).sqrMagnitude() < s.radius * s.radius) return false;
            float t = 0;
            if (!raySphere(s.center, s.radius, o, d, t) || t > maxDistance) return false;
            distance = t;
            normal = ((o + d * t) - s.center).normalized();
            return true;
        }
        case ColliderKind::Capsule: {
            const Vector3 u = s.axisDirection();
            const Vector3 a = s.center - u * s.halfSegment, b = s.center + u * s.halfSegment;
            const float r = s.radius;
            // Must come before the cap tests: from inside the body, a ray along the axis would
            // otherwise report entering the far ball.
            if ((o - closestOnSegment(a, b, o)).sqrMagnitude() < r * r) return false;
            // The capsule is the union of its body and two balls; entering the union means entering the
            // first.
            float best = std::numeric_limits<float>::infinity();
            float t = 0;
            if (raySphere(a, r, o, d, t)) best = std::min(best, t);
            if (raySphere(b, r, o, d, t)) best = std::min(best, t);
            const float len = 2 * s.halfSegment;
            if (len > 0) {
                const Vector3 oa = o - a;
                // Dropping the parts along the axis turns the endless cylinder into a circle. dp
                // is no longer unit length, so the quadratic needs its full form.
                const Vector3 dp = d - u * Vector3::Dot(d, u), op = oa - u * Vector3::Dot(oa, u);
                const float qa = dp.sqrMagnitude(), qb = 2 * Vector3::Dot(op, dp),
                            qc = op.sqrMagnitude() - r * r;
                const float disc = qb * qb - 4 * qa * qc;
                // A ray parallel to the axis can enter only through a cap, and qa would be a
                // near-zero divisor.
                if (qa > 1e-12f && disc >= 0) {
                    const float tc = (-qb - std::sqrt(disc)) / (2 * qa);
                    // Height of the hit above a along the axis; outside 0 to len it lies on the
                    // cylinder's extension, not on the capsule.
                    const float y = Vector3::Dot(oa + d * tc, u);
                    if (tc >= 0 && y >= 0 && y <= len) best = std::min(best, tc);
                }
            }
            if (!(best <= maxDistance)) return false;
            distance = best;
            const Vector3 p = o + d * best;
            normal = (p - closestOnSegment(a, b, p)).normalized();
            return true;
        }
    }
    return false;
}

bool sphereTouchesShape(const WorldShape& s, Vector3 c, float r) {
    switch (s.kind) {
        case ColliderKind::Box: {
            const Vector3 p = Quaternion::Inverse(s.rotation) * (c - s.center);
            const Vector3 h = s.halfExtents;
            // Nearest point of the box to the sphere's centre. A centre inside clamps to itself,
            // giving distance 0, which counts as touching.
            const Vector3 q{std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y),
                            std::clamp(p.z, -h.z, h.z)};
            return (p - q).sqrMagnitude() <= r * r;
        }
        case ColliderKind::Sphere: {
            const float sum = r + s.radius;
            return (c - s.center).sqrMagnitude() <= sum * sum;
        }
        case ColliderKind::Capsule: {
            // Growing the radius by r reduces the test to the centre's distance from the segment.
            const Vector3 u = s.axisDirection() * s.halfSegment;
            const Vector3 q = closestOnSegment(s.center - u, s.center + u, c);
            const float sum = r + s.radius;
            return (c - q).sqrMagnitude() <= sum * sum;
        }
    }
    return false;
}

}  // namespace engine
