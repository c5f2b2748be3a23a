// The advertising service: consent, a banner, interstitial and rewarded ads, and their events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Where the banner sits on the screen.
enum class BannerPosition { Top, Bottom };

/// Events the advertising service raises.
enum class AdEvent { RewardedAdCompleted, RewardedAdSkipped, InterstitialAdCompleted };

/// Name of an event, as logged and recorded ("rewardedCompleted", ...).
std::string_view adEventName(AdEvent event);

/// Shows advertisements; a concrete back end is installed by the engine.
class AdsService {
  public:
    /// Handler of an ad event: the ad network and the placement it was shown at.
    using Handler = std::function<void(const std::string& network, const std::string& placement)>;
    /// Identifies a subscribed handler.
    using HandlerId = std::uint64_t;

    virtual ~AdsService() = default;

    /// Grants data-privacy consent for every ad network.
    virtual void grantDataPrivacyConsent() = 0;
    /// Shows the banner at a position (again, if it is already up).
    virtual void showBannerAd(BannerPosition position) = 0;
    /// Hides the banner; it can be shown again.
    virtual void hideBannerAd() = 0;
    /// Destroys the banner; showing it again loads a new one.
    virtual void destroyBannerAd() = 0;
    /// True when an interstitial is loaded and can be shown now.
    virtual bool isInterstitialAdReady() = 0;
    /// Shows the loaded interstitial (nothing when none is ready).
    virtual void showInterstitialAd() = 0;
    /// True when a rewarded ad is loaded and can be shown now.
    virtual bool isRewardedAdReady() = 0;
    /// Shows the loaded rewarded ad (nothing when none is ready).
    virtual void showRewardedAd() = 0;

    /// Subscribes a handler to an event; handlers run in subscription order.
    HandlerId subscribe(AdEvent event, Handler handler);
    /// Unsubscribes a handler (unknown ids are ignored; safe while the event is being raised).
    void unsubscribe(HandlerId id);
    /// Number of handlers subscribed to an event.
    std::size_t handlerCount(AdEvent event) const;

    /// The service in use (the engine's recording service when none was installed).
    static AdsService& current();
    /// Installs the service (null restores the default); the caller keeps ownership.
    static void setCurrent(AdsService* service);

  protected:
    /// Calls the handlers of an event that are subscribed when it is raised.
    void raise(AdEvent event, const std::string& network, const std::string& placement);

  private:
    struct Subscription {
        HandlerId id = 0;
        AdEvent event = AdEvent::RewardedAdCompleted;
        Handler handler;
    };
    std::vector<Subscription> m_subscriptions;
    int m_raising = 0;
};

}  // namespace platform
