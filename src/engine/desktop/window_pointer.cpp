/*
 * Splits the primary pointer between the house ads and the game. Each call lays out the ads afresh
 * from their current view and the screen size, so a resize or a new ad counts from the next event.
 * A press landing on an ad claims the gesture: its moves and release stay away from the runtime.
 */
#include "engine/desktop/window_pointer.h"

#include "engine/scene/runtime.h"
#include "engine/services/desktop/ads_desktop.h"
#include "engine/services/desktop/ads_layout.h"

namespace engine {

PointerRouter::PointerRouter(Runtime& runtime, DesktopAdsService* ads,
                             std::function<platform::Vector2()> screen)
    : m_runtime(runtime), m_ads(ads), m_screen(std::move(screen)) {}

void PointerRouter::operator()(PointerPhase phase, platform::Vector2 p) {
    const HouseAdsView view = m_ads ? m_ads->view() : HouseAdsView{};
    const HouseAdsLayout ads = layoutHouseAds(view, m_screen());
    const bool fullScreenAd = ads.fullScreen.width > 0;
    if (fullScreenAd && m_gameDown) {
        m_runtime.pointerUp();  // the ad came up under a held finger
        m_gameDown = false;
    }
    switch (phase) {
        case PointerPhase::Down:
            if (fullScreenAd || ads.banner.contains(p)) {
                // Remembers whether the press began on the close button; a banner press leaves it
                // false.
                m_adPress = fullScreenAd && ads.closeButton.contains(p);
                m_adDown = true;
                return;
            }
            m_gameDown = true;
            m_runtime.pointerDown(p);
            return;
        case PointerPhase::Move:
            if (!m_adDown) m_runtime.pointerMove(p);
            return;
        case PointerPhase::Up:
            if (m_adDown) {
                // Closing needs the press and the release on the close button, as a real button does.
                if (m_adPress && ads.closeButton.contains(p) && m_ads) {
                    if (view.rewardedVisible)
                        m_ads->closeRewarded();
                    else if (view.interstitialVisible)
                        m_ads->closeInterstitial();
                }
                m_adDown = m_adPress = false;
                return;
            }
            // When an ad has already ended the game's press above, the finger's real release stops
            // here, so the runtime gets one up per press.
            if (!m_gameDown) return;
            m_gameDown = false;
            m_runtime.pointerUp(p);
            return;
    }
}

}  // namespace engine
