#include "engine/desktop/controller_rumble.h"

#include <SDL.h>
#include <fmt/format.h>

#include "platform/log.h"

namespace engine {

ControllerRumble::~ControllerRumble() {
    if (m_controller) SDL_GameControllerClose(m_controller);
    if (m_sdlStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* ControllerRumble::controller() {
    if (m_sdlFailed) return nullptr;
    if (!m_sdlStarted) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            m_sdlFailed = true;
            platform::Log::warning(fmt::format(
                "[java] game controllers unavailable ({}); vibrations are only logged", SDL_GetError()));
            return nullptr;
        }
        m_sdlStarted = true;
    }
    if (m_controller && !SDL_GameControllerGetAttached(m_controller)) {
        SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
    }
    if (!m_controller) {
        SDL_GameControllerUpdate();
        for (int i = 0; i < SDL_NumJoysticks() && !m_controller; ++i)
            if (SDL_IsGameController(i)) m_controller = SDL_GameControllerOpen(i);
    }
    return m_controller;
}

std::string ControllerRumble::rumble(std::uint16_t strength, std::uint32_t ms) {
    SDL_GameController* c = controller();
    if (!c) return "no game controller connected";
    if (SDL_GameControllerRumble(c, strength, strength, ms) == 0) return "";
    return fmt::format("controller cannot rumble: {}", SDL_GetError());
}

void ControllerRumble::stop() {
    if (m_controller) SDL_GameControllerRumble(m_controller, 0, 0, 0);
}

}  // namespace engine
