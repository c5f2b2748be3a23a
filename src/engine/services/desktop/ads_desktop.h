// House ads for the desktop game: a bottom banner and closable full-screen interstitial and rewarded
// ads that the window draws; closing them raises the events a real ad service raises.
#pragma once

#include <string>

#include "engine/services/ads_schedule.h"
#include "platform/ads.h"

namespace engine {

/// What the window should draw for the ads, at a moment of real time.
struct HouseAdsView {
    bool bannerVisible = false;                                                  ///< banner strip is up
    platform::BannerPosition bannerPosition = platform::BannerPosition::Bottom;  ///< where the strip sits
    bool interstitialVisible = false;  ///< full-screen interstitial with a close button
    bool rewardedVisible = false;      ///< full-screen rewarded ad
    double rewardedSecondsLeft = 0;    ///< until closing counts as watched
};

/// The house-ads service; every call is logged with the "[ads]" prefix.
class DesktopAdsService : public platform::AdsService {
  public:
    /// Ad network name passed to event handlers.
    static constexpr const char* Network = "HouseAds";
    /// Placement name passed to event handlers.
    static constexpr const char* Placement = "Default";

    /// Loads on the house-ads timing from the current real time on.
    explicit DesktopAdsService(HouseAdsTiming timing = {});

    void grantDataPrivacyConsent() override;
    void showBannerAd(platform::BannerPosition position) override;
    void hideBannerAd() override;
    void destroyBannerAd() override;
    bool isInterstitialAdReady() override;
    void showInterstitialAd() override;
    bool isRewardedAdReady() override;
    void showRewardedAd() override;

    /// The player closed the interstitial: raises the interstitial-completed event.
    void closeInterstitial();
    /// The player closed the rewarded ad: completed when watched to the end, else skipped.
    void closeRewarded();
    /// Raises an event as if an ad had just ended that way (input scripts drive the ads this way).
    void simulate(platform::AdEvent event);
    /// What to draw now.
    HouseAdsView view() const;
    /// Consent was granted.
    bool consentGranted() const { return m_consent; }

  private:
    AdsReadiness m_readiness;
    bool m_consent = false;
    bool m_bannerVisible = false;
    platform::BannerPosition m_bannerPosition = platform::BannerPosition::Bottom;
    bool m_interstitialVisible = false;
    bool m_rewardedVisible = false;
    double m_rewardedShownAt = 0;
};

}  // namespace engine
