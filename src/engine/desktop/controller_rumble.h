// Vibrations felt on the desktop: the rumble of the first connected game controller.
#pragma once

#include "engine/services/desktop/java_bridge_desktop.h"

struct _SDL_GameController;

namespace engine {

/// Opens SDL's game controllers on the first rumble only, so a game that never vibrates never opens them.
class ControllerRumble final : public RumbleDevice {
  public:
    ControllerRumble() = default;
    ~ControllerRumble() override;
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    std::string rumble(std::uint16_t strength, std::uint32_t ms) override;
    void stop() override;

  private:
    _SDL_GameController* controller();

    bool m_sdlStarted = false;
    bool m_sdlFailed = false;
    _SDL_GameController* m_controller = nullptr;
};

}  // namespace engine
