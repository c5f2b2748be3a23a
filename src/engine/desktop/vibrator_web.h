// Vibrations felt in the browser: navigator.vibrate, where the browser has it (phones' Chrome and
// Firefox; not Safari, not desktops).
#pragma once

#include "engine/services/desktop/java_bridge_desktop.h"

namespace engine::web {

class BrowserVibrator final : public RumbleDevice {
  public:
    std::string rumble(std::uint16_t strength, std::uint32_t ms) override;
    void stop() override;
};

}  // namespace engine::web
