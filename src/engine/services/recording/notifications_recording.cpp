/*
 * Answers notification requests from plain member state and records them as "notification" events.
 * Scheduling appends to a list in memory that cancelling empties. Nothing here moves an entry from
 * pending to delivered, so the delivered count is whatever the setter gave it. The clock is
 * independent of the service and records nothing.
 */
#include "engine/services/recording/notifications_recording.h"

#include <cmath>

#include "engine/scene/runtime.h"
#include "platform/time.h"

namespace engine {

namespace {
void record(nlohmann::json fields) {
    recordEvent("notification", std::move(fields));
}
}  // namespace

nlohmann::json notificationJson(const platform::LocalNotification& n) {
    // Starts as an explicit object, so a notification without user info gives {} and not null.
    nlohmann::json userInfo = nlohmann::json::object();
    for (const auto& [k, v] : n.userInfo) userInfo[k] = v;
    return {{"title", n.title},     {"subtitle", n.subtitle},   {"body", n.body},
            {"userInfo", userInfo}, {"category", n.categoryId}, {"badge", n.badge}};
}

bool RecordingNotificationService::isInitialized() {
    record({{"call", "isInitialized"}, {"result", m_initialized}});
    return m_initialized;
}

bool RecordingNotificationService::isRuntimeInitialized() {
    record({{"call", "isRuntimeInitialized"}, {"result", m_runtime}});
    return m_runtime;
}

void RecordingNotificationService::initializeRuntime() {
    m_runtime = true;
    // The runtime flag is set even when initialisation is made to fail. A service already marked
    // ready stays ready, and serviceReady reports the resulting state.
    if (m_initSucceeds) m_initialized = true;
    record({{"call", "initializeRuntime"}, {"serviceReady", m_initialized}});
}

void RecordingNotificationService::scheduleLocalNotification(
    const platform::LocalDateTime& when, const platform::LocalNotification& notification) {
    m_pending.push_back({when, notification});
    nlohmann::json fields = notificationJson(notification);
    fields["call"] = "schedule";
    fields["when"] = when.toString();
    record(std::move(fields));
}

void RecordingNotificationService::cancelAllPendingLocalNotifications() {
    // Recorded before the list is cleared, or the count would read 0.
    record({{"call", "cancelAllPending"}, {"cancelled", m_pending.size()}});
    m_pending.clear();
}

void RecordingNotificationService::removeAllDeliveredNotifications() {
    // Recorded before the reset for the same reason.
    record({{"call", "removeAllDelivered"}, {"removed", m_delivered}});
    m_delivered = 0;
}

int RecordingNotificationService::applicationBadgeNumber() {
    record({{"call", "applicationBadgeNumber"}, {"result", m_badge}});
    return m_badge;
}

void RecordingNotificationService::showNativeAlert(std::string_view title, std::string_view message) {
    m_alerts.push_back(std::string(title) + ": " + std::string(message));
    record({{"call", "alert"}, {"title", std::string(title)}, {"message", std::string(message)}});
}

platform::LocalDateTime RecordingClock::now() {
    // Drops the fraction, so a real time of 2.9 adds 2 to the start.
    const auto elapsed = static_cast<std::int64_t>(std::floor(platform::Time::realtimeSinceStartup()));
    return m_start + platform::TimeSpan{elapsed};
}

}  // namespace engine
