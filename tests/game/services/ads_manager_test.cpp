// Adverts: the remote "UseAds" gate read at every request, consent and banner on the first frame, the
// interstitial and rewarded requests, the event handlers while enabled, and a headless run's ads.
#include <gtest/gtest.h>

#include "game/services/ads_manager.h"
#include "game/services/service_fixture.h"

using game::AdsManager;

namespace {

// Spawns an AdsManager in the fixture's scene, moves it along by frames, direct requests or
// simulated ad events, and compares the recorded service calls and log lines with what is
// expected. The "UseAds" text sits in the fixture's remote settings, which outlive a restart, so
// each test or table row sets the value it depends on. Calls are compared as ordered lists, so an
// extra call fails a test just as a missing one does. The HeadlessAds tests swap the recording
// back ends for the headless ones and judge by the frame number stored with each event.
class AdsManagerTest : public testsupport::ServiceFixture {
  protected:
    // Ads service calls other than readiness polls, in order.
    static std::vector<std::string> adCalls() {
        // The prefix test matches at position 0 only, so isRewardedAdReady and
        // isInterstitialAdReady are dropped while showBannerAd and the other actions stay in
        // order.
        std::vector<std::string> out;
        for (const auto& c : calls("ads"))
            if (c.rfind("is", 0) != 0) out.push_back(c);
        return out;
    }
    // The value is passed as text so that a row can deliver something that is not a boolean. For
    // the undelivered case the caller leaves this call out.
    void useAds(const char* value) { services.remote.set("UseAds", value); }
};

TEST_F(AdsManagerTest, FirstFrameGrantsConsentAndShowsTheBannerOnlyWhenAdsAreOn) {
    struct Case {
        const char* name;
        const char* useAds;  // null: not delivered
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"not delivered", nullptr, {}},
        {"false", "false", {}},
        {"not a boolean", "maybe", {}},
        {"true", "true", {"grantDataPrivacyConsent", "showBannerAd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // restart() keeps the remote settings, so without this line a row would inherit the value
        // of the row before it.
        services.remote.values() = {};
        if (c.useAds) useAds(c.useAds);
        // The new runtime brings an empty event list and removes the previous row's manager, which
        // would otherwise make the next one a duplicate.
        restart();
        spawn<AdsManager>("Ads");
        EXPECT_TRUE(adCalls().empty()) << "nothing before the first frame";
        rt->runFrame();
        EXPECT_EQ(adCalls(), c.calls);
        // Two expected calls occur only in the "true" row. That row comes last because the ads
        // service is shared by the rows, and granted consent would still show in a later one.
        EXPECT_EQ(services.ads.consentGranted(), c.calls.size() == 2);
    }
    // The recorder now belongs to the last row's runtime, the one with ads on, so exactly one
    // banner event is there to inspect.
    auto banner = recorded("ads", "showBannerAd");
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0].fields["position"], "bottom");
}

TEST_F(AdsManagerTest, RequestsShowOnlyWhenReadyAndOnAndAlwaysReRequestTheBanner) {
    struct Case {
        bool rewarded, ready, on;
        std::vector<std::string> calls;
    };
    // With ads off nothing is shown, ready or not. With ads on the banner is requested each time,
    // and the full-screen ad goes before it only when ready: interstitial, ready and on gives
    // showInterstitialAd, then showBannerAd.
    const Case cases[] = {
        {false, false, false, {}},
        {false, true, false, {}},
        {false, false, true, {"showBannerAd"}},
        {false, true, true, {"showInterstitialAd", "showBannerAd"}},
        {true, true, false, {}},
        {true, false, true, {"showBannerAd"}},
        {true, true, true, {"showRewardedAd", "showBannerAd"}},
    };
    // One manager serves all rows and no frame is run, so the consent and banner of a first frame
    // never mix with the calls counted here.
    AdsManager* ads = spawn<AdsManager>("Ads");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.rewarded ? "rewarded" : "interstitial") << " ready=" << c.ready << " on=" << c.on);
        useAds(c.on ? "true" : "false");
        services.ads.setInterstitialReady(c.ready);
        services.ads.setRewardedReady(c.ready);
        // The recorder keeps events for the runtime's whole life, so each row starts by dropping
        // those of the row before.
        engine::Runtime::current()->recorder().clear();
        if (c.rewarded)
            ads->ShowRewarded();
        else
            ads->ShowIntersitial();
        EXPECT_EQ(adCalls(), c.calls);
        // Readiness is asked first, so it is asked even with ads off.
        ASSERT_FALSE(calls("ads").empty());
        // This needs the unfiltered list, since adCalls() removes the polls. Both readiness flags
        // hold the same value, so the name of the poll is what shows which ad was asked about.
        EXPECT_EQ(calls("ads").front(), c.rewarded ? "isRewardedAdReady" : "isInterstitialAdReady");
    }
}

