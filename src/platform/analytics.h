// The analytics service: progression events.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Status of a progression event.
enum class ProgressionStatus { Start, Complete, Fail };

/// Name of a status as sent ("start", "complete", "fail").
std::string_view progressionStatusName(ProgressionStatus status);

/// Receives the game's analytics events; a back end is installed by the engine.
class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;

    /// Starts the service with its own settings.
    virtual void initialize() = 0;
    /// Sends a progression event for a named progression.
    virtual void addProgressionEvent(ProgressionStatus status, std::string_view progression) = 0;

    /// The service in use (the engine's recording service when none was installed).
    static AnalyticsService& current();
    /// Installs the service (null restores the default); the caller keeps ownership.
    static void setCurrent(AnalyticsService* service);
};

}  // namespace platform
