/*
 * Turns analytics calls into "analytics" events told apart by their "call" field, while the
 * service itself keeps a count of initializations and a list of progressions.
 */
#include "engine/services/analytics_recording.h"

#include "engine/scene/runtime.h"

namespace platform {

// The desktop service writes these same words to its events file, so changing one alters both
// outputs. A value outside the three cases gives "unknown".
std::string_view progressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "unknown";
}

}  // namespace platform

namespace engine {

void RecordingAnalyticsService::initialize() {
    ++m_initialized;
    recordEvent("analytics", {{"call", "initialize"}});
}

void RecordingAnalyticsService::addProgressionEvent(platform::ProgressionStatus status,
                                                    std::string_view progression) {
    m_progressions.push_back({status, std::string(progression)});
    recordEvent("analytics", {{"call", "progression"},
                              {"status", std::string(platform::progressionStatusName(status))},
                              {"progression", std::string(progression)}});
}

}  // namespace engine
