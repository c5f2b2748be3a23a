// Raycast and sphere overlap. They run exact shape tests over the colliders that are not parked, in creation
// order, and over the parked ones through their tree, so results are deterministic (the nearest hit, ties to
// the earlier collider; overlaps in creation order), triggers count, and each result names the collider
// itself (also inside a compound body); bounds are checked first so a wall of a thousand arrows stays cheap.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/state.h"

namespace engine {

using platform::Collider;
using platform::Vector3;

namespace {

bool inMask(int layerMask, int layer) {
    return (std::uint32_t(layerMask) >> layer) & 1u;
}

// A ray prepared for slab tests against many boxes: the divisions are made once per ray (the same
// quotients a test per box would compute).
struct SlabRay {
    float origin[3], inverse[3];
    bool parallel[3];
    explicit SlabRay(Vector3 o, Vector3 d) : origin{o.x, o.y, o.z} {
        const float ds[3] = {d.x, d.y, d.z};
        for (int i = 0; i < 3; ++i) {
            parallel[i] = std::abs(ds[i]) < 1e-12f;
            inverse[i] = parallel[i] ? 0.0f : 1.0f / ds[i];
        }
    }
};

// Slab test of a ray against a box; true when the ray meets it within [0, maxDistance].
inline bool rayMeetsBox(Vector3 lo, Vector3 hi, const SlabRay& ray, float maxDistance) {
    float tmin = 0, tmax = maxDistance;
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        if (ray.parallel[i]) {
            if (ray.origin[i] < los[i] || ray.origin[i] > his[i]) return false;
            continue;
        }
        float t1 = (los[i] - ray.origin[i]) * ray.inverse[i], t2 = (his[i] - ray.origin[i]) * ray.inverse[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

bool sphereMeetsBox(Vector3 lo, Vector3 hi, Vector3 c, float r) {
    const float dx = std::max({lo.x - c.x, 0.0f, c.x - hi.x});
    const float dy = std::max({lo.y - c.y, 0.0f, c.y - hi.y});
    const float dz = std::max({lo.z - c.z, 0.0f, c.z - hi.z});
    return dx * dx + dy * dy + dz * dz <= r * r;
}

// True when the whole box lies in the sphere (then so does any shape inside the box).
bool boxInsideSphere(Vector3 lo, Vector3 hi, Vector3 c, float r) {
    const float dx = std::max(c.x - lo.x, hi.x - c.x);
    const float dy = std::max(c.y - lo.y, hi.y - c.y);
    const float dz = std::max(c.z - lo.z, hi.z - c.z);
    return dx * dx + dy * dy + dz * dz <= r * r;
}

}  // namespace

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, platform::RaycastHit& hit, float maxDistance,
                           int layerMask) {
    hit = {};
    PhysicsState& st = *m_state;
    wakeChangedParked(st);
    const float length = direction.magnitude();
    if (!(length > 0.0f) || std::isnan(maxDistance) || maxDistance < 0.0f) return false;
    const Vector3 dir = direction / length;
    // A ray without end still needs finite arithmetic; this is far beyond any level.
    const float reach = std::min(maxDistance, 1e30f);
    float best = reach;
    const SlabRay slab(origin, dir);
    ColliderProxy* bestProxy = nullptr;
    Vector3 bestNormal;
    for (ColliderProxy* p : st.live) {
        if (!inMask(layerMask, p->object->layer())) continue;
        refreshGeometry(*p);
        if (!rayMeetsBox(p->shape.aabbMin, p->shape.aabbMax, slab, best)) continue;
        float t = 0;
        Vector3 n;
        if (!rayShape(p->shape, origin, dir, best, t, n)) continue;
        if (bestProxy && !(t < best)) continue;  // ties keep the earlier collider
        best = t;
        bestProxy = p;
        bestNormal = n;
    }
    // Parked colliders have not moved since they were parked: their placement is current.
    st.parked.visit(
        std::uint32_t(layerMask), [&](Vector3 lo, Vector3 hi) { return rayMeetsBox(lo, hi, slab, best); },
        [&](const ParkedIndex::Item& it) {
            ColliderProxy* p = it.proxy;
            float t = 0;
            Vector3 n;
            if (!rayShape(p->shape, origin, dir, best, t, n)) return;
            if (bestProxy && !(t < best || (t == best && p->order < bestProxy->order))) return;
            best = t;
            bestProxy = p;
            bestNormal = n;
        });
    if (!bestProxy) return false;
    hit.collider = bestProxy->collider;
    hit.distance = best;
    hit.point = origin + dir * best;
    hit.normal = bestNormal;
    return true;
}

void PhysicsWorld::overlapSphere(Vector3 center, float radius, int layerMask, std::vector<Collider*>& out) {
    if (!(radius >= 0.0f)) return;
    PhysicsState& st = *m_state;
    wakeChangedParked(st);
    const bool everyLayer = layerMask == platform::Physics::AllLayers;
    // A sphere that holds every parked collider (the next-hold search) takes them all: one walk over every
    // collider in creation order beats sorting the tree's answer.
    Vector3 parkedLo, parkedHi;
    const bool takesAllParked =
        st.parked.bounds(parkedLo, parkedHi) && boxInsideSphere(parkedLo, parkedHi, center, radius);
    const auto& list = takesAllParked ? st.ordered : st.live;
    const std::size_t first = out.size();
    const std::size_t n = list.size();
    out.reserve(out.size() + n);  // one allocation; the next-hold search takes nearly everything
    for (std::size_t i = 0; i < n; ++i) {
        // The walk is bound by memory, not arithmetic: fetch the next proxies and transforms early.
        if (i + 24 < n) __builtin_prefetch(list[i + 24]);
        if (i + 12 < n) prefetchCollider(list[i + 12]);
        ColliderProxy* p = list[i];
        if (!everyLayer && !inMask(layerMask, p->object->layer())) continue;
        refreshGeometry(*p);
        const WorldShape& s = p->shape;
        if (!sphereMeetsBox(s.aabbMin, s.aabbMax, center, radius)) continue;
        if (boxInsideSphere(s.aabbMin, s.aabbMax, center, radius) || sphereTouchesShape(s, center, radius))
            out.push_back(p->collider);
    }
    if (st.parked.size() == 0 || takesAllParked) return;

    // Parked colliders have not moved since they were parked; their hits join the others in creation order.
    std::vector<ColliderProxy*>& found = st.scratch;
    found.clear();
    st.parked.visit(
        std::uint32_t(layerMask),
        [&](Vector3 lo, Vector3 hi) { return sphereMeetsBox(lo, hi, center, radius); },
        [&](const ParkedIndex::Item& it) {
            const WorldShape& s = it.proxy->shape;
            if (boxInsideSphere(s.aabbMin, s.aabbMax, center, radius) ||
                sphereTouchesShape(s, center, radius))
                found.push_back(it.proxy);
        });
    if (found.empty()) return;
    std::sort(found.begin(), found.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->order < b->order; });
    const std::size_t ownHits = out.size() - first;
    out.resize(out.size() + found.size());
    // Merge from the back: the walked hits move up, parked hits fill in between.
    std::size_t i = first + ownHits, j = found.size(), k = out.size();
    while (j > 0) {
        if (i > first && out[i - 1]->creationOrder() > found[j - 1]->order)
            out[--k] = out[--i];
        else
            out[--k] = found[--j]->collider;
    }
}

}  // namespace engine
