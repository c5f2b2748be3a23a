#include "engine/desktop/vibrator_web.h"

#include "engine/web/page.h"

namespace engine::web {

std::string BrowserVibrator::rumble(std::uint16_t, std::uint32_t ms) {
    if (!canVibrate()) return "this browser cannot vibrate";
    // The browser may refuse (no touch yet, the page hidden); the game goes on either way.
    return vibrate(ms) ? "" : "the browser refused the vibration";
}

void BrowserVibrator::stop() {
    if (canVibrate()) vibrate(0);
}

}  // namespace engine::web
