// Everything the recording back ends saw (log lines, sounds, haptics, service calls), in order, for tests
// and for the state dump.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// An event's fields, built key by key: nlohmann's nested initializer lists copy every value several
/// times over, which made recording one service call cost thousands of instructions.
/// fieldsOf("call", "play", "loop", true) == {{"call", "play"}, {"loop", true}}.
inline nlohmann::json fieldsOf() {
    return nlohmann::json::object();
}
template <class Value, class... Rest>
nlohmann::json fieldsOf(const char* key, Value&& value, Rest&&... rest) {
    nlohmann::json fields = fieldsOf(std::forward<Rest>(rest)...);
    fields.emplace(key, std::forward<Value>(value));
    return fields;
}

/// One recorded call or line.
struct RecordedEvent {
    int frame = 0;          ///< frame number (1-based) in which it happened; 0 before the first frame
    std::string kind;       ///< "log", "sound", "haptic", "java", "ads", "remote", "notification", ...
    nlohmann::json fields;  ///< the call's arguments (an object)
};

/// The event list of one run (each runtime owns one; see Runtime::recorder()).
class EventRecorder {
  public:
    /// Appends an event stamped with the current frame number.
    void record(std::string kind, nlohmann::json fields);
    /// Every event since the last clear.
    const std::vector<RecordedEvent>& events() const { return m_events; }
    /// Events with index >= `from` (for dumps that list what happened since the previous snapshot).
    std::vector<RecordedEvent> since(std::size_t from) const;
    /// Events of one kind.
    std::vector<RecordedEvent> ofKind(std::string_view kind) const;
    /// Forgets everything.
    void clear() { m_events.clear(); }
    /// Sets the frame number stamped on new events.
    void setFrame(int frame) { m_frame = frame; }

  private:
    std::vector<RecordedEvent> m_events;
    int m_frame = 0;
};

}  // namespace engine
