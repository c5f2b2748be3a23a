// The one component the game shows adverts through: a bottom banner, an interstitial between levels and
// a rewarded video, all gated by the remote "UseAds" switch read afresh at every request.
#pragma once

#include <string>

#include "platform/ads.h"
#include "platform/handle.h"
#include "platform/scene.h"

namespace game {

/// Asks the advertising service for ads when the remote switch allows them; logs the service's events.
class AdsManager : public platform::ComponentOf<AdsManager> {
  public:
    static constexpr std::string_view TypeName = "AdsManager";

    /// The manager (the first one created).
    static platform::Ref<AdsManager> Instance;

    /// Banner at the bottom, when "UseAds" is true.
    void ShowBanner();
    /// An interstitial when one is ready and "UseAds" is true; then the banner in every case.
    void ShowIntersitial();
    /// A rewarded ad when one is ready and "UseAds" is true; then the banner in every case.
    void ShowRewarded();
    /// Hides the banner (not gated).
    void HideBanner();
    /// Destroys the banner (not gated).
    void DestroyBanner();

    /// The service's rewarded-completed event.
    void RewardedAdCompletedHandler(const std::string& network, const std::string& location);
    /// The service's rewarded-skipped event.
    void RewardedAdSkippedHandler(const std::string& network, const std::string& location);
    /// The service's interstitial-closed event.
    void InterstitialAdCompletedHandler(const std::string& network, const std::string& location);

    void onAwake() override;
    void onEnable() override;
    void onStart() override;
    void onDisable() override;

  private:
    static bool useAds();

    // Ids of this manager's subscriptions to the advertising service's events.
    platform::AdsService::HandlerId m_completedId = 0;
    platform::AdsService::HandlerId m_skippedId = 0;
    platform::AdsService::HandlerId m_closedId = 0;
};

}  // namespace game
