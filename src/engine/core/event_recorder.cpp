#include "engine/core/event_recorder.h"

namespace engine {

void EventRecorder::record(std::string kind, nlohmann::json fields) {
    if (!fields.is_object()) fields = nlohmann::json::object();
    m_events.push_back({m_frame, std::move(kind), std::move(fields)});
}

std::vector<RecordedEvent> EventRecorder::since(std::size_t from) const {
    if (from >= m_events.size()) return {};
    return {m_events.begin() + static_cast<std::ptrdiff_t>(from), m_events.end()};
}

std::vector<RecordedEvent> EventRecorder::ofKind(std::string_view kind) const {
    std::vector<RecordedEvent> out;
    for (const auto& e : m_events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

}  // namespace engine
