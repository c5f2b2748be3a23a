#include "engine/web/vibrator.h"

// In page_library.js.
extern "C" {
int holdfast_vibrate(unsigned ms);
int holdfast_can_vibrate();
}

namespace engine::web {

std::string BrowserVibrator::rumble(std::uint16_t, std::uint32_t ms) {
    if (!holdfast_can_vibrate()) return "this browser cannot vibrate";
    // The browser may refuse (no touch yet, the page hidden); the game goes on either way.
    return holdfast_vibrate(ms) ? "" : "the browser refused the vibration";
}

void BrowserVibrator::stop() {
    if (holdfast_can_vibrate()) holdfast_vibrate(0);
}

}  // namespace engine::web
