// Every test binary runs without a display or a sound card: SDL is pointed at its offscreen video and
// dummy audio drivers unless the environment already chose others.
#include <cstdlib>

namespace {

const bool OffscreenDevices = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
