/*
 * Computes the ad rectangles from the view and the screen size, leaving those of hidden ads
 * untouched.
 */
#include "engine/services/desktop/ads_layout.h"

#include <algorithm>

namespace engine {

using platform::Rect;

HouseAdsLayout layoutHouseAds(const HouseAdsView& view, platform::Vector2 screen) {
    HouseAdsLayout l;
    const float unit = screen.x / 1080.0f;  // laid out on the portrait reference width
    if (view.bannerVisible) {
        // Capped for wide screens: 1080x1920 gives 150, while 1920x1080 would give about 267 and
        // is held to 216.
        const float h = std::min(150.0f * unit, screen.y * 0.2f);
        const float y = view.bannerPosition == platform::BannerPosition::Top ? screen.y - h : 0.0f;
        l.banner = {0, y, screen.x, h};
    }
    if (view.interstitialVisible || view.rewardedVisible) {
        l.fullScreen = {0, 0, screen.x, screen.y};
        const float s = 130.0f * unit;
        l.closeButton = {screen.x - s - 30 * unit, screen.y - s - 30 * unit, s, s};
    }
    return l;
}

}  // namespace engine
