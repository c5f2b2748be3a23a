// Local notifications with a native alert dialog, and the local wall clock they are scheduled by.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// A span of time in whole seconds (may be negative).
struct TimeSpan {
    /// Total length in seconds.
    std::int64_t totalSeconds = 0;

    /// Span of hours, minutes and seconds (each may exceed its usual range).
    static TimeSpan of(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) {
        return {hours * 3600 + minutes * 60 + seconds};
    }
    /// Whole hours, truncated toward zero (days are folded in).
    std::int64_t totalHours() const { return totalSeconds / 3600; }
    /// Minutes component, -59..59.
    int minutes() const { return int((totalSeconds / 60) % 60); }
    /// Seconds component, -59..59.
    int seconds() const { return int(totalSeconds % 60); }
    /// Sum of two spans.
    TimeSpan operator+(TimeSpan o) const { return {totalSeconds + o.totalSeconds}; }
    /// Same length.
    bool operator==(const TimeSpan&) const = default;
};

/// A local calendar date and time of day, to the second.
struct LocalDateTime {
    int year = 2000;  ///< e.g. 2024
    int month = 1;    ///< 1-12
    int day = 1;      ///< 1-31
    int hour = 0;     ///< 0-23
    int minute = 0;   ///< 0-59
    int second = 0;   ///< 0-59

    /// Seconds since 1970-01-01 00:00:00 of the same (zone-less) calendar.
    std::int64_t toEpochSeconds() const;
    /// The date and time at a count of seconds since 1970-01-01 00:00:00.
    static LocalDateTime fromEpochSeconds(std::int64_t seconds);
    /// This moment moved by a span.
    LocalDateTime operator+(TimeSpan span) const {
        return fromEpochSeconds(toEpochSeconds() + span.totalSeconds);
    }
    /// Span from `o` to this moment.
    TimeSpan operator-(const LocalDateTime& o) const { return {toEpochSeconds() - o.toEpochSeconds()}; }
    /// "YYYY-MM-DDTHH:MM:SS".
    std::string toString() const;
    /// Parses "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T); empty on bad text.
    static std::optional<LocalDateTime> parse(std::string_view text);
    /// Same moment.
    bool operator==(const LocalDateTime&) const = default;
};

/// What one local notification shows.
struct LocalNotification {
    std::string title;                     ///< first line
    std::string subtitle;                  ///< second line
    std::string body;                      ///< message text
    std::map<std::string, bool> userInfo;  ///< extra entries handed back when the player opens it
    std::string categoryId;                ///< category (actions, channel) it belongs to
    int badge = 0;                         ///< application icon badge number once it is delivered
};

/// Schedules and clears the application's local notifications; a back end is installed by the engine.
class NotificationService {
  public:
    virtual ~NotificationService() = default;

    /// True when the notification service is ready to schedule.
    virtual bool isInitialized() = 0;
    /// True when the mobile-services runtime has been started.
    virtual bool isRuntimeInitialized() = 0;
    /// Starts the mobile-services runtime (which starts the notification service).
    virtual void initializeRuntime() = 0;
    /// Schedules one notification for a local date and time.
    virtual void scheduleLocalNotification(const LocalDateTime& when,
                                           const LocalNotification& notification) = 0;
    /// Cancels every pending notification of the application.
    virtual void cancelAllPendingLocalNotifications() = 0;
    /// Clears every delivered notification of the application from the notification list.
    virtual void removeAllDeliveredNotifications() = 0;
    /// The application icon's badge number.
    virtual int applicationBadgeNumber() = 0;
    /// Shows a native alert dialog with one dismiss button.
    virtual void showNativeAlert(std::string_view title, std::string_view message) = 0;

    /// The service in use (the engine's recording service when none was installed).
    static NotificationService& current();
    /// Installs the service (null restores the default); the caller keeps ownership.
    static void setCurrent(NotificationService* service);
};

/// The local wall clock (date and time of day where the player is).
class LocalClock {
  public:
    virtual ~LocalClock() = default;

    /// The current local date and time.
    virtual LocalDateTime now() = 0;

    /// The clock in use (the engine's recording clock when none was installed).
    static LocalClock& current();
    /// Installs the clock (null restores the default); the caller keeps ownership.
    static void setCurrent(LocalClock* clock);
};

}  // namespace platform
