// Local notifications: cleared and cancelled at start and on return, one series scheduled on pause and
// quit, the series' dates and badge, the not-initialised path and the developer alerts.
#include <gtest/gtest.h>

#include "game/services/notification_manager.h"
#include "game/services/service_fixture.h"

using game::NotificationManager;
using platform::LocalDateTime;

namespace {

// Fixes the clock, creates a NotificationManager and then drives it by pause, resume, quit or
// direct scheduling calls. Results are read from the recording notification service: its ordered
// calls, the pending notifications and the alerts. Creation already clears and cancels, so tests
// that look at a later step empty the recorder first. The pending list belongs to the service and
// outlives a manager or a restart.
class NotificationTest : public testsupport::ServiceFixture {
  protected:
    // Due dates are worked out from this clock, so it is set before any manager exists, and
    // offsets can then be compared to the second.
    NotificationTest() { services.clock.set(Start); }

    // The configure step runs before the created hook, so flags such as DevMode already count
    // during creation. It is a plain function pointer, so only lambdas without captures can be
    // passed.
    NotificationManager* make(void (*configure)(NotificationManager&) = [](NotificationManager&) {}) {
        return spawn<NotificationManager>("Notifications", configure);
    }
    // Hours, minutes and seconds from the start of every pending notification.
    std::vector<std::int64_t> pendingOffsets() const {
        // Each entry is the due time minus Start in seconds: 06:15 on 29 February gives 28800,
        // which is 8 hours.
        std::vector<std::int64_t> out;
        for (const auto& p : services.notifications.pending()) out.push_back((p.when - Start).totalSeconds);
        return out;
    }
    // Service calls other than the polls.
    static std::vector<std::string> serviceCalls() {
        // The polls are matched by full name because applicationBadgeNumber does not share the
        // "is" prefix of the other two.
        std::vector<std::string> out;
        for (const auto& c : calls("notification"))
            if (c != "isInitialized" && c != "isRuntimeInitialized" && c != "applicationBadgeNumber")
                out.push_back(c);
        return out;
    }

