// Service back ends: remote settings from file and command line, house-ad loading and events, the
// desktop notification schedule and analytics files, wall-clock arithmetic, and which back ends answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/event_recorder.h"
#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "engine/services/services.h"

using engine::RemoteValues;
using platform::LocalDateTime;
using platform::TimeSpan;

namespace {

// Drives the service back ends through their public calls and checks the results in values,
// handler events, captured log lines and files on disk. Tests that touch files start from a folder
// emptied here, one name per test, so leftovers of an earlier run are not read. Time moves in two
// ways: the ad tests run frames of a Runtime, while the notification test sets the RecordingClock
// that the DesktopFiles fixture puts in place as the current LocalClock. The last test swaps whole
// sets of services and then replaces the Runtime, to show what does not outlive a run.
std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::path(testing::TempDir()) / ("holdfast-services-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A file that cannot be opened gives an empty string, so a search in the result fails instead of
// throwing.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RemoteValues, OverridesWinOverTheFileAndBadInputChangesNothing) {
    const auto dir = freshDir("remote");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loadFile reads it.
    std::ofstream(dir / RemoteValues::FileName) << R"({"UseAds": true, "Speed": 2.5, "Name": "x"})";
    engine::LogCapture logs;
    RemoteValues v;
    // Values are held as text whatever their JSON type: true and 2.5 are found as "true" and
    // "2.5".
    EXPECT_TRUE(v.loadFile(dir / RemoteValues::FileName));
    EXPECT_EQ(v.find("UseAds"), "true");
    EXPECT_EQ(v.find("Speed"), "2.5");
    EXPECT_TRUE(v.addOverride("UseAds=false"));
    // Nothing after the equals sign is a valid, empty value; it differs from a missing key.
    EXPECT_TRUE(v.addOverride("Empty="));
    EXPECT_EQ(v.find("UseAds"), "false");
    EXPECT_EQ(v.find("Empty"), "");
    // Refused are a text without an equals sign, one with an empty key, and an empty one.
    for (const char* bad : {"UseAds", "=true", ""}) EXPECT_FALSE(v.addOverride(bad)) << bad;
    EXPECT_TRUE(logs.contains("expected KEY=VALUE"));

    // An array is no usable value. The load as a whole fails, the set stays empty, and the log
    // gives the path of the offending key.
    std::ofstream(dir / "bad.json") << R"({"UseAds": [1]})";
    RemoteValues fromBad;
    EXPECT_FALSE(fromBad.loadFile(dir / "bad.json"));
    EXPECT_TRUE(fromBad.all().empty());
    EXPECT_TRUE(logs.contains("/UseAds: expected a boolean, number or string"));
    EXPECT_TRUE(RemoteValues().loadFile(dir / "absent.json")) << "no file is no error";
}

TEST(RemoteValues, BooleanSpellings) {
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    // Letter case does not matter. A text outside these spellings gives nullopt rather than false,
    // so a caller can tell "no" from "not a boolean"; "2" is not taken as true for being nonzero.
    const Case cases[] = {{"true", true}, {"TRUE", true},     {"1", true},         {"on", true},
                          {"yes", true},  {"false", false},   {"0", false},        {"Off", false},
                          {"no", false},  {"", std::nullopt}, {"2", std::nullopt}, {"truthy", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(RemoteValues::parseBool(c.text), c.value) << c.text;
}

TEST(DesktopRemoteConfig, NonBooleanValueFallsBackAndWarnsOnce) {
    engine::LogCapture logs;
    engine::DesktopRemoteConfig config;
    config.values().set("UseAds", "perhaps");
    // "perhaps" is no boolean, so each call gets back the default it passed in, true and then
    // false.
    EXPECT_TRUE(config.getBool("UseAds", true));
    EXPECT_FALSE(config.getBool("UseAds", false));
    EXPECT_FALSE(config.getBool("Missing", false));
    // One line for all three reads: the bad value is not reported again, and the missing key falls
    // back without a warning of its own.
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST(HouseAds, InterstitialLoadsAfterStartAndReloadsAfterEachShow) {
    engine::Runtime rt;
    // The test makes no update call on the service; its timers move with the frames of the Runtime
    // above.
    engine::DesktopAdsService ads;  // interstitial after 3 s, reload 3 s after each show
    EXPECT_FALSE(ads.isInterstitialAdReady());
    // At 60 frames a second this is about 2.98 s, just short of the 3 s; the next frame completes
    // them.
    rt.runFrames(179);
    EXPECT_FALSE(ads.isInterstitialAdReady());
    rt.runFrames(1);
    ASSERT_TRUE(ads.isInterstitialAdReady());
    ads.showInterstitialAd();
    EXPECT_TRUE(ads.view().interstitialVisible);
    EXPECT_FALSE(ads.isInterstitialAdReady()) << "one at a time";
    // The reload counts from the show, not from the close: its 3 s pass while the ad is still
    // open, so the next one is ready as soon as this one closes.
    rt.runFrames(180);
    ads.closeInterstitial();
    EXPECT_TRUE(ads.isInterstitialAdReady());
}

TEST(HouseAds, ClosingRaisesTheEventsARealServiceRaises) {
    engine::Runtime rt;
    engine::LogCapture logs;
    engine::DesktopAdsService ads;
    std::vector<std::string> events;
    // The event is captured by value because the loop variable is gone by the time a handler runs.
    for (auto e : {platform::AdEvent::RewardedAdCompleted, platform::AdEvent::RewardedAdSkipped,
                   platform::AdEvent::InterstitialAdCompleted})
        ads.subscribe(e, [&events, e](const std::string& network, const std::string&) {
            // An entry reads "event@network", so the comparison below checks the order, the kind
            // and the network name together.
            events.push_back(std::string(platform::adEventName(e)) + "@" + network);
        });
    rt.runFrames(300);  // everything loaded
    ads.showInterstitialAd();
    ads.closeInterstitial();
    ads.closeInterstitial();  // already closed: nothing more
    ads.showRewardedAd();
    // One second into an ad of five leaves four, and closing it with time left counts as skipped.
    rt.runFrames(60);
    EXPECT_NEAR(ads.view().rewardedSecondsLeft, 4.0, 1e-3);
    ads.closeRewarded();
    // Three more seconds, so that another rewarded ad is loaded before the next show.
    rt.runFrames(180);
    ads.showRewardedAd();
    // 300 frames are the full five seconds; with the countdown run out, the close counts as
    // completed.
    rt.runFrames(300);
    ads.closeRewarded();
    EXPECT_EQ(events,
              (std::vector<std::string>{"interstitialAdCompleted@HouseAds", "rewardedAdSkipped@HouseAds",
                                        "rewardedAdCompleted@HouseAds"}));
    ads.showBannerAd(platform::BannerPosition::Bottom);
    EXPECT_TRUE(ads.view().bannerVisible);
    ads.hideBannerAd();
    EXPECT_FALSE(ads.view().bannerVisible);
    EXPECT_TRUE(logs.contains("[ads] banner shown at the bottom"));
}

TEST(AdsService, HandlersMayUnsubscribeWhileAnEventIsRaised) {
    engine::RecordingAdsService ads;
    int first = 0, second = 0;
    // Declared ahead of the subscription and captured by reference, because the id is known only
    // once subscribe has returned.
    platform::AdsService::HandlerId firstId = 0;
    firstId = ads.subscribe(platform::AdEvent::InterstitialAdCompleted,
                            [&](const std::string&, const std::string&) {
                                ++first;
                                ads.unsubscribe(firstId);
                            });
    ads.subscribe(platform::AdEvent::InterstitialAdCompleted,
                  [&](const std::string&, const std::string&) { ++second; });
    // In the first event the first handler removes itself and the second must still be called. The
    // next event reaches the second alone, and the skipped event reaches neither, which gives
    // counts of 1 and 2.
    ads.simulate(platform::AdEvent::InterstitialAdCompleted);
    ads.simulate(platform::AdEvent::InterstitialAdCompleted);
    ads.simulate(platform::AdEvent::RewardedAdSkipped);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(ads.handlerCount(platform::AdEvent::InterstitialAdCompleted), 1u);
    // Ids never repeat across services, so an old id cannot remove a newer service's handler.
    engine::RecordingAdsService other;
    auto id =
        other.subscribe(platform::AdEvent::RewardedAdSkipped, [](const std::string&, const std::string&) {});
    EXPECT_NE(id, firstId);
    // An id this service did not hand out is ignored, and its own handler stays.
    other.unsubscribe(firstId);
    EXPECT_EQ(other.handlerCount(platform::AdEvent::RewardedAdSkipped), 1u);
}

// Puts a settable clock in place of the current one, so schedules and timestamps do not depend on
// the day the tests run.
class DesktopFiles : public testing::Test {
  protected:
    DesktopFiles() { platform::LocalClock::setCurrent(&clock); }
    // The destructor body runs before the members are destroyed, so the clock is taken out while
    // it still exists.
    ~DesktopFiles() override { platform::LocalClock::setCurrent(nullptr); }
    engine::Runtime runtime;
    engine::RecordingClock clock;
    engine::LogCapture logs;
};

TEST_F(DesktopFiles, NotificationScheduleSurvivesARestartAndDueOnesCountAsDelivered) {
    const auto dir = freshDir("notifications");
    const LocalDateTime start{2024, 1, 1, 9, 0, 0};
    clock.set(start);
    platform::LocalNotification n;
    n.title = "Climb";
    n.badge = 3;
    n.userInfo["newUpdate"] = true;
    {
        // The block ends this service before a second one opens the same folder, which stands for
        // a restart; all that passes between them is the file.
        engine::DesktopNotificationService service(dir);
        service.initializeRuntime();
        // The two fall due at 17:00 and at 01:00 the next day.
        service.scheduleLocalNotification(start + TimeSpan::of(8, 0, 0), n);
        service.scheduleLocalNotification(start + TimeSpan::of(16, 0, 0), n);
    }
    EXPECT_NE(readFile(dir / "notifications.json").find("2024-01-01T17:00:00"), std::string::npos);
    EXPECT_TRUE(logs.contains("[notifications] scheduled \"Climb\" for 2024-01-01T17:00:00 (badge 3)"));

    clock.set(start + TimeSpan::of(10, 0, 0));  // the player comes back after ten hours
    // It is now 19:00. On loading, the one for 17:00 counts as delivered and the one for 01:00
    // stays pending.
    engine::DesktopNotificationService service(dir);
    ASSERT_EQ(service.delivered().size(), 1u);
    EXPECT_EQ(service.delivered()[0].notification.userInfo.at("newUpdate"), true);
    ASSERT_EQ(service.pending().size(), 1u);
    // The badge is the number the notification carries, not a sum: both have 3, and the answer is
    // 3.
    EXPECT_EQ(service.applicationBadgeNumber(), 3);
    service.removeAllDeliveredNotifications();
    service.cancelAllPendingLocalNotifications();
    EXPECT_EQ(service.applicationBadgeNumber(), 0);
    // A third service reads the folder while the second still lives, so the cancelling must
    // already have been written to disk.
    EXPECT_TRUE(engine::DesktopNotificationService(dir).pending().empty());
}

TEST_F(DesktopFiles, DamagedScheduleIsMovedAsideNotOverwritten) {
    const auto dir = freshDir("notifications-damaged");
    // Well-formed JSON, but "tomorrow" is not a date, so the damage shows only when the entry is
    // read.
    std::ofstream(dir / "notifications.json") << R"({"pending": [{"when": "tomorrow"}]})";
    engine::DesktopNotificationService service(dir);
    EXPECT_TRUE(service.pending().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "notifications.json.damaged"));
    EXPECT_TRUE(logs.contains("notifications.json: expected", platform::LogLevel::Warning));
}

TEST_F(DesktopFiles, AnalyticsEventsAreAppendedAsJsonLines) {
    const auto dir = freshDir("analytics");
    engine::DesktopAnalyticsService analytics(dir);
    analytics.initialize();
    analytics.addProgressionEvent(platform::ProgressionStatus::Start, "game");
    // A second service on the same folder adds its line behind the existing two instead of
    // starting the file anew, and it writes without initialize having been called on it.
    engine::DesktopAnalyticsService(dir).addProgressionEvent(platform::ProgressionStatus::Complete, "game");
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    // Each line has to be a complete JSON value by itself; parse throws on a broken one, which
    // fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "initialize");
    EXPECT_EQ(lines[1]["status"], "start");
    EXPECT_EQ(lines[2]["status"], "complete");
    EXPECT_EQ(lines[2]["progression"], "game");
    // This test does not set the clock, so this is the time a new RecordingClock starts with.
    EXPECT_EQ(lines[2]["time"], "2024-01-01T09:00:00");
}

TEST(LocalDateTime, CalendarArithmeticAndText) {
    struct Case {
        LocalDateTime from;
        TimeSpan span;
        LocalDateTime to;
    };
    // The cases cross a leap day, the same month end in a common year, a year end, and 1970
    // backwards. 512 hours are 21 days and 8 hours, so January 1 becomes January 22, 08:00.
    const Case cases[] = {
        {{2024, 2, 28, 22, 15, 0}, TimeSpan::of(36, 0, 0), {2024, 3, 1, 10, 15, 0}},
        {{2023, 2, 28, 23, 0, 0}, TimeSpan::of(1, 0, 0), {2023, 3, 1, 0, 0, 0}},
        {{2024, 12, 31, 23, 59, 59}, TimeSpan::of(0, 0, 1), {2025, 1, 1, 0, 0, 0}},
        {{2024, 1, 1, 0, 0, 0}, TimeSpan::of(512, 0, 0), {2024, 1, 22, 8, 0, 0}},
        {{1970, 1, 1, 0, 0, 0}, TimeSpan::of(0, 0, -1), {1969, 12, 31, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString());
        EXPECT_EQ(c.from + c.span, c.to);
        EXPECT_EQ(c.to - c.from, c.span);
        EXPECT_EQ(LocalDateTime::parse(c.to.toString()), c.to);
    }
    // A day the month does not have is refused, not carried over into March. The next line accepts
    // a blank in place of the T.
    EXPECT_EQ(LocalDateTime::parse("2024-02-30T10:00:00"), std::nullopt);
    EXPECT_EQ(LocalDateTime::parse("2024-02-29 10:00:00"), (LocalDateTime{2024, 2, 29, 10, 0, 0}));
    const TimeSpan s = TimeSpan::of(49, 30, 15);
    // Hours are not cut at a day, so 49 stays 49; minutes and seconds are what remains below the
    // next larger unit.
    EXPECT_EQ(s.totalHours(), 49);
    EXPECT_EQ(s.minutes(), 30);
    EXPECT_EQ(s.seconds(), 15);
}

TEST(Services, InstalledBackEndsAnswerAndOverridesApplyAtOnce) {
    // Held by pointer so that the test can end this run and begin another further down.
    auto runtime = std::make_unique<engine::Runtime>();
    engine::RecordingServices& s = engine::Services::installRecording();
    EXPECT_EQ(&platform::AdsService::current(), &s.ads);
    EXPECT_EQ(&platform::JavaBridge::current(), &s.java);
    EXPECT_EQ(&platform::LocalClock::current(), &s.clock);
    EXPECT_FALSE(platform::RemoteConfig::current().getBool("UseAds", false));
    EXPECT_TRUE(engine::Services::addRemoteOverride("UseAds=true"));
    EXPECT_TRUE(platform::RemoteConfig::current().getBool("UseAds", false));
    EXPECT_FALSE(engine::Services::addRemoteOverride("nonsense"));

    const auto dir = freshDir("install");
    // Comes before installDesktop, whose analytics file is then expected in this folder.
    engine::Services::setSaveDir(dir);
    engine::DesktopServices& d = engine::Services::installDesktop();
    EXPECT_EQ(&platform::NotificationService::current(), &d.notifications);
    EXPECT_TRUE(platform::RemoteConfig::current().getBool("UseAds", false)) << "overrides carry over";
    EXPECT_EQ(d.analytics.file(), dir / "analytics.jsonl");

    engine::Services::uninstall();
    engine::Services::clearRemoteOverrides();
    // With nothing installed the platform still answers, from a built-in recording set.
    EXPECT_FALSE(platform::RemoteConfig::current().getBool("UseAds", false));
    platform::AnalyticsService::current().initialize();
    // The built-in set that just answered does not count as installed, so there is none to report.
    EXPECT_EQ(engine::Services::recording(), nullptr);

    // Back ends, overrides and the save folder belong to one run: the next run starts with none.
    engine::Services::installRecording();
    EXPECT_TRUE(engine::Services::addRemoteOverride("UseAds=true"));
    // Reset first: a plain assignment would build the second Runtime while the first is still
    // alive.
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>();
    EXPECT_EQ(engine::Services::recording(), nullptr);
    EXPECT_FALSE(platform::RemoteConfig::current().getBool("UseAds", false));
    EXPECT_EQ(engine::Services::saveDir(), std::filesystem::path("."));
}

}  // namespace
