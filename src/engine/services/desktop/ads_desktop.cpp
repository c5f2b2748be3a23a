/*
 * Runs the house ads as a small state machine: visibility flags say what is on screen, and
 * AdsReadiness says what is loaded. A show call does nothing but log unless its ad is ready;
 * otherwise it sets the flag and starts the next load. The matching close call clears the flag and
 * raises the event that subscribers wait for, while view() gives the drawing side a snapshot.
 */
#include "engine/services/desktop/ads_desktop.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/log.h"
#include "platform/time.h"

namespace engine {

namespace {
double now() {
    return platform::Time::realtimeSinceStartup();
}
void log(const std::string& text) {
    platform::Log::info("[ads] " + text);
}
const char* positionName(platform::BannerPosition p) {
    return p == platform::BannerPosition::Top ? "top" : "bottom";
}
}  // namespace

DesktopAdsService::DesktopAdsService(HouseAdsTiming timing) : m_readiness(timing, now()) {}

void DesktopAdsService::grantDataPrivacyConsent() {
    m_consent = true;
    log("data-privacy consent granted");
}

void DesktopAdsService::showBannerAd(platform::BannerPosition position) {
    m_bannerVisible = true;
    m_bannerPosition = position;
    log(fmt::format("banner shown at the {}", positionName(position)));
}

void DesktopAdsService::hideBannerAd() {
    m_bannerVisible = false;
    log("banner hidden");
}

void DesktopAdsService::destroyBannerAd() {
    m_bannerVisible = false;
    log("banner destroyed");
}

bool DesktopAdsService::isInterstitialAdReady() {
    // The next ad's load is timed from the showing, so it may finish while this one is still up;
    // the flag keeps a second from being shown over it.
    return !m_interstitialVisible && m_readiness.ready(AdsReadiness::Kind::Interstitial, now());
}

void DesktopAdsService::showInterstitialAd() {
    if (!isInterstitialAdReady()) {
        log("interstitial requested but none is loaded");
        return;
    }
    m_interstitialVisible = true;
    m_readiness.shown(AdsReadiness::Kind::Interstitial, now());
    log("interstitial shown");
}

bool DesktopAdsService::isRewardedAdReady() {
    return !m_rewardedVisible && m_readiness.ready(AdsReadiness::Kind::Rewarded, now());
}

void DesktopAdsService::showRewardedAd() {
    if (!isRewardedAdReady()) {
        log("rewarded ad requested but none is loaded");
        return;
    }
    m_rewardedVisible = true;
    // closeRewarded() and view() both measure the watched time from this moment.
    m_rewardedShownAt = now();
    m_readiness.shown(AdsReadiness::Kind::Rewarded, now());
    log("rewarded ad shown");
}

void DesktopAdsService::closeInterstitial() {
    if (!m_interstitialVisible) return;
    // Cleared before the raise, so a handler that asks for readiness or shows the next ad finds
    // this one gone, and a second close raises nothing.
    m_interstitialVisible = false;
    log("interstitial closed");
    raise(platform::AdEvent::InterstitialAdCompleted, Network, Placement);
}

void DesktopAdsService::closeRewarded() {
    if (!m_rewardedVisible) return;
    m_rewardedVisible = false;
    const double length = m_readiness.timing() ? m_readiness.timing()->rewardedLength : 0.0;
    // The tiny margin absorbs floating-point error at the boundary. With a length of 5, an ad
    // shown at 10.0 counts as watched when closed at 15.0 and as skipped at 14.9. Without a timing
    // the length is 0, so closing at once counts as watched.
    const bool watched = now() - m_rewardedShownAt + 1e-9 >= length;
    log(watched ? "rewarded ad watched to the end" : "rewarded ad closed early");
    raise(watched ? platform::AdEvent::RewardedAdCompleted : platform::AdEvent::RewardedAdSkipped, Network,
          Placement);
}

void DesktopAdsService::simulate(platform::AdEvent event) {
    log(fmt::format("script raises {}", platform::adEventName(event)));
    // Only the event is raised: visibility and readiness stay as they were.
    raise(event, Network, Placement);
}

HouseAdsView DesktopAdsService::view() const {
    HouseAdsView v;
    v.bannerVisible = m_bannerVisible;
    v.bannerPosition = m_bannerPosition;
    v.interstitialVisible = m_interstitialVisible;
    v.rewardedVisible = m_rewardedVisible;
    if (m_rewardedVisible) {
        const double length = m_readiness.timing() ? m_readiness.timing()->rewardedLength : 0.0;
        v.rewardedSecondsLeft = std::max(0.0, length - (now() - m_rewardedShownAt));
    }
    return v;
}

}  // namespace engine
