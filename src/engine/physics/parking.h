// Parked colliders: those that sleep far from anything awake leave Bullet's world, so a wall of stuck arrows
// costs the step nothing; they come back before anything awake could reach them. The queries find them
// through a bounding-volume tree of their bounds.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace engine {

struct ColliderProxy;

/// Bullet's contact threshold, shape and tree margins, and room: what a reach adds to a collider's bounds.
inline constexpr float BroadphaseSlack = 0.2f;
/// How far beyond every reach a sleeper must stay to be parked, so that what the climber passes does not
/// come and go every step.
inline constexpr float ParkDistance = 1.0f;

/// Bounds of the parked colliders: a tree, plus a short list of those parked since it was built.
class ParkedIndex {
  public:
    struct Item {
        platform::Vector3 lo, hi;        // the collider's world bounds when it was parked
        ColliderProxy* proxy = nullptr;  // null once the collider is gone
        int layer = 0;
        bool parked = false;  // false: taken out since the tree was built
    };

    /// Adds a collider that has just been parked (its bounds and layer are read now).
    void add(ColliderProxy* p);
    /// Takes out a collider that leaves the park; its tree slot is kept for when it comes back unchanged.
    void remove(ColliderProxy* p);
    /// Takes out a collider for good (it leaves the world).
    void forget(ColliderProxy* p);
    /// Parked colliders.
    std::size_t size() const { return m_count; }
    /// Bounds of every parked collider (or of more); false when none is parked.
    bool bounds(platform::Vector3& lo, platform::Vector3& hi);

    /// Calls `visit(item)` for every parked item on a layer in `layers` whose bounds pass `test(lo, hi)`;
    /// `test` must pass any box that contains a box it passes (nodes hold the union of their items).
    template <class Test, class Visit>
    void visit(std::uint32_t layers, Test&& test, Visit&& visit) {
        if (m_count == 0) return;
        refresh();
        for (const Item& it : m_recent)
            if (onLayers(it, layers) && test(it.lo, it.hi)) visit(it);
        if (m_nodes.empty()) return;
        std::uint32_t stack[128];  // the tree halves at every level: far deeper than it can get
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& n = m_nodes[stack[--top]];
            if (!(n.layers & layers) || !test(n.lo, n.hi)) continue;
            if (n.count > 0) {
                for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
                    const Item& it = m_items[i];
                    if (it.parked && onLayers(it, layers) && test(it.lo, it.hi)) visit(it);
                }
            } else {
                stack[top++] = n.right;
                stack[top++] = n.first;
            }
        }
    }

  private:
    struct Node {
        platform::Vector3 lo, hi;
        std::uint32_t first = 0;   // leaf: first item; inner: left child
        std::uint32_t count = 0;   // leaf: items; inner: 0
        std::uint32_t right = 0;   // inner: right child
        std::uint32_t layers = 0;  // layers of its items, one bit each
    };
    static bool onLayers(const Item& it, std::uint32_t layers) { return (layers >> it.layer) & 1u; }
    void refresh();
    void rebuild();
    std::uint32_t build(std::uint32_t begin, std::uint32_t end, int depth);

    std::vector<Item> m_items;   // tree order
    std::vector<Node> m_nodes;   // m_nodes[0] is the root
    std::vector<Item> m_recent;  // parked since the tree was built
    std::size_t m_count = 0;     // parked, in the tree or recent
    std::size_t m_stale = 0;     // tree items no longer parked
};

}  // namespace engine
