// Where the desktop ads service's house ads sit on the screen: the window's pointer routing and the
// renderer both read it, so a touch lands on the ad that is drawn.
#pragma once

#include "engine/services/desktop/ads_desktop.h"
#include "platform/math.h"
#include "platform/ui_rect.h"

namespace engine {

/// Where the house ads sit on a screen of a given size (pixels, origin bottom left).
struct HouseAdsLayout {
    platform::Rect banner;       ///< the banner strip (zero size when hidden)
    platform::Rect fullScreen;   ///< the interstitial or rewarded ad (zero size when hidden)
    platform::Rect closeButton;  ///< its close button (zero size when hidden)
};

/// Lays the visible ads out on a screen; a full-screen ad takes every touch, its close button closes it.
HouseAdsLayout layoutHouseAds(const HouseAdsView& view, platform::Vector2 screen);

}  // namespace engine
