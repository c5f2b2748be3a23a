// What input scripts and the command line can reach in a headless run of the shipped game: timed store
// writes, the time scale, switching a component or an object, ad service events, the emulated phone's
// vibrator, a notification service that never starts, and duplicate singletons in a copy of the data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/program_run.h"

namespace {

using namespace program_run;

const std::string StartButton = "Canvas/Start Panel/Start Button";

// Writes `events` (a JSON array) as a script in `tmp` and plays it on the shipped data.
json playEvents(const TempDir& tmp, int frames, const std::string& events, const std::string& extra = "",
                const fs::path& data = HOLDFAST_DATA_DIR) {
    const fs::path script = tmp.path / "script.json";
    std::ofstream(script) << R"({"store": {"FirstRun": {"int": 0}}, "events": )" << events << "}";
    return playShipped(tmp, frames, script, "", extra, data);
}

// Recorded events of `kind` whose `key` is `value`, as the frames they happened in.
std::vector<int> framesOf(const json& snapshot, const std::string& kind, const std::string& key,
                          const std::string& value) {
    std::vector<int> frames;
    for (const json& e : snapshot["events"])
        if (e["kind"] == kind && e.contains(key) && e[key] == value) frames.push_back(e["frame"].get<int>());
    return frames;
}

TEST(ScriptEvents, StoreTimeScaleSwitchesAndAdsReachTheGame) {
    TempDir tmp;
    const json dump = playEvents(tmp, 40, R"([
        {"frame": 2, "store": {"CurrentMoney": {"string": "750"}}},
        {"frame": 3, "enable": "Canvas/Start Panel/Start Button", "component": "Button", "value": false},
        {"frame": 4, "click": "Canvas/Start Panel/Start Button"},
        {"frame": 8, "enable": "Canvas/Start Panel/Start Button", "component": "Button", "value": true},
        {"frame": 10, "click": "Canvas/Start Panel/Start Button"},
        {"frame": 20, "timeScale": 0.5},
        {"frame": 25, "ads": "interstitialClosed"},
        {"frame": 26, "ads": "rewardedCompleted"},
        {"frame": 27, "ads": "rewardedSkipped"},
        {"frame": 30, "enable": "Canvas/HUD", "value": false}
    ])",
                                 "--dump-at 9 --dump-lifecycle");
    ASSERT_EQ(dump.size(), 2u);
    const json &before = dump[0], &after = dump[1];

    // The switched-off button ignored the first click; the second one started the game.
    EXPECT_EQ(panels(before), "1000");
    EXPECT_EQ(fields(before, "Game Manager", "GameManager")["gameActive"], false);
    EXPECT_EQ(panels(after), "0100");
    EXPECT_EQ(fields(after, "Game Manager", "GameManager")["gameActive"], true);

    // The balance written at frame 2 is what the session started from.
    EXPECT_EQ(store(after, "CurrentMoney"), json({{"string", "750"}}));
    EXPECT_EQ(fields(after, "Canvas/HUD/Coins/Coins Text", "Text")["text"], "750$");

    // 20 frames at full speed, then 20 at half speed.
    EXPECT_EQ(after["timeScale"], 0.5);
    EXPECT_NEAR(after["time"].get<double>(), 20 / 60.0 + 20 * 0.5 / 60.0, 1e-6);
    EXPECT_NEAR(after["realTime"].get<double>(), 40 / 60.0, 1e-6);

    // Each ad event reached the ads manager's handler.
    EXPECT_EQ(framesOf(after, "log", "text", "Interstitial ad has been closed."), std::vector<int>{25});
    EXPECT_EQ(framesOf(after, "log", "text", "Rewarded ad has completed. The user should be rewarded now."),
              std::vector<int>{26});
    EXPECT_EQ(framesOf(after, "log", "text", "Rewarded ad was skipped. The user should NOT be rewarded."),
              std::vector<int>{27});

    // Switching a whole object shows among the lifecycle events; panels switched by the game do too (the
    // click of frame 10 releases, and so starts the game, in frame 11).
    EXPECT_FALSE(active(after, "Canvas/HUD"));
    EXPECT_EQ(framesOf(after, "lifecycle", "path", "Canvas/HUD"), std::vector<int>{30});
    EXPECT_EQ(framesOf(after, "lifecycle", "path", "Canvas/In Game Panel"), std::vector<int>{11});
}

