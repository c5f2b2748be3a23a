// Local notifications of the desktop game: the schedule kept as JSON in the save folder, each call
// logged with the "[notifications]" prefix; native alerts are logged too. The wall clock is the system's.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/notifications.h"

namespace engine {

/// Pending notifications whose time has come count as delivered (shown) until they are cleared.
class DesktopNotificationService : public platform::NotificationService {
  public:
    /// Name of the schedule file in the save folder.
    static constexpr std::string_view FileName = "notifications.json";

    /// One notification of the schedule.
    struct Entry {
        platform::LocalDateTime when;              ///< local date and time it is due
        platform::LocalNotification notification;  ///< what it shows
    };

    /// Keeps its schedule in `folder` (read now; a damaged file is moved aside, never overwritten).
    explicit DesktopNotificationService(std::filesystem::path folder);

    bool isInitialized() override { return m_initialized; }
    bool isRuntimeInitialized() override { return m_initialized; }
    void initializeRuntime() override;
    void scheduleLocalNotification(const platform::LocalDateTime& when,
                                   const platform::LocalNotification& notification) override;
    void cancelAllPendingLocalNotifications() override;
    void removeAllDeliveredNotifications() override;
    int applicationBadgeNumber() override;
    void showNativeAlert(std::string_view title, std::string_view message) override;

    /// Notifications not yet due, by due time.
    std::vector<Entry> pending();
    /// Notifications due and not cleared.
    std::vector<Entry> delivered();
    /// Path of the schedule file.
    std::filesystem::path file() const { return m_folder / FileName; }

  private:
    void deliverDue();
    void load();
    void save();

    std::filesystem::path m_folder;
    bool m_initialized = false;
    std::vector<Entry> m_pending;
    std::vector<Entry> m_delivered;
};

/// The system's local wall clock.
class SystemClock : public platform::LocalClock {
  public:
    platform::LocalDateTime now() override;
};

}  // namespace engine
