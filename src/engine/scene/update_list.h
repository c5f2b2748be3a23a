// The components an update pass visits, in the order they joined. A component whose update has
// nothing to do may leave and come back later: it takes its old place again, so the order in which
// updates run never changes, and a pass visits only the components that have work.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/assert.h"
#include "platform/scene.h"

namespace engine {

class UpdateList {
  public:
    /// `late`: the list of late updates (components leave only the list of updates).
    explicit UpdateList(bool late) : m_late(late) {}

    /// Appends a component that just joined the scene; it gets its place in the order now (one place
    /// for every list, since a component joins them all at once). One whose class has no hook for this
    /// list is left out.
    void push_back(platform::Component* c) {
        if (c->m_updateOrder == 0) c->m_updateOrder = ++s_lastPlace;
        if (m_late ? c->m_noLateUpdate : c->m_noUpdate) return;
        HF_ASSERT(m_items.empty() || m_items.back()->m_updateOrder < c->m_updateOrder);
        m_items.push_back(c);
    }
    /// Takes a component out from the end of the current (or next) pass on; it is not visited meanwhile.
    void leave(platform::Component& c);
    /// Puts a component that left back at its place. During a pass it is visited in this pass when its
    /// place lies ahead of the pass.
    void rejoin(platform::Component& c);
    /// Removes every component for which `gone` holds (never during a pass), looking only at those
    /// whose place in the order is `fromPlace` or later.
    template <class Pred>
    void eraseIf(Pred gone, std::uint64_t fromPlace = 0) {
        const auto from = std::lower_bound(
            m_items.begin(), m_items.end(), fromPlace,
            [](const platform::Component* c, std::uint64_t place) { return c->m_updateOrder < place; });
        m_items.erase(std::remove_if(from, m_items.end(), gone), m_items.end());
    }
    void clear() { m_items.clear(); }
    /// Room for `more` components behind the listed ones (grown as push_back grows it).
    void makeRoom(std::size_t more) {
        if (m_items.capacity() - m_items.size() < more)
            m_items.reserve(std::max(m_items.size() + more, 2 * m_items.capacity()));
    }
    std::size_t size() const { return m_items.size(); }

    /// Starts a pass over the components that joined before it: those joining during the pass wait
    /// for the next one.
    void beginPass();
    /// The next component of the pass, or null when the pass is over. Components that are leaving
    /// are not returned.
    platform::Component* next() {
        while (m_next < m_items.size()) {
            platform::Component* c = m_items[m_next];
            if (c->m_updateOrder > m_passLimit) break;
            ++m_next;
            if (m_late || c->m_updateListing == Listing::Listed) return c;
        }
        return nullptr;
    }
    /// Ends the pass; `hookless`: some component turned out to have no hook for this list.
    void endPass(bool hookless);

  private:
    using Listing = platform::Component::UpdateListing;
    // Places only grow, over every scene of the process: a list compares places of its own components only.
    inline static constinit std::uint64_t s_lastPlace = 0;

    std::vector<platform::Component*> m_items;  // by place in the order
    const bool m_late;
    bool m_leaving = false;         // some component asked to leave
    std::size_t m_next = 0;         // index of the next component the pass visits
    std::uint64_t m_passLimit = 0;  // a pass visits places up to this one; 0 between passes
};

}  // namespace engine
