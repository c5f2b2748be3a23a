/*
 * Lets components leave and rejoin an ordered list while a pass walks it by index. Leaving only
 * marks the entry; endPass does the removal, so indices never shift down mid-pass.
 */
#include "engine/scene/update_list.h"

#include <algorithm>

#include "platform/assert.h"

namespace engine {

void UpdateList::leave(platform::Component& c) {
    if (c.m_updateListing != Listing::Listed) return;
    c.m_updateListing = Listing::Leaving;
    m_leaving = true;
}

void UpdateList::rejoin(platform::Component& c) {
    if (c.m_updateListing == Listing::Leaving) {
        c.m_updateListing = Listing::Listed;  // still in its place
        return;
    }
    // A listed component must not be inserted twice; only one that is out reaches the search
    // below.
    if (c.m_updateListing == Listing::Listed) return;
    c.m_updateListing = Listing::Listed;
    const auto at = std::upper_bound(
        m_items.begin(), m_items.end(), c.m_updateOrder,
        [](std::uint64_t order, const platform::Component* item) { return order < item->m_updateOrder; });
    const auto index = static_cast<std::size_t>(at - m_items.begin());
    m_items.insert(at, &c);
    // The insertion moved later entries up by one. With m_next at 3 and an insertion at 1, entry
    // 2, already visited, now sits at 3, so m_next becomes 4.
    if (m_passLimit != 0 && index < m_next) ++m_next;  // behind the pass: its turn is over
}

void UpdateList::beginPass() {
    m_next = 0;
    m_passLimit = s_lastPlace;
}

void UpdateList::endPass(bool hookless) {
    m_passLimit = 0;
    // Skips the sweep when nothing can have to go.
    if (!hookless && (m_late || !m_leaving)) return;
    const bool late = m_late;
    std::erase_if(m_items, [late](platform::Component* c) {
        if (late) return c->m_noLateUpdate;
        if (c->m_updateListing == Listing::Leaving) {
            c->m_updateListing = Listing::Out;
            return true;
        }
        return c->m_noUpdate;
    });
    if (!late) m_leaving = false;
}

}  // namespace engine
