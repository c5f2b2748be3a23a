// Scene signals: argument-less event lists with listeners bound in design data or added at run time.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene.h"

namespace platform {

/// An event without arguments; firing calls every listener in the order they were added.
class Signal {
  public:
    /// Identifies a listener for removal.
    using ListenerId = std::uint64_t;

    /// Adds a run-time listener.
    ListenerId addListener(std::function<void()> listener);
    /// Adds a listener bound to a component; it is skipped once that component is gone. Copies of the
    /// signal made by instantiation point the binding at the copied component.
    ListenerId addBinding(Component* target, std::function<void(Component&)> call);
    /// Removes a listener; safe while the signal is firing (a removed listener is not called).
    void removeListener(ListenerId id);
    /// Removes every listener.
    void removeAllListeners();
    /// Calls the listeners present when the fire began that have not been removed since.
    void invoke();
    /// Number of listeners.
    std::size_t listenerCount() const { return m_listeners.size(); }

  private:
    struct Listener {
        ListenerId id = 0;
        std::function<void()> plain;
        Ref<Component> target;
        bool bound = false;
        std::function<void(Component&)> call;
    };
    std::vector<Listener> m_listeners;
    ListenerId m_nextId = 1;
    int m_firing = 0;
    bool m_removedWhileFiring = false;
};

}  // namespace platform