TEST_F(AdsManagerTest, GateIsReadAfreshAtEveryRequest) {
    AdsManager* ads = spawn<AdsManager>("Ads");
    ads->ShowBanner();
    useAds("true");
    ads->ShowBanner();
    useAds("false");
    ads->ShowBanner();
    EXPECT_EQ(adCalls(), (std::vector<std::string>{"showBannerAd"}));
    // One read for each of the three requests: undelivered, true, false. The count also covers the
    // spawn, so creating the manager reads no setting by itself.
    EXPECT_EQ(recorded("remote", "getBool").size(), 3u);
}

// "UseAds" is not delivered here, so the gate is closed, yet both calls still reach the service.
TEST_F(AdsManagerTest, HideAndDestroyAreNotGated) {
    AdsManager* ads = spawn<AdsManager>("Ads");
    ads->HideBanner();
    ads->DestroyBanner();
    EXPECT_EQ(adCalls(), (std::vector<std::string>{"hideBannerAd", "destroyBannerAd"}));
}

TEST_F(AdsManagerTest, HandlersLogOnlyWhileEnabled) {
    AdsManager* ads = spawn<AdsManager>("Ads");
    const char* lines[] = {"Rewarded ad has completed. The user should be rewarded now.",
                           "Rewarded ad was skipped. The user should NOT be rewarded.",
                           "Interstitial ad has been closed."};
    // Clearing the log first lets each round be counted alone: three events, one line each.
    auto raiseAll = [&] {
        logs.clear();
        services.ads.simulate(platform::AdEvent::RewardedAdCompleted);
        services.ads.simulate(platform::AdEvent::RewardedAdSkipped);
        services.ads.simulate(platform::AdEvent::InterstitialAdCompleted);
    };
    raiseAll();
    for (const char* l : lines) EXPECT_TRUE(logs.contains(l)) << l;
    EXPECT_EQ(logs.lines().size(), 3u);

    // Disabling must drop all three subscriptions. If they survived, enabling again would
    // subscribe a second time and the last round would log six lines instead of three.
    ads->setEnabled(false);
    raiseAll();
    EXPECT_TRUE(logs.lines().empty());

    ads->setEnabled(true);
    raiseAll();
    EXPECT_EQ(logs.lines().size(), 3u) << "subscribed once again, not twice";
}

TEST_F(AdsManagerTest, SecondManagerDestroysItsObjectSilently) {
    useAds("true");
    AdsManager* first = spawn<AdsManager>("Ads");
    logs.clear();
    // The reference is to the scene object and tests false once that object is destroyed, so it
    // can still be checked after the frame has run.
    platform::Ref<platform::SceneObject> second = spawn<AdsManager>("Ads2")->gameObject();
    rt->runFrame();
    EXPECT_FALSE(second) << "destroyed at the end of the frame";
    EXPECT_EQ(AdsManager::Instance.get(), first);
    EXPECT_TRUE(logs.lines().empty());
    // The duplicate never had a first frame: one consent, one banner.
    EXPECT_EQ(adCalls(), (std::vector<std::string>{"grantDataPrivacyConsent", "showBannerAd"}));
    // The log was just found empty, so one line means one listener; a duplicate still subscribed
    // would have made it two.
    services.ads.simulate(platform::AdEvent::InterstitialAdCompleted);
    EXPECT_EQ(logs.lines().size(), 1u) << "the duplicate's handlers went with it";
}

// A headless run sets the services up as the game does: ads on through --remote, an interstitial that
// loads a few seconds after start.
class HeadlessAds : public testsupport::ServiceFixture {
  protected:
    // Does not use the fixture's restart(), which would put the recording back ends back. The old
    // runtime goes before the new one is made, as only one may run at a time. A failed assertion
    // in here leaves this function only, and the calling test carries on.
    void run(bool adsOn) {
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        platform::SettingsStore::setCurrent(&store);
        if (adsOn) {
            ASSERT_TRUE(engine::Services::addRemoteOverride("UseAds=true"));
        }
        engine::Services::setSaveDir(testing::TempDir());
        engine::Services::installHeadless();
        AdsManager* ads = spawn<AdsManager>("Ads");
        // Sixty frames make one second, so the two requests fall at frames 60 and 240.
        rt->runFrames(60);
        ads->ShowIntersitial();  // a restart after one second: nothing loaded yet
        rt->runFrames(180);
        ads->ShowIntersitial();  // a restart after four seconds
    }
};

TEST_F(HeadlessAds, UseAdsTrueShowsTheBannerAndTheLoadedInterstitial) {
    run(true);
    auto shown = recorded("ads", "showInterstitialAd");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].frame, 240);
    auto banner = recorded("ads", "showBannerAd");
    // One banner comes from the first frame and one from each request. The request at frame 60
    // finds no interstitial loaded but still asks for the banner.
    ASSERT_EQ(banner.size(), 3u);
    EXPECT_EQ(banner[0].frame, 1);
}

// Makes the same two requests over the same 240 frames without the override, so the gate stays
// closed.
TEST_F(HeadlessAds, DefaultShowsNeither) {
    run(false);
    EXPECT_TRUE(recorded("ads", "showInterstitialAd").empty());
    EXPECT_TRUE(recorded("ads", "showBannerAd").empty());
    EXPECT_TRUE(recorded("ads", "grantDataPrivacyConsent").empty());
}

}  // namespace
