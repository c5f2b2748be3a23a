/*
 * Clears and reschedules local notifications as the application wakes, pauses, resumes and quits.
 * Each of these hooks removes the shown ones and cancels the pending ones before anything new is
 * scheduled, so two series never overlap. The series is built from growing offsets, each passed to
 * ScheduleLocalNotification, which fills in the configured texts and adds the offset to the local
 * clock. Scheduling and cancelling do nothing while InitCheck reports false.
 */
#include "game/services/notification_manager.h"

#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/registry.h"

namespace game {

namespace {
platform::NotificationService& service() {
    return platform::NotificationService::current();
}
}  // namespace

platform::Ref<NotificationManager> NotificationManager::Instance;

void NotificationManager::onAwake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        platform::Log::warning("Notification Manager Already Exists");
        scene()->destroy(gameObject());  // the rest still runs for this one, this frame
    }
    // Comes before the two clears because cancelling passes through InitCheck and is skipped while
    // the service is not initialised.
    if (!service().isRuntimeInitialized()) service().initializeRuntime();
    RemoveAllDeliveredNotifications();
    CancelAllPendingLocalNotifications();
}

void NotificationManager::onApplicationPause(bool paused) {
    RemoveAllDeliveredNotifications();
    CancelAllPendingLocalNotifications();
    // On resume paused is false, so the clearing above leaves nothing pending until the next pause
    // or quit.
    if (paused) ScheduleRepeatLocalNotification();
}

void NotificationManager::onApplicationQuit() {
    RemoveAllDeliveredNotifications();
    CancelAllPendingLocalNotifications();
    // A quit that follows a pause replaces the paused series, so the intervals count from the
    // moment of quitting.
    ScheduleRepeatLocalNotification();
}

bool NotificationManager::InitCheck() {
    if (service().isInitialized()) return true;
    // Each failed check raises its own alert. ScheduleRepeatLocalNotification returns on failure
    // before its loop, so it causes one alert and not one per notification.
    if (DevMode) service().showNativeAlert("Alert", "Please initialize first.");
    return false;
}

void NotificationManager::ScheduleLocalNotification(int delHours, int delMinutes, int delSeconds) {
    if (!InitCheck()) return;
    platform::LocalNotification n;
    n.title = title;
    n.subtitle = subtitle;
    n.body = message;
    if (fakeNewUpdate) n.userInfo["newUpdate"] = true;
    n.categoryId = categoryId;
    // Read when scheduling, not when the notification appears: with a badge of 0 throughout the
    // loop, every notification of the series carries 1.
    n.badge = service().applicationBadgeNumber() + 1;
    const platform::LocalDateTime when =
        platform::LocalClock::current().now() + platform::TimeSpan::of(delHours, delMinutes, delSeconds);
    service().scheduleLocalNotification(when, n);
}

void NotificationManager::ScheduleRepeatLocalNotification() {
    if (!InitCheck()) return;
    const platform::TimeSpan step =
        platform::TimeSpan::of(repeatDelayHours, repeatDelayMinutes, repeatDelaySeconds);
    // Starts at one step, not zero, so nothing fires at once. With the defaults the series falls
    // at 8, 16, ... 512 hours, a little over 21 days; a count of 0 schedules nothing.
    platform::TimeSpan offset = step;
    for (int i = 0; i < totalRepeatNotificationsCount; ++i) {
        // Days fold into the hour count: 36 h steps pass 36, 72, ... hours.
        ScheduleLocalNotification(int(offset.totalHours()), offset.minutes(), offset.seconds());
        // With a step of 1 h 30 min, the first pass sends 1, 30, 0 and the second 3, 0, 0; the
        // cast to int drops the fraction that minutes() supplies.
        offset = offset + step;
    }
}

void NotificationManager::CancelAllPendingLocalNotifications() {
    if (!InitCheck()) return;
    service().cancelAllPendingLocalNotifications();
    if (DevMode) service().showNativeAlert("Alert", "Canceled all pending local notifications of this app.");
}

void NotificationManager::RemoveAllDeliveredNotifications() {
    service().removeAllDeliveredNotifications();
    if (DevMode) service().showNativeAlert("Alert", "Cleared all shown notifications of this app.");
}

HF_REGISTER_COMPONENT(NotificationManager, [](auto& t) {
    t.field("DevMode", &NotificationManager::DevMode);
    t.field("title", &NotificationManager::title);
    t.field("subtitle", &NotificationManager::subtitle);
    t.field("message", &NotificationManager::message);
    t.field("categoryId", &NotificationManager::categoryId);
    t.field("fakeNewUpdate", &NotificationManager::fakeNewUpdate);
    t.field("repeatDelayHours", &NotificationManager::repeatDelayHours);
    t.field("repeatDelayMinutes", &NotificationManager::repeatDelayMinutes);
    t.field("repeatDelaySeconds", &NotificationManager::repeatDelaySeconds);
    t.field("totalRepeatNotificationsCount", &NotificationManager::totalRepeatNotificationsCount);
    t.op("ScheduleRepeatLocalNotification", &NotificationManager::ScheduleRepeatLocalNotification);
    t.op("CancelAllPendingLocalNotifications", &NotificationManager::CancelAllPendingLocalNotifications);
    t.op("RemoveAllDeliveredNotifications", &NotificationManager::RemoveAllDeliveredNotifications);
    // Zero is allowed and means no reminders.
    t.invariant("totalRepeatNotificationsCount", "must not be negative",
                [](const NotificationManager& n) { return n.totalRepeatNotificationsCount >= 0; });
});

}  // namespace game
