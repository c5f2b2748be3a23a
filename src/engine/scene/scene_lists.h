// Helpers of the scene's passes over its lists (activation, destruction, parenting).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// A pass's copy of a list, pushed on a snapshot stack of the scene and popped when the pass ends.
// Entries are read by index: passes nested inside (run by hooks) push on top and may move the stack.
template <class T>
struct Snapshot {
    template <class List>
    Snapshot(std::vector<T*>& stack, const List& list) : stack(stack), first(stack.size()) {
        for (const auto& entry : list) stack.push_back(&*entry);
        last = stack.size();
    }
    ~Snapshot() { stack.resize(first); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::vector<T*>& stack;
    std::size_t first;
    std::size_t last = 0;
};

// Removes the first entry equal to `value`, keeping the order of the others.
template <class List, class T>
void eraseValue(List& v, const T* value) {
    const auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}

}  // namespace engine
