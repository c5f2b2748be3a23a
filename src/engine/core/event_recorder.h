// Everything the recording back ends saw (log lines, sounds, haptics, service calls), in order, for tests
// and for the state dump.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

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
