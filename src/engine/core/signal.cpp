#include "platform/signal.h"

#include <algorithm>

namespace platform {

Signal::ListenerId Signal::addListener(std::function<void()> listener) {
    Listener l;
    l.id = m_nextId++;
    l.plain = std::move(listener);
    m_listeners.push_back(std::move(l));
    return m_listeners.back().id;
}

Signal::ListenerId Signal::addBinding(Component* target, std::function<void(Component&)> call) {
    Listener l;
    l.id = m_nextId++;
    l.target = Ref<Component>(target);
    l.bound = true;
    l.call = std::move(call);
    m_listeners.push_back(std::move(l));
    return m_listeners.back().id;
}

void Signal::removeListener(ListenerId id) {
    for (auto& l : m_listeners)
        if (l.id == id) {
            if (m_firing > 0) {
                // Mark only: the firing loop is walking this list.
                l.id = 0;
                m_removedWhileFiring = true;
            } else {
                m_listeners.erase(std::find_if(m_listeners.begin(), m_listeners.end(),
                                               [id](const Listener& x) { return x.id == id; }));
            }
            return;
        }
}

void Signal::removeAllListeners() {
    if (m_firing > 0) {
        for (auto& l : m_listeners) l.id = 0;
        m_removedWhileFiring = true;
    } else {
        m_listeners.clear();
    }
}

void Signal::invoke() {
    // Ids of the listeners present now; listeners added meanwhile wait for the next fire.
    std::vector<ListenerId> ids;
    ids.reserve(m_listeners.size());
    for (const auto& l : m_listeners)
        if (l.id != 0) ids.push_back(l.id);
    ++m_firing;
    for (ListenerId id : ids) {
        // Look the listener up again each time: earlier listeners may have added or removed some.
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                               [id](const Listener& x) { return x.id == id; });
        if (it == m_listeners.end()) continue;
        if (!it->bound) {
            auto fn = it->plain;  // copy: the listener may remove itself
            if (fn) fn();
        } else if (Component* target = it->target.get()) {
            auto fn = it->call;
            if (fn) fn(*target);
        }
    }
    if (--m_firing == 0 && m_removedWhileFiring) {
        m_removedWhileFiring = false;
        std::erase_if(m_listeners, [](const Listener& l) { return l.id == 0; });
    }
}

}  // namespace platform
