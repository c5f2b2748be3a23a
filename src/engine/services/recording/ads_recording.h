// The advertising service of tests and headless runs: records every call as an "ads" event.
#pragma once

#include <string>

#include "engine/services/ads_schedule.h"
#include "platform/ads.h"

namespace engine {

/// Answers readiness from an AdsReadiness (fixed for tests, or house-ads timing for headless runs) and
/// keeps what a real service would show, without showing anything.
class RecordingAdsService : public platform::AdsService {
  public:
    void grantDataPrivacyConsent() override;
    void showBannerAd(platform::BannerPosition position) override;
    void hideBannerAd() override;
    void destroyBannerAd() override;
    bool isInterstitialAdReady() override;
    void showInterstitialAd() override;
    bool isRewardedAdReady() override;
    void showRewardedAd() override;

    /// Readiness rules (set a kind ready, or follow house-ads timing).
    AdsReadiness& readiness() { return m_readiness; }
    /// Shortcut: interstitial loaded or not.
    void setInterstitialReady(bool ready) { m_readiness.setReady(AdsReadiness::Kind::Interstitial, ready); }
    /// Shortcut: rewarded ad loaded or not.
    void setRewardedReady(bool ready) { m_readiness.setReady(AdsReadiness::Kind::Rewarded, ready); }
    /// Raises an event as the real service would (recorded as well).
    void simulate(platform::AdEvent event, const std::string& network = "HouseAds",
                  const std::string& placement = "Default");

    /// Consent was granted.
    bool consentGranted() const { return m_consent; }
    /// The banner is requested and neither hidden nor destroyed.
    bool bannerShown() const { return m_bannerShown; }
    /// Interstitials shown so far.
    int interstitialsShown() const { return m_interstitials; }
    /// Rewarded ads shown so far.
    int rewardedShown() const { return m_rewarded; }

  private:
    AdsReadiness m_readiness;
    bool m_consent = false;
    bool m_bannerShown = false;
    int m_interstitials = 0;
    int m_rewarded = 0;
};

}  // namespace engine
