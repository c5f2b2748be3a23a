/*
 * Records analytics calls as "analytics" events and keeps a count of initialisations and a list of
 * progressions for tests to inspect.
 */
#include "engine/services/recording/analytics_recording.h"

#include "engine/services/recording/recording.h"

namespace platform {

std::string_view progressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value outside the three enumerators. Leaving out a default label lets the
    // compiler warn when a new status is not handled.
    return "unknown";
}

}  // namespace platform

namespace engine {

void RecordingAnalyticsService::initialize() {
    ++m_initialized;
    recordEventWith("analytics", [](EventWriter& w) { w.field("call", "initialize"); });
}

void RecordingAnalyticsService::addProgressionEvent(platform::ProgressionStatus status,
                                                    std::string_view progression) {
    // The name is copied into a string because the caller's view may not outlive this call.
    m_progressions.push_back({status, std::string(progression)});
    recordEventWith("analytics", [&](EventWriter& w) {
        w.field("call", "progression")
            .field("status", platform::progressionStatusName(status))
            .field("progression", progression);
    });
}

}  // namespace engine
