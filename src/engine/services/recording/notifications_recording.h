// Local notifications and the wall clock of tests and headless runs: every call recorded as a
// "notification" event, the schedule kept in memory, the clock set by hand.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/notifications.h"

namespace engine {

/// JSON of a notification (title, subtitle, body, userInfo, category, badge).
nlohmann::json notificationJson(const platform::LocalNotification& n);

/// Keeps the pending schedule and the delivered list; initialisation can be made to fail.
class RecordingNotificationService : public platform::NotificationService {
  public:
    /// One scheduled notification.
    struct Scheduled {
        platform::LocalDateTime when;              ///< local date and time it is due
        platform::LocalNotification notification;  ///< what it shows
    };

    bool isInitialized() override;
    bool isRuntimeInitialized() override;
    void initializeRuntime() override;
    void scheduleLocalNotification(const platform::LocalDateTime& when,
                                   const platform::LocalNotification& notification) override;
    void cancelAllPendingLocalNotifications() override;
    void removeAllDeliveredNotifications() override;
    int applicationBadgeNumber() override;
    void showNativeAlert(std::string_view title, std::string_view message) override;

    /// Whether initializeRuntime() makes the service ready (default true).
    void setInitializationSucceeds(bool succeeds) { m_initSucceeds = succeeds; }
    /// Marks the runtime and the service initialised (or not) without a call.
    void setInitialized(bool initialized) { m_runtime = m_initialized = initialized; }
    /// Sets the icon's badge number.
    void setBadgeNumber(int badge) { m_badge = badge; }
    /// Pretends some notifications were delivered (shown in the notification list).
    void setDeliveredCount(int count) { m_delivered = count; }

    /// Pending notifications in the order they were scheduled.
    const std::vector<Scheduled>& pending() const { return m_pending; }
    /// Notifications shown in the list.
    int deliveredCount() const { return m_delivered; }
    /// Alerts shown, as "title: message".
    const std::vector<std::string>& alerts() const { return m_alerts; }

  private:
    bool m_runtime = false;
    bool m_initialized = false;
    bool m_initSucceeds = true;
    int m_badge = 0;
    int m_delivered = 0;
    std::vector<Scheduled> m_pending;
    std::vector<std::string> m_alerts;
};

/// A clock that reads a set moment plus the run's (simulated) real time, so headless runs are repeatable.
class RecordingClock : public platform::LocalClock {
  public:
    /// The moment a run starts at unless set otherwise.
    static constexpr platform::LocalDateTime DefaultStart{2024, 1, 1, 9, 0, 0};

    platform::LocalDateTime now() override;
    /// Sets the moment that real time 0 of the run reads as.
    void set(const platform::LocalDateTime& start) { m_start = start; }

  private:
    platform::LocalDateTime m_start = DefaultStart;
};

}  // namespace engine
