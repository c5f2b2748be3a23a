// The tracking slots behind every reference (platform/handle.h): a slot's generation moves on when its
// owner is destroyed, so a reference to it reads as absent from then on.
#include <cstdint>
#include <vector>

#include "platform/handle.h"

namespace platform {

namespace {
// A value that is never destroyed: objects that outlive the program's statics still find it.
template <class T>
union Lasting {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
    // The browser build's libc++ has no constexpr vector; its empty vector is all zero bits, which is
    // what the zero-initialised global already holds.
    constexpr Lasting() {}
#else
    constexpr Lasting() : value() {}
#endif
    ~Lasting() {}
    T value;
};
// The tracking slots: generations by slot (what detail::slotTable shows) and the slots free for reuse.
// Globals with constant initialisation, so no access checks a first-use guard.
constinit Lasting<std::vector<std::uint32_t>> g_slots;
constinit Lasting<std::vector<std::uint32_t>> g_free;
auto& g_generations = g_slots.value;
auto& g_freeSlots = g_free.value;
}  // namespace

// ---- Tracked ----

Tracked::Tracked() {
    acquireSlot();
}
Tracked::Tracked(const Tracked&) {
    acquireSlot();
}
Tracked::~Tracked() {
    markDestroyed();
}

void Tracked::acquireSlot() {
    if (!g_freeSlots.empty()) {
        m_slot = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        m_slot = static_cast<std::uint32_t>(g_generations.size());
        g_generations.push_back(1);
        detail::slotTable = {g_generations.data(), g_generations.size()};
    }
    m_generation = g_generations[m_slot];
}

void Tracked::renewTracking() {
    if (!m_released) return;
    m_released = false;
    acquireSlot();
}

void Tracked::markDestroyed() {
    if (m_released) return;
    m_released = true;
    if (++g_generations[m_slot] == 0) g_generations[m_slot] = 1;
    g_freeSlots.push_back(m_slot);
}

}  // namespace platform
