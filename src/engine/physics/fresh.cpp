// New colliders that nothing awake can meet start parked: they never enter Bullet's world until a reach
// brings them back. Bullet would look at each of their pairs once, in their first step (a new object is
// awake), and then let them sleep: here that one look is taken with exact shape tests, and where a test
// cannot say for sure what Bullet would find, the collider takes the usual way in.
#include <algorithm>
#include <cmath>

#include "engine/physics/state.h"

namespace engine {

using platform::ColliderKind;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Distances within this of touching are left to Bullet: its float tests round differently.
constexpr float Sure = 1e-3f;
constexpr float MinHalfSize = 1e-4f;  // as the shapes handed to Bullet
constexpr float BoxMargin = 0.04f;

enum class Verdict { Apart, Touching, Unsure };

Verdict fromDistance(float lowest, float highest) {
    if (highest < -Sure) return Verdict::Touching;
    if (lowest > Sure) return Verdict::Apart;
    return Verdict::Unsure;
}

Vector3 boxHalf(const WorldShape& s) {
    return {std::max(s.halfExtents.x, MinHalfSize), std::max(s.halfExtents.y, MinHalfSize),
            std::max(s.halfExtents.z, MinHalfSize)};
}

// Bullet rounds a box off by its margin: its core is the box shrunk by the margin.
Vector3 boxCore(const WorldShape& s, float& margin) {
    const Vector3 h = boxHalf(s);
    margin = std::min(BoxMargin, std::min({h.x, h.y, h.z}));
    return {h.x - margin, h.y - margin, h.z - margin};
}

float pointBoxDistance(Vector3 p, const WorldShape& box, Vector3 core) {
    const Vector3 local = Quaternion::Inverse(box.rotation) * (p - box.center);
    const Vector3 out{std::max(std::abs(local.x) - core.x, 0.0f), std::max(std::abs(local.y) - core.y, 0.0f),
                      std::max(std::abs(local.z) - core.z, 0.0f)};
    return out.magnitude();
}

// A sphere or capsule (a point or segment with a radius) against a box.
Verdict roundAgainstBox(const WorldShape& round, const WorldShape& box) {
    float margin = 0;
    const Vector3 core = boxCore(box, margin);
    const float reach = round.radius + margin;
    if (round.kind == ColliderKind::Sphere || round.halfSegment <= 1e-6f) {
        const float d = pointBoxDistance(round.center, box, core) - reach;
        return fromDistance(d, d);
    }
    const Vector3 u = round.axisDirection() * round.halfSegment;
    const float mid = pointBoxDistance(round.center, box, core);
    const float ends = std::min(pointBoxDistance(round.center - u, box, core),
                                pointBoxDistance(round.center + u, box, core));
    // The segment comes no closer than its middle's distance less half its length, nor than its gap to
    // any of the box's slabs; it stays no further than its nearest sample.
    const Quaternion toBox = Quaternion::Inverse(box.rotation);
    const Vector3 a = toBox * (round.center - u - box.center), b = toBox * (round.center + u - box.center);
    float gap = mid - round.halfSegment;
    const float lo[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const float hi[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    const float half[3] = {core.x, core.y, core.z};
    for (int i = 0; i < 3; ++i) gap = std::max({gap, lo[i] - half[i], -half[i] - hi[i]});
    return fromDistance(gap - reach, std::min(mid, ends) - reach);
}

bool insideBox(Vector3 p, const WorldShape& box, Vector3 half) {
    const Vector3 local = Quaternion::Inverse(box.rotation) * (p - box.center);
    return std::abs(local.x) < half.x - Sure && std::abs(local.y) < half.y - Sure &&
           std::abs(local.z) < half.z - Sure;
}

// Whether a point of `a` (its centre, or one near either end of its longest side) lies well inside `b`.
bool boxPointInside(const WorldShape& a, Vector3 ha, const WorldShape& b, Vector3 hb) {
    if (insideBox(a.center, b, hb)) return true;
    const int longest = ha.x >= ha.y && ha.x >= ha.z ? 0 : (ha.y >= ha.z ? 1 : 2);
    const float h = (longest == 0 ? ha.x : longest == 1 ? ha.y : ha.z) - Sure;
    const Vector3 side = longest == 0 ? Vector3::right() : longest == 1 ? Vector3::up() : Vector3::forward();
    const Vector3 u = a.rotation * side * h;
    return insideBox(a.center + u, b, hb) || insideBox(a.center - u, b, hb);
}

// Two boxes, as Bullet's box-box test sees them (whole boxes): a shared point settles it at once,
// otherwise the separating axes.
Verdict boxAgainstBox(const WorldShape& a, const WorldShape& b) {
    const Vector3 ha = boxHalf(a), hb = boxHalf(b);
    if (boxPointInside(a, ha, b, hb) || boxPointInside(b, hb, a, ha)) return Verdict::Touching;
    const Vector3 ua[3] = {a.rotation * Vector3::right(), a.rotation * Vector3::up(),
                           a.rotation * Vector3::forward()};
    const Vector3 ub[3] = {b.rotation * Vector3::right(), b.rotation * Vector3::up(),
                           b.rotation * Vector3::forward()};
    const Vector3 t = b.center - a.center;
    float least = 1e30f;
    auto test = [&](Vector3 axis) {
        const float len = axis.magnitude();
        if (len < 1e-6f) return;  // parallel edges: the face axes cover them
        axis = axis / len;
        const float ra = ha.x * std::abs(Vector3::Dot(ua[0], axis)) +
                         ha.y * std::abs(Vector3::Dot(ua[1], axis)) +
                         ha.z * std::abs(Vector3::Dot(ua[2], axis));
        const float rb = hb.x * std::abs(Vector3::Dot(ub[0], axis)) +
                         hb.y * std::abs(Vector3::Dot(ub[1], axis)) +
                         hb.z * std::abs(Vector3::Dot(ub[2], axis));
        least = std::min(least, ra + rb - std::abs(Vector3::Dot(t, axis)));
    };
    for (const Vector3& axis : ua) test(axis);
    for (const Vector3& axis : ub) test(axis);
    for (const Vector3& x : ua)
        for (const Vector3& y : ub) test(Vector3::Cross(x, y));
    return fromDistance(-least, -least);
}

// Two spheres, or a sphere and a capsule (a point against a segment).
Verdict roundAgainstRound(const WorldShape& a, const WorldShape& b) {
    const bool aPoint = a.kind == ColliderKind::Sphere || a.halfSegment <= 1e-6f;
    const bool bPoint = b.kind == ColliderKind::Sphere || b.halfSegment <= 1e-6f;
    if (!aPoint && !bPoint) return Verdict::Unsure;
    const WorldShape& point = aPoint ? a : b;
    const WorldShape& other = aPoint ? b : a;
    Vector3 nearest = other.center;
    if (!(other.kind == ColliderKind::Sphere || other.halfSegment <= 1e-6f)) {
        const Vector3 u = other.axisDirection() * other.halfSegment;
        nearest = closestOnSegment(other.center - u, other.center + u, point.center);
    }
    const float d = (point.center - nearest).magnitude() - a.radius - b.radius;
    return fromDistance(d, d);
}

// What Bullet's first look at a pair would find: a contact point at distance <= 0 or none.
Verdict judge(const WorldShape& a, const WorldShape& b) {
    const bool aBox = a.kind == ColliderKind::Box, bBox = b.kind == ColliderKind::Box;
    if (aBox && bBox) return boxAgainstBox(a, b);
    if (aBox) return roundAgainstBox(b, a);
    if (bBox) return roundAgainstBox(a, b);
    return roundAgainstRound(a, b);
}

bool overlaps(const WorldShape& a, const WorldShape& b, float grow) {
    return a.aabbMin.x - grow <= b.aabbMax.x && b.aabbMin.x <= a.aabbMax.x + grow &&
           a.aabbMin.y - grow <= b.aabbMax.y && b.aabbMin.y <= a.aabbMax.y + grow &&
           a.aabbMin.z - grow <= b.aabbMax.z && b.aabbMin.z <= a.aabbMax.z + grow;
}

// How a collider will be filtered once built (its layer, trigger flag and body as they are now).
PairSide sideToBe(const PhysicsState& st, const ColliderProxy& p) {
    const int layer = p.object->layer();
    PairSide s;
    s.body = p.body;
    s.trigger = p.collider->isTrigger();
    s.dynamic = p.body && p.body->dynamic();
    s.group = 1u << layer;
    s.mask = st.layerMasks[layer];
    s.dynamicOnly = st.dynamicOnlyMasks[layer];
    return s;
}

// How a collider is filtered as built.
PairSide sideBuilt(const ColliderProxy& p) {
    PairSide s;
    s.body = p.body;
    s.trigger = p.builtTrigger;
    s.dynamic = p.body && p.body->dynamic();
    s.group = std::uint32_t(p.group);
    s.mask = std::uint32_t(p.mask);
    s.dynamicOnly = p.dynamicOnly;
    return s;
}

struct JudgedPair {
    ColliderProxy* fresh;
    ColliderProxy* other;
};

// Everything in Bullet's broadphase near a new collider.
struct NearInBullet final : btBroadphaseAabbCallback {
    PhysicsState& st;
    ColliderProxy& fresh;
    const PairSide& side;
    std::vector<JudgedPair>& touching;
    bool ok = true;

    NearInBullet(PhysicsState& s, ColliderProxy& p, const PairSide& ps, std::vector<JudgedPair>& t)
        : st(s), fresh(p), side(ps), touching(t) {}

    bool process(const btBroadphaseProxy* proxy) override {
        // Layers the matrix keeps apart never pair, whatever carries them.
        if (!(std::uint32_t(proxy->m_collisionFilterGroup) & side.mask) ||
            !(side.group & std::uint32_t(proxy->m_collisionFilterMask)))
            return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex2() != RoleCollider) {
            ok = false;  // a dynamic body's compound: awake, left to Bullet
            return false;
        }
        auto* q = static_cast<ColliderProxy*>(o->getUserPointer());
        if (q->queued) return true;  // on the step's work list: looked at with the others there
        if (!overlaps(fresh.shape, q->shape, BroadphaseSlack) || !sidesMeet(side, sideBuilt(*q))) return true;
        const Verdict v = judge(fresh.shape, q->shape);
        if (v == Verdict::Unsure) ok = false;
        if (v == Verdict::Touching) touching.push_back({&fresh, q});
        return ok;
    }
};

// What Bullet's broadphase holds near a whole batch of new colliders, asked once: each of them then
// looks only at these (the same leaves a query of its own would find), unless there are many.
struct BatchInBullet final : btBroadphaseAabbCallback {
    static constexpr std::size_t Most = 64;
    std::vector<const btBroadphaseProxy*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        if (found.size() <= Most) found.push_back(proxy);
        return true;
    }
    bool usable() const { return found.size() <= Most; }
};

bool leafMeets(const btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi) {
    const btDbvtVolume& v = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
    const btVector3 &mi = v.Mins(), &mx = v.Maxs();
    return mi.x() <= hi.x() && mx.x() >= lo.x() && mi.y() <= hi.y() && mx.y() >= lo.y() && mi.z() <= hi.z() &&
           mx.z() >= lo.z();
}

}  // namespace

