// The analytics service of tests and headless runs: every call recorded as an "analytics" event.
#pragma once

#include <string>
#include <vector>

#include "platform/analytics.h"

namespace engine {

/// Keeps the progression events it was sent.
class RecordingAnalyticsService : public platform::AnalyticsService {
  public:
    /// One progression event.
    struct Progression {
        platform::ProgressionStatus status;  ///< start, complete or fail
        std::string progression;             ///< progression name
    };

    void initialize() override;
    void addProgressionEvent(platform::ProgressionStatus status, std::string_view progression) override;

    /// Times initialize() was called.
    int initializeCount() const { return m_initialized; }
    /// Progression events in the order they were sent.
    const std::vector<Progression>& progressions() const { return m_progressions; }

  private:
    int m_initialized = 0;
    std::vector<Progression> m_progressions;
};

}  // namespace engine
