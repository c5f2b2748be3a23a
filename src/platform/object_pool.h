// Memory for scene objects and components: blocks of a few sizes, handed out from free lists and
// carved from larger slabs, so making and freeing objects (a template copied every frame, a level
// spawned at the start of a play) rarely reaches the general allocator.
#pragma once

#include <cstddef>
#include <new>

namespace platform::detail {

/// A block of at least `bytes` bytes, aligned for any scene object or component.
void* poolAllocate(std::size_t bytes);
/// Gives back a block from poolAllocate of the same size.
void poolFree(void* block, std::size_t bytes) noexcept;

/// Standard allocator over the pool (for std::allocate_shared of objects and components). The pool
/// belongs to the game's thread, like the tracking slots: objects are made and freed there.
template <class T>
class PoolAllocator {
  public:
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "the pool's blocks are max_align_t aligned");
        return static_cast<T*>(poolAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { poolFree(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform::detail