    // Late evening on the day before a leap day, so that adding hours crosses midnight, 29
    // February and the end of the month.
    static constexpr LocalDateTime Start{2024, 2, 28, 22, 15, 0};
};

TEST_F(NotificationTest, CreationStartsTheRuntimeThenClearsAndCancels) {
    make();
    EXPECT_EQ(serviceCalls(),
              (std::vector<std::string>{"initializeRuntime", "removeAllDelivered", "cancelAllPending"}));
    engine::Runtime::current()->recorder().clear();
    spawn<NotificationManager>("Again");  // the runtime is up now: not started twice
    EXPECT_EQ(serviceCalls(), (std::vector<std::string>{"removeAllDelivered", "cancelAllPending"}));
}

TEST_F(NotificationTest, SeriesFallOneIntervalApartFromOneIntervalOn) {
    struct Case {
        const char* name;
        int hours, minutes, seconds, count;
        std::vector<std::int64_t> firstOffsets;  // seconds from now
        std::int64_t lastOffset;
    };
    // Notification k, counted from 1, is due k intervals from now, so nothing is due at once. With
    // 8 hours and 64 notifications the last falls at 64 x 8 = 512 hours. A single field may exceed
    // its usual range, as 36 hours and 90 seconds do.
    const Case cases[] = {
        {"defaults, 8 h x 64", 8, 0, 0, 64, {8 * 3600, 16 * 3600, 24 * 3600}, 512 * 3600},
        {"1 h 30 min", 1, 30, 0, 3, {5400, 10800, 16200}, 16200},
        {"36 h folds days into hours", 36, 0, 0, 2, {36 * 3600, 72 * 3600}, 72 * 3600},
        {"90 s", 0, 0, 90, 2, {90, 180}, 180},
        {"count 0", 8, 0, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Creation cancels everything pending, which removes the series that the previous row left
        // in the shared service.
        NotificationManager* n = make();
        n->repeatDelayHours = c.hours;
        n->repeatDelayMinutes = c.minutes;
        n->repeatDelaySeconds = c.seconds;
        n->totalRepeatNotificationsCount = c.count;
        n->ScheduleRepeatLocalNotification();
        auto offsets = pendingOffsets();
        // Stops the test on a wrong count, since the loop below indexes offsets by position and no
        // row lists more first offsets than its count.
        ASSERT_EQ(offsets.size(), std::size_t(c.count));
        for (std::size_t i = 0; i < c.firstOffsets.size(); ++i) EXPECT_EQ(offsets[i], c.firstOffsets[i]) << i;
        // The row with count 0 leaves the list empty, where back() would be undefined.
        if (!offsets.empty()) {
            EXPECT_EQ(offsets.back(), c.lastOffset);
        }
    }
}

TEST_F(NotificationTest, NotificationsCarryTheTextsAndOneBadgeNumber) {
    NotificationManager* n = make([](NotificationManager& m) {
        m.title = "Climb!";
        m.subtitle = "The wall waits";
        m.message = "Come back";
        m.categoryId = "reminder";
        m.repeatDelayHours = 36;
        m.totalRepeatNotificationsCount = 3;
    });
    // With 2 on the application badge, each of the three notifications carries 3. The number is
    // one above the current badge and does not rise along the series.
    services.notifications.setBadgeNumber(2);
    n->ScheduleRepeatLocalNotification();
    const auto& pending = services.notifications.pending();
    ASSERT_EQ(pending.size(), 3u);
    // 22:15 on 28 February 2024 plus 36 h: a leap day in between.
    EXPECT_EQ(pending[0].when, (LocalDateTime{2024, 3, 1, 10, 15, 0}));
    for (const auto& p : pending) {
        EXPECT_EQ(p.notification.title, "Climb!");
        EXPECT_EQ(p.notification.subtitle, "The wall waits");
        EXPECT_EQ(p.notification.body, "Come back");
        EXPECT_EQ(p.notification.categoryId, "reminder");
        EXPECT_EQ(p.notification.badge, 3);
        EXPECT_EQ(p.notification.userInfo, (std::map<std::string, bool>{{"newUpdate", true}}));
    }
    // With the flag off the userInfo map is left empty. The single notification is due one minute
    // after 22:15 and joins the end of the pending list.
    n->fakeNewUpdate = false;
    n->ScheduleLocalNotification(0, 1, 0);
    EXPECT_TRUE(services.notifications.pending().back().notification.userInfo.empty());
    EXPECT_EQ(services.notifications.pending().back().when, (LocalDateTime{2024, 2, 28, 22, 16, 0}));
}

TEST_F(NotificationTest, PauseAndQuitLeaveOneSeriesPendingAndResumeLeavesNone) {
    make([](NotificationManager& m) { m.totalRepeatNotificationsCount = 5; });
    // Set after creation, which would have cleared it; the zero found later is therefore the work
    // of the pause.
    services.notifications.setDeliveredCount(2);
    engine::Runtime::current()->recorder().clear();

    rt->applicationPause(true);
    EXPECT_EQ(serviceCalls(), (std::vector<std::string>{"removeAllDelivered", "cancelAllPending", "schedule",
                                                        "schedule", "schedule", "schedule", "schedule"}));
    EXPECT_EQ(services.notifications.deliveredCount(), 0);

    // Quitting after a pause schedules the series again. Without cancelling first there would be
    // ten pending instead of five.
    rt->applicationQuit();
    EXPECT_EQ(services.notifications.pending().size(), 5u) << "the first series was cancelled first";

    rt->applicationPause(false);
    EXPECT_TRUE(services.notifications.pending().empty());
    rt->applicationPause(true);
    EXPECT_EQ(services.notifications.pending().size(), 5u);
}

TEST_F(NotificationTest, UninitialisedServiceSchedulesAndCancelsNothingButStillClears) {
    // Must come before creation, because that is when the manager tries to start the runtime.
    services.notifications.setInitializationSucceeds(false);
    NotificationManager* n = make([](NotificationManager& m) { m.DevMode = true; });
    // Start-up is attempted and delivered notifications are cleared regardless, but cancelling
    // needs an initialised service. In its place comes the second alert, so no cancelAllPending
    // appears.
    EXPECT_EQ(serviceCalls(),
              (std::vector<std::string>{"initializeRuntime", "removeAllDelivered", "alert", "alert"}));
    EXPECT_EQ(services.notifications.alerts(),
              (std::vector<std::string>{"Alert: Cleared all shown notifications of this app.",
                                        "Alert: Please initialize first."}));
    engine::Runtime::current()->recorder().clear();
    rt->applicationPause(true);
    n->ScheduleLocalNotification(1, 0, 0);
    EXPECT_TRUE(recorded("notification", "schedule").empty());
    EXPECT_TRUE(recorded("notification", "cancelAllPending").empty());
    // The one clear comes from the pause; the direct scheduling call that follows adds none.
    EXPECT_EQ(recorded("notification", "removeAllDelivered").size(), 1u);
    EXPECT_FALSE(n->InitCheck());
}

// The alerts come in the order of the work: first the clearing, then the cancelling.
TEST_F(NotificationTest, DevModeAlertsAfterEachClearAndCancel) {
    make([](NotificationManager& m) { m.DevMode = true; });
    EXPECT_EQ(services.notifications.alerts(),
              (std::vector<std::string>{"Alert: Cleared all shown notifications of this app.",
                                        "Alert: Canceled all pending local notifications of this app."}));
}

TEST_F(NotificationTest, SecondManagerWarnsAndGoesButStillClearsFirst) {
    // A series of one makes a handled pause exactly three calls, so a pause handled by both
    // managers would be plain to see.
    auto oneNotification = [](NotificationManager& m) { m.totalRepeatNotificationsCount = 1; };
    NotificationManager* first = make(oneNotification);
    engine::Runtime::current()->recorder().clear();
    platform::Ref<platform::SceneObject> second = make(oneNotification)->gameObject();
    EXPECT_TRUE(logs.contains("Notification Manager Already Exists", platform::LogLevel::Warning));
    // The duplicate clears and cancels before it goes, but does not start the runtime again, as
    // the first manager has already done so.
    EXPECT_EQ(serviceCalls(), (std::vector<std::string>{"removeAllDelivered", "cancelAllPending"}));
    // A pause before the duplicate is gone is handled once, by the first manager.
    engine::Runtime::current()->recorder().clear();
    rt->applicationPause(true);
    EXPECT_EQ(serviceCalls(),
              (std::vector<std::string>{"removeAllDelivered", "cancelAllPending", "schedule"}));
    rt->runFrame();
    EXPECT_FALSE(second) << "destroyed at the end of the frame";
    EXPECT_EQ(NotificationManager::Instance.get(), first);
}

}  // namespace
