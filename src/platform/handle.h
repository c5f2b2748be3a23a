// Generation-checked references to scene objects and components: a reference to something that has been
// destroyed reads as absent, never as freed memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/assert.h"

namespace engine {
class SceneAccess;
}

namespace platform {

class Tracked;

namespace detail {

/// Generation of every tracking slot; a slot's generation moves on when its owner is destroyed. A plain
/// pointer and count (set up before any code runs, so reading them checks no first-use guard); the
/// table itself grows in the engine.
struct SlotTable {
    const std::uint32_t* generations = nullptr;
    std::size_t count = 0;
};
inline constinit SlotTable slotTable;

/// True while the thing that took this slot at this generation has not been destroyed.
inline bool slotAlive(std::uint32_t slot, std::uint32_t generation) {
    return slot < slotTable.count && slotTable.generations[slot] == generation;
}

/// Collects references copied while a template is being instantiated, so they can be pointed at the copies.
class RefRemapper {
  public:
    virtual ~RefRemapper() = default;
    /// Records a freshly copied reference that may need remapping.
    virtual void record(void* ref, void (*remap)(void* ref, RefRemapper& remapper)) = 0;
    /// Forgets a recorded reference that is going away before the instantiation ends.
    virtual void forget(void* ref) = 0;
    /// The copy of `original`, or null when it was not part of the copied tree.
    virtual Tracked* copyOf(const Tracked* original) const = 0;
};

/// The remapper of the instantiation in progress on this thread, if any.
inline RefRemapper*& activeRemapper() {
    thread_local RefRemapper* remapper = nullptr;
    return remapper;
}

}  // namespace detail

/// Base of everything a reference can point at: owns a tracking slot while it lives.
class Tracked {
  public:
    Tracked();
    Tracked(const Tracked&);
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked();

    /// False once destroyed: every reference to it then reads as absent.
    bool isAlive() const { return detail::slotAlive(m_slot, m_generation); }
    /// Slot in the tracking table.
    std::uint32_t trackingSlot() const { return m_slot; }
    /// Generation this object holds its slot at.
    std::uint32_t trackingGeneration() const { return m_generation; }

  protected:
    /// Makes every reference to this object read as absent; the memory stays valid.
    void markDestroyed();

  private:
    friend class engine::SceneAccess;
    void acquireSlot();
    /// A destroyed object's memory taken into use again: a new slot, so references to what it was stay
    /// absent.
    void renewTracking();
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
    bool m_released = false;
};

/// A reference to a scene object or component that reads as absent once its target is destroyed.
template <class T>
class Ref {
  public:
    /// Absent reference.
    Ref() = default;
    /// Absent reference.
    Ref(std::nullptr_t) {}
    /// Reference to a live target (or absent for null).
    Ref(T* target) { assign(target); }
    /// Converting reference (e.g. from a derived component type).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        assign(other.get());
    }
    /// Copies; inside an instantiation the copy may be pointed at the copied target.
    Ref(const Ref& other) : m_target(other.m_target), m_slot(other.m_slot), m_generation(other.m_generation) {
        if (auto* r = detail::activeRemapper(); r && m_target) r->record(this, &Ref::remap);
    }
    /// Copies without remapping.
    Ref& operator=(const Ref& other) = default;
    ~Ref() {
        if (auto* r = detail::activeRemapper(); r && m_target) r->forget(this);
    }

    /// The target, or null when absent or destroyed.
    T* get() const { return m_target && detail::slotAlive(m_slot, m_generation) ? m_target : nullptr; }
    /// The target; asserts that it is present.
    T* operator->() const {
        T* t = get();
        HF_ASSERT(t != nullptr);
        return t;
    }
    /// The target; asserts that it is present.
    T& operator*() const { return *operator->(); }
    /// True while the target exists.
    explicit operator bool() const { return get() != nullptr; }
    /// Same target (two absent references are equal).
    bool operator==(const Ref& o) const { return get() == o.get(); }
    /// Same target as a raw pointer.
    bool operator==(const T* o) const { return get() == o; }
    /// Forgets the target.
    void reset() { *this = Ref(); }
    /// Raw target pointer regardless of liveness (for identity only, never dereference).
    T* rawTarget() const { return m_target; }

  private:
    friend class engine::SceneAccess;  // points copies at their objects without a temporary reference
    void assign(T* target) {
        m_target = target;
        if (target) {
            const Tracked* t = target;
            m_slot = t->trackingSlot();
            m_generation = t->trackingGeneration();
        }
    }
    static void remap(void* self, detail::RefRemapper& remapper) {
        auto* ref = static_cast<Ref*>(self);
        if (Tracked* copy = remapper.copyOf(ref->m_target)) ref->assign(static_cast<T*>(copy));
    }

    T* m_target = nullptr;
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

}  // namespace platform