void chooseFreshToPark(PhysicsState& st) {
    std::vector<ColliderProxy*>& fresh = st.freshScratch;
    std::vector<ColliderProxy*>& others = st.othersScratch;
    std::vector<JudgedPair> touching;
    fresh.clear();
    others.clear();
    for (ColliderProxy* p : st.work) {
        if (p->fresh && p->rebuild && !(p->body && p->body->dynamic()))
            fresh.push_back(p);
        else
            others.push_back(p);  // may be awake in this step, or be made anew where it is now
    }
    if (fresh.empty()) return;
    const float nearby = BroadphaseSlack + ParkDistance;
    std::uint32_t freshLayers = 0;
    for (ColliderProxy* p : fresh) freshLayers |= 1u << p->object->layer();
    BatchInBullet batch;
    if (fresh.size() > 8) {
        Vector3 lo = fresh.front()->shape.aabbMin, hi = fresh.front()->shape.aabbMax;
        for (const ColliderProxy* p : fresh) {
            lo = {std::min(lo.x, p->shape.aabbMin.x), std::min(lo.y, p->shape.aabbMin.y),
                  std::min(lo.z, p->shape.aabbMin.z)};
            hi = {std::max(hi.x, p->shape.aabbMax.x), std::max(hi.y, p->shape.aabbMax.y),
                  std::max(hi.z, p->shape.aabbMax.z)};
        }
        const Vector3 grow{nearby, nearby, nearby};
        st.broadphase.aabbTest(toBt(lo - grow), toBt(hi + grow), batch);
        // Of the step's other colliders only those near the batch matter to any of it.
        WorldShape around;
        around.aabbMin = lo;
        around.aabbMax = hi;
        std::erase_if(others, [&](const ColliderProxy* q) { return !overlaps(around, q->shape, nearby); });
    } else {
        batch.found.resize(BatchInBullet::Most + 1);  // too few to share: each asks on its own
    }

    for (ColliderProxy* p : fresh) {
        const PairSide side = sideToBe(st, *p);
        bool ok = true;
        for (const ColliderProxy* q : others)
            if (overlaps(p->shape, q->shape, nearby) && sidesMeet(side, sideToBe(st, *q))) {
                ok = false;
                break;
            }
        if (!ok) continue;
        const std::size_t mark = touching.size();
        NearInBullet near(st, *p, side, touching);
        const Vector3 grow{nearby, nearby, nearby};
        const btVector3 lo = toBt(p->shape.aabbMin - grow), hi = toBt(p->shape.aabbMax + grow);
        if (batch.usable()) {
            for (const btBroadphaseProxy* proxy : batch.found)
                if (near.ok && (std::uint32_t(proxy->m_collisionFilterGroup) & side.mask) &&
                    leafMeets(proxy, lo, hi))
                    near.process(proxy);
        } else {
            st.broadphase.aabbTest(lo, hi, near);
        }
        ok = near.ok;
        if (ok)
            st.parked.visit(
                side.mask,
                [&](Vector3 lo, Vector3 hi) {
                    return ok && lo.x <= p->shape.aabbMax.x + BroadphaseSlack &&
                           p->shape.aabbMin.x - BroadphaseSlack <= hi.x &&
                           lo.y <= p->shape.aabbMax.y + BroadphaseSlack &&
                           p->shape.aabbMin.y - BroadphaseSlack <= hi.y &&
                           lo.z <= p->shape.aabbMax.z + BroadphaseSlack &&
                           p->shape.aabbMin.z - BroadphaseSlack <= hi.z;
                },
                [&](const ParkedIndex::Item& it) {
                    ColliderProxy* q = it.proxy;
                    if (!ok || !overlaps(p->shape, q->shape, BroadphaseSlack) ||
                        !sidesMeet(side, sideBuilt(*q)))
                        return;
                    const Verdict v = judge(p->shape, q->shape);
                    if (v == Verdict::Unsure) ok = false;
                    if (v == Verdict::Touching) touching.push_back({p, q});
                });
        if (!ok) {
            touching.resize(mark);
            continue;
        }
        p->parkAtOnce = true;
    }

    // New colliders that may meet one another: a pair Bullet would have to settle keeps both out of the
    // park, and one left out keeps out every new one near it that it could meet.
    bool freshMeet = false;
    for (int layer = 0; layer < 32; ++layer)
        if (((freshLayers >> layer) & 1u) && (st.layerMasks[layer] & freshLayers)) freshMeet = true;
    if (freshMeet) {
        std::sort(fresh.begin(), fresh.end(), [](const ColliderProxy* a, const ColliderProxy* b) {
            return a->shape.aabbMin.x < b->shape.aabbMin.x;
        });
        std::vector<JudgedPair> near;
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            ColliderProxy* a = fresh[i];
            const PairSide sa = sideToBe(st, *a);
            for (std::size_t j = i + 1;
                 j < fresh.size() && fresh[j]->shape.aabbMin.x <= a->shape.aabbMax.x + 2 * nearby; ++j) {
                ColliderProxy* b = fresh[j];
                if (!overlaps(a->shape, b->shape, nearby) || !sidesMeet(sa, sideToBe(st, *b))) continue;
                near.push_back({a, b});
                if (!a->parkAtOnce || !b->parkAtOnce || !overlaps(a->shape, b->shape, BroadphaseSlack))
                    continue;
                const Verdict v = judge(a->shape, b->shape);
                if (v == Verdict::Unsure) a->parkAtOnce = b->parkAtOnce = false;
                if (v == Verdict::Touching) touching.push_back({a, b});
            }
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (const JudgedPair& n : near)
                if (n.fresh->parkAtOnce != n.other->parkAtOnce) {
                    n.fresh->parkAtOnce = n.other->parkAtOnce = false;
                    changed = true;
                }
        }
    }

    // The pairs of the colliders that stay parked start touching now; their events follow the step.
    st.touching.reserve(st.touching.size() + touching.size());
    for (const JudgedPair& t : touching) {
        if (!t.fresh->parkAtOnce || (t.other->fresh && !t.other->parkAtOnce)) continue;
        st.touching.insert(pairKey(t.fresh, t.other));
        t.fresh->partners.push_back(t.other);
        t.other->partners.push_back(t.fresh);
        st.judgedEntered.push_back(
            {t.fresh, t.other, (t.fresh->shape.center + t.other->shape.center) * 0.5f});
    }
}

}  // namespace engine
