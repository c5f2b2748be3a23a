/*
 * Turns a rumble request into SDL game controller calls and reports the outcome as text, empty on
 * success. Each request passes through one helper that starts the subsystem, drops an unplugged
 * controller and looks for another, so the handle in use can change between requests. A failed
 * start is remembered for the object's life and not tried again.
 */
#include "engine/desktop/controller_rumble.h"

#include <fmt/format.h>

#include "engine/sdl/sdl_library.h"
#include "platform/log.h"

namespace engine {

namespace {
// For use once the controller subsystem started, which needs the library loaded.
const sdl::Sdl2& sdlApi() {
    return *sdl::sdl2().api;
}
}  // namespace

ControllerRumble::~ControllerRumble() {
    // The handle must be closed before its subsystem quits.
    if (m_controller) sdlApi().GameControllerClose(m_controller);
    if (m_sdlStarted) sdlApi().QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* ControllerRumble::controller() {
    if (m_sdlFailed) return nullptr;
    if (!m_sdlStarted) {
        if (!sdl::sdl2().api) {
            m_sdlFailed = true;
            platform::Log::warning("[java] game controllers unavailable, vibrations are only logged: " +
                                   sdl::sdl2().error);
            return nullptr;
        }
        if (sdlApi().InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            m_sdlFailed = true;
            platform::Log::warning(fmt::format(
                "[java] game controllers unavailable ({}); vibrations are only logged", sdlApi().GetError()));
            return nullptr;
        }
        m_sdlStarted = true;
    }
    if (m_controller && !sdlApi().GameControllerGetAttached(m_controller)) {
        sdlApi().GameControllerClose(m_controller);
        m_controller = nullptr;
    }
    if (!m_controller) {
        sdlApi().GameControllerUpdate();
        // A controller that fails to open leaves the handle null, so the search goes on to the
        // next index.
        for (int i = 0; i < sdlApi().NumJoysticks() && !m_controller; ++i)
            if (sdlApi().IsGameController(i)) m_controller = sdlApi().GameControllerOpen(i);
    }
    return m_controller;
}

std::string ControllerRumble::rumble(std::uint16_t strength, std::uint32_t ms) {
    SDL_GameController* c = controller();
    if (!c) return "no game controller connected";
    if (sdlApi().GameControllerRumble(c, strength, strength, ms) == 0) return "";
    return fmt::format("controller cannot rumble: {}", sdlApi().GetError());
}

void ControllerRumble::stop() {
    // Uses the stored handle instead of controller(), so a stop never starts SDL or opens a
    // device.
    if (m_controller) sdlApi().GameControllerRumble(m_controller, 0, 0, 0);
}

}  // namespace engine
