// Where the window's primary pointer goes: the house ads take the touches that land on them (a
// full-screen ad takes all of them, its close button closes it), the game gets the rest.
#pragma once

#include <functional>

#include "engine/desktop/window.h"
#include "platform/math.h"

namespace engine {

class DesktopAdsService;
class Runtime;

/// Feeds pointer events to a runtime, routing around the house ads.
class PointerRouter {
  public:
    /// `ads` may be null (no house ads); `screen` gives the drawable size in pixels.
    PointerRouter(Runtime& runtime, DesktopAdsService* ads, std::function<platform::Vector2()> screen);

    /// One pointer event in pixels, origin bottom left.
    void operator()(PointerPhase phase, platform::Vector2 position);

  private:
    Runtime& m_runtime;
    DesktopAdsService* m_ads;
    std::function<platform::Vector2()> m_screen;
    bool m_gameDown = false, m_adDown = false, m_adPress = false;
};

}  // namespace engine