TEST(ScriptEvents, LifecycleEventsOnlyWhenAsked) {
    TempDir tmp;
    const std::string events = R"([{"frame": 3, "click": "Canvas/Start Panel/Start Button"}])";
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        const json dump = playEvents(tmp, 30, events, asked ? "--dump-lifecycle" : "");
        ASSERT_EQ(dump.size(), 1u);
        int lifecycle = 0, climbersMade = 0, climbersGone = 0;
        for (const json& e : dump[0]["events"]) {
            if (e["kind"] != "lifecycle") continue;
            ++lifecycle;
            // While the old climber still exists the new one's path is "Climber Scout#2".
            if (!e.contains("template") || e.at("template") != "Climber Scout") continue;
            climbersMade += e["event"] == "created" ? 1 : 0;
            climbersGone += e["event"] == "destroyed" ? 1 : 0;
        }
        EXPECT_EQ(lifecycle > 0, asked);
        // The first frame spawns the climber three times (the reset, the shop's refresh, once more), each
        // one replacing the one before.
        EXPECT_EQ(climbersMade, asked ? 3 : 0);
        EXPECT_EQ(climbersGone, asked ? 2 : 0);
    }
}

// One release after the start: the arrow's wall hit gives one pulse, through the calls the emulated
// phone offers.
TEST(ScriptEvents, TheEmulatedPhoneChoosesTheVibrationCalls) {
    const struct {
        const char* options;
        const char* api;  // the pulse's path: the effect classes or the calls that predate them
        int amplitude;    // -1: the device's default
    } cases[] = {
        {"", "effect", 60},
        {"--android-api 25", "legacy", -1},
        {"--no-amplitude", "legacy", -1},
        {"--android-api 26", "effect", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        TempDir tmp;
        const json dump = playShipped(tmp, 80, fs::path(HOLDFAST_FIXTURES_DIR) / "scripts" / "one_shot.json",
                                      "", c.options);
        ASSERT_EQ(dump.size(), 1u);
        std::vector<json> pulses;
        for (const json& e : dump[0]["events"])
            if (e["kind"] == "haptic") pulses.push_back(e);
        ASSERT_EQ(pulses.size(), 1u);
        EXPECT_EQ(pulses[0]["api"], c.api);
        EXPECT_EQ(pulses[0]["amplitude"], c.amplitude);
        EXPECT_EQ(pulses[0]["milliseconds"], 50);
    }
}

TEST(ScriptEvents, NotificationsThatNeverStartScheduleNothingOnPause) {
    for (const bool unavailable : {false, true}) {
        SCOPED_TRACE(unavailable);
        TempDir tmp;
        const json dump =
            playEvents(tmp, 10, R"([{"frame": 5, "app": "pause"}, {"frame": 6, "app": "resume"}])",
                       unavailable ? "--notifications-unavailable" : "");
        ASSERT_EQ(dump.size(), 1u);
        const json& s = dump[0];
        EXPECT_EQ(framesOf(s, "notification", "call", "schedule").size(), unavailable ? 0u : 30u);
        // Delivered notifications are cleared either way; pending ones can only be cancelled once started.
        EXPECT_EQ(framesOf(s, "notification", "call", "removeAllDelivered").size(), 3u);
        EXPECT_EQ(framesOf(s, "notification", "call", "cancelAllPending").size(), unavailable ? 0u : 3u);
    }
}

// A copy of the shipped data with every duplicate-prone singleton listed twice: the second of each goes
// without a first frame, an update or a pause of its own.
TEST(ScriptEvents, DuplicateSingletonsInTheSceneAreNeverHeardOf) {
    TempDir tmp;
    const fs::path data = tmp.path / "data";
    fs::copy(HOLDFAST_DATA_DIR, data, fs::copy_options::recursive);
    json scene = json::parse(slurp(data / "scene.json"));
    json doubled = json::array();
    for (const json& o : scene["objects"]) {
        doubled.push_back(o);
        const std::string name = o["name"];
        if (name == "Ads Manager" || name == "Haptic Feedback" || name == "Notification Manager")
            doubled.push_back(o);
    }
    scene["objects"] = doubled;
    std::ofstream(data / "scene.json") << scene.dump(1);

    const json dump =
        playEvents(tmp, 3, R"([{"frame": 1, "app": "pause"}])", "--remote UseAds=true --dump-at 1", data);
    ASSERT_EQ(dump.size(), 2u);
    const json& first = dump[0];
    EXPECT_EQ(framesOf(first, "ads", "call", "grantDataPrivacyConsent"), std::vector<int>{1});
    EXPECT_EQ(framesOf(first, "ads", "call", "showBannerAd"), std::vector<int>{1});
    EXPECT_EQ(framesOf(first, "log", "text", "Haptic Feedback Object Already Exists").size(), 1u);
    EXPECT_EQ(framesOf(first, "log", "text", "Notification Manager Already Exists").size(), 1u);
    // The pause at frame 1 is handled once: one series of notifications.
    EXPECT_EQ(framesOf(first, "notification", "call", "schedule").size(), 30u);
    EXPECT_EQ(object(dump[1], "Ads Manager#2"), nullptr);
    EXPECT_EQ(object(dump[1], "Haptic Feedback#2"), nullptr);
    EXPECT_EQ(object(dump[1], "Notification Manager#2"), nullptr);
}

}  // namespace
