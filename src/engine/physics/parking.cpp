// Parking: colliders that sleep far from everything awake leave Bullet's world and wait in a tree of bounds.
// Each step, what is awake claims a reach (its bounds as Bullet's broadphase may grow them in one step, plus
// what a dynamic body can travel); parked colliders inside a reach come back, sleeping, before the step, so
// Bullet makes their pairs exactly when it would have. Their objects are watched: any move or layer change
// brings them back before the next query or step.
#include "engine/physics/parking.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/state.h"

namespace engine {

using platform::Vector3;
using PA = PhysicsAccess;

namespace {

constexpr std::uint32_t LeafSize = 4;
constexpr std::size_t RecentLimit = 8;  // parked since the last build, searched one by one
constexpr int ParkAfterSteps = 30;      // a while out of every reach before parking (see ParkDistance)

Vector3 vmin(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 vmax(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

bool boxesOverlap(const Reach& r, Vector3 lo, Vector3 hi, float grow) {
    return r.lo.x - grow <= hi.x && lo.x <= r.hi.x + grow && r.lo.y - grow <= hi.y && lo.y <= r.hi.y + grow &&
           r.lo.z - grow <= hi.z && lo.z <= r.hi.z + grow;
}

// Where an awake collider may meet something in the coming step, and what.
Reach reachOf(const PhysicsState& st, const ColliderProxy& p, float dt) {
    Reach r{p.shape.aabbMin, p.shape.aabbMax};
    // The Bullet object that meets things for it: its own, or its dynamic body's compound.
    const btCollisionObject* o = p.btObject.get();
    const bool inCompound = !o && p.body && p.body->rigid;
    if (inCompound) o = p.body->rigid.get();
    if (const auto* h = o ? static_cast<const btDbvtProxy*>(o->getBroadphaseHandle()) : nullptr) {
        r.lo = vmin(r.lo, fromBt(h->m_aabbMin));
        r.hi = vmax(r.hi, fromBt(h->m_aabbMax));
        if (h->leaf) {
            r.lo = vmin(r.lo, fromBt(h->leaf->volume.Mins()));
            r.hi = vmax(r.hi, fromBt(h->leaf->volume.Maxs()));
        }
        r.side.group = std::uint32_t(h->m_collisionFilterGroup);
        r.side.mask = std::uint32_t(h->m_collisionFilterMask);
        r.side.body = p.body;
        r.side.trigger = !inCompound && p.builtTrigger;
        r.side.dynamic = p.body && p.body->dynamic();
        r.side.dynamicOnly = inCompound ? 0 : p.dynamicOnly;
        r.known = true;
    }
    const Vector3 size = r.hi - r.lo;
    // A moved box's new leaf in the broadphase: its bounds, a margin, and its half size times the
    // broadphase's velocity prediction on each axis.
    const float predict = 0.5f * float(st.broadphase.getVelocityPrediction());
    Vector3 grow{predict * size.x, predict * size.y, predict * size.z};
    float extra = BroadphaseSlack;
    if (p.body && p.body->rigid) {
        const btRigidBody& b = *p.body->rigid;
        const float speed = float(b.getLinearVelocity().length()) + st.gravity.magnitude() * dt;
        const Vector3 centre = (r.lo + r.hi) * 0.5f;
        const float arm =
            (centre - fromBt(b.getWorldTransform().getOrigin())).magnitude() + 0.5f * size.magnitude();
        extra += 2.0f * dt * (speed + float(b.getAngularVelocity().length()) * arm);
    }
    grow = grow + Vector3{extra, extra, extra};
    if (!(grow.x < 1e30f && grow.y < 1e30f && grow.z < 1e30f)) {
        grow = {1e30f, 1e30f, 1e30f};
        r.known = false;
    }
    r.lo = r.lo - grow;
    r.hi = r.hi + grow;
    return r;
}

// Whether Bullet would pair a parked collider with what a reach stands for.
bool canMeet(const Reach& r, const ColliderProxy& q) {
    if (!r.known) return true;
    PairSide side;
    side.body = q.body;
    side.trigger = q.builtTrigger;
    side.dynamic = q.body && q.body->dynamic();
    side.group = std::uint32_t(q.group);
    side.mask = std::uint32_t(q.mask);
    side.dynamicOnly = q.dynamicOnly;
    return sidesMeet(r.side, side);
}

void takeOutOfBullet(PhysicsState& st, ColliderProxy& p) {
    if (auto* r = btRigidBody::upcast(p.btObject.get()))
        st.world.removeRigidBody(r);
    else
        st.world.removeCollisionObject(p.btObject.get());
}

void parkCollider(PhysicsState& st, ColliderProxy& p) {
    p.parked = true;
    takeOutOfBullet(st, p);
    st.parked.add(&p);
    PA::watch(p.object->transform());
}

}  // namespace

void ParkedIndex::add(ColliderProxy* p) {
    ++m_count;
    if (p->treeSlot >= 0) {
        Item& it = m_items[std::size_t(p->treeSlot)];
        if (it.lo == p->shape.aabbMin && it.hi == p->shape.aabbMax && it.layer == p->builtLayer) {
            it.parked = true;  // back where the tree has it
            --m_stale;
            return;
        }
        it.proxy = nullptr;
        p->treeSlot = -1;
    }
    p->recentSlot = int(m_recent.size());
    m_recent.push_back({p->shape.aabbMin, p->shape.aabbMax, p, p->builtLayer, true});
}

void ParkedIndex::remove(ColliderProxy* p) {
    if (p->recentSlot >= 0) {
        const std::size_t at = std::size_t(p->recentSlot);
        m_recent[at] = m_recent.back();
        m_recent.pop_back();
        if (at < m_recent.size()) m_recent[at].proxy->recentSlot = int(at);
        p->recentSlot = -1;
        --m_count;
    } else if (p->treeSlot >= 0 && m_items[std::size_t(p->treeSlot)].parked) {
        m_items[std::size_t(p->treeSlot)].parked = false;
        ++m_stale;
        --m_count;
    }
}

void ParkedIndex::forget(ColliderProxy* p) {
    remove(p);
    if (p->treeSlot >= 0) m_items[std::size_t(p->treeSlot)].proxy = nullptr;
    p->treeSlot = -1;
}

bool ParkedIndex::bounds(Vector3& lo, Vector3& hi) {
    if (m_count == 0) return false;
    refresh();
    bool any = !m_nodes.empty();
    if (any) {
        lo = m_nodes[0].lo;
        hi = m_nodes[0].hi;
    }
    for (const Item& it : m_recent) {
        lo = any ? vmin(lo, it.lo) : it.lo;
        hi = any ? vmax(hi, it.hi) : it.hi;
        any = true;
    }
    return any;
}

void ParkedIndex::refresh() {
    if (m_recent.size() > RecentLimit || m_stale > RecentLimit + m_items.size() / 4) rebuild();
}

void ParkedIndex::rebuild() {
    std::vector<Item> items;
    items.reserve(m_count);
    for (Item& it : m_items) {
        if (it.parked)
            items.push_back(it);
        else if (it.proxy)
            it.proxy->treeSlot = -1;
    }
    for (Item& it : m_recent) {
        it.proxy->recentSlot = -1;
        items.push_back(it);
    }
    m_recent.clear();
    m_items = std::move(items);
    m_stale = 0;
    m_nodes.clear();
    if (!m_items.empty()) build(0, std::uint32_t(m_items.size()), 0);
    for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i].proxy->treeSlot = int(i);
}

std::uint32_t ParkedIndex::build(std::uint32_t begin, std::uint32_t end, int depth) {
    const std::uint32_t at = std::uint32_t(m_nodes.size());
    m_nodes.emplace_back();
    Vector3 lo = m_items[begin].lo, hi = m_items[begin].hi;
    std::uint32_t layers = 0;
    for (std::uint32_t i = begin; i < end; ++i) {
        lo = vmin(lo, m_items[i].lo);
        hi = vmax(hi, m_items[i].hi);
        layers |= 1u << m_items[i].layer;
    }
    m_nodes[at].lo = lo;
    m_nodes[at].hi = hi;
    m_nodes[at].layers = layers;
    if (end - begin <= LeafSize) {
        m_nodes[at].first = begin;
        m_nodes[at].count = end - begin;
        return at;
    }
    // Halve along the longest side, at the median of the centres.
    const Vector3 size = hi - lo;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    auto centre = [axis](const Item& it) {
        return axis == 0 ? it.lo.x + it.hi.x : axis == 1 ? it.lo.y + it.hi.y : it.lo.z + it.hi.z;
    };
    const std::uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(m_items.begin() + begin, m_items.begin() + mid, m_items.begin() + end,
                     [&](const Item& a, const Item& b) { return centre(a) < centre(b); });
    const std::uint32_t left = build(begin, mid, depth + 1);
    const std::uint32_t right = build(mid, end, depth + 1);
    m_nodes[at].first = left;
    m_nodes[at].right = right;
    return at;
}

void parkUnbuilt(PhysicsState& st, ColliderProxy& p) {
    p.parked = true;
    p.awake = false;
    p.awakeSteps = 0;
    p.farSteps = 0;
    st.parked.add(&p);
    PA::watch(p.object->transform());
}

void unpark(PhysicsState& st, ColliderProxy& p, bool backIntoBullet) {
    if (!p.parked) return;
    p.parked = false;
    st.parked.remove(&p);
    PA::unwatch(p.object->transform());
    const auto at =
        std::lower_bound(st.live.begin(), st.live.end(), p.order,
                         [](const ColliderProxy* q, std::uint64_t order) { return q->order < order; });
    st.live.insert(at, &p);
    if (!backIntoBullet) return;
    if (!p.btObject) {
        // Parked when it was new, before it had any: made now, and asleep as the others come back.
        if (p.rebuild || (p.body && p.body->dynamic())) {
            p.settingsDirty = true;  // the next step builds it
            return;
        }
        const int layer = p.builtLayer;
        const bool trigger = p.builtTrigger;
        buildCollider(st, p);
        p.awakeSteps = 0;
        if (p.object->layer() != layer || p.collider->isTrigger() != trigger) {
            // Changed while parked: made anew at the next pass, awake, as a parked object would be.
            p.rebuild = true;
            p.settingsDirty = true;
        }
        if (!p.btObject) return;
    } else if (auto* r = btRigidBody::upcast(p.btObject.get())) {
        st.world.addRigidBody(r, p.group, p.mask);
    } else {
        st.world.addCollisionObject(p.btObject.get(), p.group, p.mask);
    }
    btCollisionObject* o = p.btObject.get();
    // As it was when it left: asleep, with the bounds Bullet gave it then.
    o->forceActivationState(ISLAND_SLEEPING);
    st.world.updateSingleAabb(o);
}

void unparkAll(PhysicsState& st) {
    if (st.parked.size() == 0) return;
    for (ColliderProxy* p : st.ordered)
        if (p->parked) unpark(st, *p);
}

void wakeChangedParked(PhysicsState& st) {
    const std::uint64_t changes = platform::Transform::watchedChanges();
    if (changes == st.seenWatchedChanges) return;
    st.seenWatchedChanges = changes;
    if (st.parked.size() == 0) return;
    for (ColliderProxy* p : st.ordered)
        if (p->parked && (p->object->transform().worldVersion() != p->geomWorldVersion ||
                          p->object->layer() != p->builtLayer))
            unpark(st, *p);
}

void parkAndWake(PhysicsState& st, float dt) {
    std::vector<Reach>& reaches = st.reaches;
    reaches.clear();
    for (const ColliderProxy* p : st.awakeList) reaches.push_back(reachOf(st, *p, dt));

    // Whatever a reach touches and could meet comes back before the step.
    if (st.parked.size() > 0 && !reaches.empty()) {
        std::vector<ColliderProxy*>& back = st.scratch;
        back.clear();
        for (const Reach& r : reaches)
            st.parked.visit(
                r.known ? r.side.mask : ~0u,
                [&r](Vector3 lo, Vector3 hi) { return boxesOverlap(r, lo, hi, 0.0f); },
                [&](const ParkedIndex::Item& it) {
                    if (canMeet(r, *it.proxy)) back.push_back(it.proxy);
                });
        for (ColliderProxy* p : back) unpark(st, *p);
    }

    // Sleepers well out of every reach that could meet them leave Bullet.
    bool parkedAny = false;
    for (ColliderProxy* p : st.live) {
        if (p->awake || !p->btObject || p->rebuild || (p->body && p->body->dynamic())) continue;
        bool near = false;
        for (const Reach& r : reaches)
            if (boxesOverlap(r, p->shape.aabbMin, p->shape.aabbMax, ParkDistance) && canMeet(r, *p)) {
                near = true;
                break;
            }
        if (near) {
            p->farSteps = 0;
            continue;
        }
        if (++p->farSteps < ParkAfterSteps) continue;
        p->farSteps = 0;
        parkCollider(st, *p);
        parkedAny = true;
    }
    if (parkedAny) std::erase_if(st.live, [](const ColliderProxy* p) { return p->parked; });
}

}  // namespace engine
