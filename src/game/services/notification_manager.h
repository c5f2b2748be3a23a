// Keeps reminder notifications pending only while the game is not in use: a fixed series is scheduled
// whenever the application goes to the background or quits, and everything is cleared when it comes back.
#pragma once

#include <string>

#include "platform/handle.h"
#include "platform/scene.h"

namespace game {

/// Schedules and clears the game's local notifications around pause, resume and quit.
class NotificationManager : public platform::ComponentOf<NotificationManager> {
  public:
    static constexpr std::string_view TypeName = "NotificationManager";

    /// The manager (the first one created).
    static platform::Ref<NotificationManager> Instance;

    bool DevMode = false;                     ///< native alert after each clear or cancel, and when not ready
    std::string title = "Demo Notification";  ///< notification title
    std::string subtitle = "Demo Notification Subtitle";  ///< notification subtitle
    std::string message = "Demo notification message";    ///< notification body
    std::string categoryId;                               ///< category passed to the service
    bool fakeNewUpdate = true;                            ///< add the user-info entry "newUpdate" = true
    int repeatDelayHours = 8;                             ///< interval between notifications: hours
    int repeatDelayMinutes = 0;                           ///< interval: minutes
    int repeatDelaySeconds = 0;                           ///< interval: seconds
    int totalRepeatNotificationsCount = 64;               ///< notifications in a series

    /// If the service is ready, schedules one notification at now plus the span.
    void ScheduleLocalNotification(int delHours, int delMinutes, int delSeconds);
    /// If the service is ready, schedules the whole series, one interval apart from one interval on.
    void ScheduleRepeatLocalNotification();
    /// If the service is ready, cancels every pending notification of the game.
    void CancelAllPendingLocalNotifications();
    /// Clears every shown notification of the game (no readiness test).
    void RemoveAllDeliveredNotifications();
    /// Whether the notification service is initialised; with DevMode, says so in an alert when not.
    bool InitCheck();

    void onAwake() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;
};

}  // namespace game
