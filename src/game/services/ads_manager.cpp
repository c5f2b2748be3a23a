/*
 * Forwards requests for banner, interstitial and rewarded ads to the advertising service and logs
 * the events it sends back. The service is looked up at every call, so a replacement takes effect
 * at once. Enabling subscribes three handlers and disabling removes them by the ids kept in the
 * fields. Both full-screen requests finish by asking for the banner again.
 */
#include "game/services/ads_manager.h"

#include "game/session/constants.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/remote_config.h"

namespace game {

platform::Ref<AdsManager> AdsManager::Instance;

bool AdsManager::useAds() {
    // Falls back to false, so no ad is requested until the remote configuration supplies true.
    return platform::RemoteConfig::current().getBool(Constants::UseAdsRemoteSetting, false);
}

void AdsManager::onAwake() {
    // A later manager destroys its own object and returns before the assignment, so Instance keeps
    // pointing at the first one.
    if (Instance) {
        scene()->destroy(gameObject());
        return;
    }
    Instance = this;
}

void AdsManager::onEnable() {
    platform::AdsService& ads = platform::AdsService::current();
    // Handlers capture a reference that reads absent once this manager is gone, never a dangling pointer.
    platform::Ref<AdsManager> self(this);
    // The returned id is what onDisable needs to take the handler off again, so each subscription
    // has its own field.
    m_completedId = ads.subscribe(platform::AdEvent::RewardedAdCompleted,
                                  [self](const std::string& n, const std::string& p) {
                                      if (AdsManager* m = self.get()) m->RewardedAdCompletedHandler(n, p);
                                  });
    m_skippedId = ads.subscribe(platform::AdEvent::RewardedAdSkipped,
                                [self](const std::string& n, const std::string& p) {
                                    if (AdsManager* m = self.get()) m->RewardedAdSkippedHandler(n, p);
                                });
    m_closedId = ads.subscribe(platform::AdEvent::InterstitialAdCompleted,
                               [self](const std::string& n, const std::string& p) {
                                   if (AdsManager* m = self.get()) m->InterstitialAdCompletedHandler(n, p);
                               });
}

void AdsManager::onDisable() {
    // Unsubscribed from the service in use now; ids are unique across services, so a service installed
    // since the subscription (tests swap them) can never lose someone else's handler.
    platform::AdsService& ads = platform::AdsService::current();
    ads.unsubscribe(m_completedId);
    ads.unsubscribe(m_skippedId);
    ads.unsubscribe(m_closedId);
    // Back to the initial value, so no old id is left over; the next enable fills the fields
    // afresh.
    m_completedId = m_skippedId = m_closedId = 0;
}

void AdsManager::onStart() {
    if (!useAds()) return;
    // Consent goes out before the first banner request, and only if the switch is on at this
    // moment.
    platform::AdsService::current().grantDataPrivacyConsent();
    ShowBanner();
}

void AdsManager::ShowBanner() {
    if (useAds()) platform::AdsService::current().showBannerAd(platform::BannerPosition::Bottom);
}

void AdsManager::ShowIntersitial() {
    // Readiness is asked before the switch, as the service expects to be polled.
    if (platform::AdsService::current().isInterstitialAdReady() && useAds())
        platform::AdsService::current().showInterstitialAd();
    // Runs whether or not an ad was shown. ShowBanner reads the switch again, so with ads off this
    // does nothing.
    ShowBanner();
}

void AdsManager::ShowRewarded() {
    // The switch is read only when an ad is ready, because && stops at the first false operand.
    if (platform::AdsService::current().isRewardedAdReady() && useAds())
        platform::AdsService::current().showRewardedAd();
    ShowBanner();
}

void AdsManager::HideBanner() {
    platform::AdsService::current().hideBannerAd();
}

void AdsManager::DestroyBanner() {
    platform::AdsService::current().destroyBannerAd();
}

void AdsManager::RewardedAdCompletedHandler(const std::string&, const std::string&) {
    platform::Log::info("Rewarded ad has completed. The user should be rewarded now.");
}

void AdsManager::RewardedAdSkippedHandler(const std::string&, const std::string&) {
    platform::Log::info("Rewarded ad was skipped. The user should NOT be rewarded.");
}

void AdsManager::InterstitialAdCompletedHandler(const std::string&, const std::string&) {
    platform::Log::info("Interstitial ad has been closed.");
}

// The three event handlers are not registered as operations; they are reached through the
// subscriptions made in onEnable.
HF_REGISTER_COMPONENT(AdsManager, [](auto& t) {
    t.op("ShowBanner", &AdsManager::ShowBanner);
    t.op("ShowIntersitial", &AdsManager::ShowIntersitial);
    t.op("ShowRewarded", &AdsManager::ShowRewarded);
    t.op("HideBanner", &AdsManager::HideBanner);
    t.op("DestroyBanner", &AdsManager::DestroyBanner);
});

}  // namespace game
