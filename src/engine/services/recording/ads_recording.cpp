/*
 * Records ad calls as "ads" events and keeps the state a test can query, without showing an ad.
 * Readiness comes from m_readiness, asked with the time since start-up; a successful show is
 * counted and reported back to it. Ad events reach listeners only through simulate(), not from the
 * show calls.
 */
#include "engine/services/recording/ads_recording.h"

#include "engine/scene/runtime.h"
#include "platform/time.h"

namespace engine {

namespace {
void record(nlohmann::json fields) {
    recordEvent("ads", std::move(fields));
}
double now() {
    return platform::Time::realtimeSinceStartup();
}
}  // namespace

void RecordingAdsService::grantDataPrivacyConsent() {
    m_consent = true;
    record({{"call", "grantDataPrivacyConsent"}});
}

void RecordingAdsService::showBannerAd(platform::BannerPosition position) {
    m_bannerShown = true;
    // A position other than Top is recorded as "bottom".
    record({{"call", "showBannerAd"},
            {"position", position == platform::BannerPosition::Top ? "top" : "bottom"}});
}

void RecordingAdsService::hideBannerAd() {
    m_bannerShown = false;
    record({{"call", "hideBannerAd"}});
}

void RecordingAdsService::destroyBannerAd() {
    // Has the same effect on the state as hiding; only the recorded call name tells the two apart.
    m_bannerShown = false;
    record({{"call", "destroyBannerAd"}});
}

bool RecordingAdsService::isInterstitialAdReady() {
    const bool ready = m_readiness.ready(AdsReadiness::Kind::Interstitial, now());
    record({{"call", "isInterstitialAdReady"}, {"result", ready}});
    return ready;
}

void RecordingAdsService::showInterstitialAd() {
    // Readiness is asked again here, so a caller that skipped isInterstitialAdReady() is still
    // refused. The refused attempt is recorded with "shown" false and leaves the counter alone.
    const bool ready = m_readiness.ready(AdsReadiness::Kind::Interstitial, now());
    record({{"call", "showInterstitialAd"}, {"shown", ready}});
    if (!ready) return;
    ++m_interstitials;
    m_readiness.shown(AdsReadiness::Kind::Interstitial, now());
}

bool RecordingAdsService::isRewardedAdReady() {
    const bool ready = m_readiness.ready(AdsReadiness::Kind::Rewarded, now());
    record({{"call", "isRewardedAdReady"}, {"result", ready}});
    return ready;
}

// Follows the interstitial path with its own kind and counter. No reward event is raised, so a
// test that needs one calls simulate() afterwards.
void RecordingAdsService::showRewardedAd() {
    const bool ready = m_readiness.ready(AdsReadiness::Kind::Rewarded, now());
    record({{"call", "showRewardedAd"}, {"shown", ready}});
    if (!ready) return;
    ++m_rewarded;
    m_readiness.shown(AdsReadiness::Kind::Rewarded, now());
}

void RecordingAdsService::simulate(platform::AdEvent event, const std::string& network,
                                   const std::string& placement) {
    // Recorded before raising, so whatever the listeners record in response comes after its cause.
    record({{"call", "event"},
            {"event", platform::adEventName(event)},
            {"network", network},
            {"placement", placement}});
    raise(event, network, placement);
}

}  // namespace engine
