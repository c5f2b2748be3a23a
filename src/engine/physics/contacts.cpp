// Contact events. Bullet makes a manifold as soon as two bounding boxes overlap, so a pair starts touching
// only when one of its contact points has distance <= 0; it stays touching while its manifold keeps any point
// (Bullet drops points past a small breaking distance), which keeps resting contacts from firing again and
// again.
#include <algorithm>

#include "engine/physics/state.h"
#include "engine/scene/scene_internal.h"

namespace engine {

using platform::Collider;
using platform::Ref;

namespace {

// The collider a manifold side stands for; parts of a compound are told apart by the child index.
ColliderProxy* identify(const btCollisionObject* o, int childIndex) {
    const int role = o->getUserIndex2();
    if (role == RoleCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
    if (role != RoleCompound) return nullptr;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape->isCompound()) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderProxy*>(compound->getChildShape(childIndex)->getUserPointer());
}

void unlinkOneSide(ColliderProxy& from, const ColliderProxy* partner) {
    auto& list = from.partners;
    if (auto it = std::find(list.begin(), list.end(), partner); it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

}  // namespace

void forgetPairs(PhysicsState& st, ColliderProxy& p) {
    for (ColliderProxy* q : p.partners) {
        st.touching.erase(pairKey(&p, q));
        unlinkOneSide(*q, &p);
    }
    p.partners.clear();
}

namespace {

// The deepest point of a manifold that touches (distance <= 0); -1 when its shapes are only near.
int deepestPoint(const btPersistentManifold& m) {
    int deepest = -1;
    for (int j = 0; j < m.getNumContacts(); ++j) {
        const btScalar d = m.getContactPoint(j).getDistance();
        if (d <= 0 && (deepest < 0 || d < m.getContactPoint(deepest).getDistance())) deepest = j;
    }
    return deepest;
}

// Goes over Bullet's manifolds: pairs already touching are confirmed, pairs that start touching are
// linked and entered, with the middle of their deepest point.
void findContacts(PhysicsState& st, std::vector<std::uint64_t>& confirmed,
                  std::vector<EnteredPair>& entered) {
    const int count = st.dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = st.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!o0->isActive() && !o1->isActive()) continue;  // Bullet did not look at it: nothing changed
        if (m->getNumContacts() == 0) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        ColliderProxy* a = identify(o0, first.m_index0);
        ColliderProxy* b = identify(o1, first.m_index1);
        if (!a || !b || a == b) continue;
        const std::uint64_t key = pairKey(a, b);
        if (st.touching.count(key)) {
            confirmed.push_back(key);
            continue;
        }
        const int deepest = deepestPoint(*m);
        if (deepest < 0) continue;  // only near: bounds overlap, shapes do not
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        st.touching.insert(key);
        confirmed.push_back(key);
        a->partners.push_back(b);
        b->partners.push_back(a);
        entered.push_back(
            {a, b, fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5))});
    }
}

// Pairs with a side Bullet looked at this step and no contact left have separated.
void dropSeparated(PhysicsState& st, std::vector<std::uint64_t>& confirmed) {
    std::sort(confirmed.begin(), confirmed.end());
    for (ColliderProxy* p : st.awakeList) {
        for (std::size_t k = 0; k < p->partners.size();) {
            ColliderProxy* q = p->partners[k];
            const std::uint64_t key = pairKey(p, q);
            if (std::binary_search(confirmed.begin(), confirmed.end(), key)) {
                ++k;
                continue;
            }
            st.touching.erase(key);
            p->partners[k] = p->partners.back();
            p->partners.pop_back();
            unlinkOneSide(*q, p);
        }
    }
}

// Each side hears of the other, on its own object, in collider creation order. Handlers may disable,
// move or destroy anything; everything is looked up again per delivery.
void deliver(const std::vector<EnteredPair>& entered, std::vector<ContactDelivery>& deliveries) {
    deliveries.reserve(entered.size() * 2);
    // One side of every pair first, then the other: many new colliders entering one old one (arrows
    // put into a wall at once) then give two runs already in order, which merge in one pass.
    for (int side = 0; side < 2; ++side)
        for (const EnteredPair& e : entered) {
            const bool trigger = e.a->builtTrigger || e.b->builtTrigger;
            const ColliderProxy* receiver = side == 0 ? e.a : e.b;
            const ColliderProxy* other = side == 0 ? e.b : e.a;
            deliveries.push_back({Ref<Collider>(receiver->collider), Ref<Collider>(other->collider),
                                  receiver->order, other->order, trigger, e.point});
        }
    // Sorted by small keys, not the deliveries themselves: their references are costly to move.
    struct Key {
        std::uint64_t receiver, other;
        std::uint32_t index;
    };
    const auto before = [](const Key& x, const Key& y) {
        return x.receiver != y.receiver ? x.receiver < y.receiver : x.other < y.other;
    };
    std::vector<Key> keys;
    keys.reserve(deliveries.size());
    std::vector<std::size_t> runs{0};  // where each ascending run starts
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        keys.push_back({deliveries[i].receiverOrder, deliveries[i].otherOrder, std::uint32_t(i)});
        if (i > 0 && before(keys[i], keys[i - 1])) runs.push_back(i);
    }
    if (runs.size() > 4) {
        std::sort(keys.begin(), keys.end(), before);
    } else {
        for (std::size_t r = 1; r < runs.size(); ++r)
            std::inplace_merge(keys.begin(), keys.begin() + std::ptrdiff_t(runs[r]),
                               r + 1 < runs.size() ? keys.begin() + std::ptrdiff_t(runs[r + 1]) : keys.end(),
                               before);
    }
    for (const Key& key : keys) {
        const ContactDelivery& d = deliveries[key.index];
        Collider* receiver = d.receiver.get();
        Collider* other = d.other.get();
        if (!receiver || !other) continue;
        platform::SceneObject* object = receiver->gameObject();
        if (!object || !object->activeInHierarchy()) continue;
        const auto components = object->components();
        for (const auto& c : components) {
            if (SceneAccess::destroyed(*c) || SceneAccess::destructionPending(*c) || !d.other.get()) continue;
            if (d.trigger)
                c->onTriggerEnter(*other);
            else
                c->onCollisionEnter(platform::Collision{other, d.point});
            if (!object->activeInHierarchy()) break;
        }
    }
    deliveries.clear();  // drops the references before the room is kept
}

}  // namespace

void processContacts(PhysicsState& st) {
    std::vector<std::uint64_t>& confirmed = st.confirmed;  // pairs still touching; few, so a sorted vector
    confirmed.clear();
    // The lists keep their room from step to step; a handler that runs a step of its own gets fresh ones.
    std::vector<EnteredPair> entered = std::move(st.enteredScratch);
    std::vector<ContactDelivery> deliveries = std::move(st.deliveryScratch);
    entered.clear();
    deliveries.clear();
    findContacts(st, confirmed, entered);
    // New colliders that started parked: their pairs were judged before the step.
    entered.insert(entered.end(), st.judgedEntered.begin(), st.judgedEntered.end());
    st.judgedEntered.clear();
    dropSeparated(st, confirmed);
    if (!entered.empty()) deliver(entered, deliveries);
    st.enteredScratch = std::move(entered);
    st.deliveryScratch = std::move(deliveries);
}

}  // namespace engine
