/*
 * Plays emulated vibrations on a game controller through SDL. onVibrate() reduces a pattern to one
 * duration and one strength, then asks controller() for a device; that call starts the subsystem
 * when first needed and replaces an unplugged controller. When nothing can rumble, the vibration
 * is written to the log instead.
 */
#include "engine/java_bridge_desktop.h"

#include <algorithm>

#include <SDL.h>
#include <fmt/format.h>

#include "platform/log.h"

namespace engine {

DesktopJavaBridge::~DesktopJavaBridge() {
    if (m_controller) SDL_GameControllerClose(m_controller);
    if (m_sdlStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* DesktopJavaBridge::controller() {
    if (m_sdlFailed) return nullptr;
    if (!m_sdlStarted) {
        // Started on the first vibration only: a game that never vibrates never opens the devices.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            // Remembered so that later vibrations neither retry the start nor repeat the warning.
            m_sdlFailed = true;
            platform::Log::warning(fmt::format("[java] game controllers unavailable ({}); vibrations are only logged",
                                               SDL_GetError()));
            return nullptr;
        }
        m_sdlStarted = true;
    }
    if (m_controller && !SDL_GameControllerGetAttached(m_controller)) {
        SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
    }
    if (!m_controller) {
        // Updates SDL's view of the devices before counting them, so that a controller connected
        // since the last vibration can be found.
        SDL_GameControllerUpdate();
        for (int i = 0; i < SDL_NumJoysticks() && !m_controller; ++i)
            if (SDL_IsGameController(i)) m_controller = SDL_GameControllerOpen(i);
    }
    return m_controller;
}

void DesktopJavaBridge::onVibrate(const EmulatedVibration& v) {
    const std::int64_t ms = v.onMilliseconds();
    const std::int32_t amplitude = v.peakAmplitude();
    if (ms <= 0 || amplitude <= 0) return;
    // A repeating pattern runs until cancelled on a phone; a controller rumble has one duration, so the
    // pattern's first pass stands for it.
    const auto strength = static_cast<Uint16>(std::clamp(amplitude, 0, 255) * 0xFFFF / 255);
    // Caps the duration before narrowing: 4294967296 ms would otherwise wrap to 0. The strength
    // above maps 0-255 onto 16 bits, so amplitude 128 gives 128 * 65535 / 255 = 32896.
    const auto duration = static_cast<Uint32>(std::min<std::int64_t>(ms, 0xFFFFFFFF));
    if (SDL_GameController* c = controller()) {
        if (SDL_GameControllerRumble(c, strength, strength, duration) == 0) return;
        platform::Log::info(fmt::format("[java] vibrate {} ms at amplitude {} (controller cannot rumble: {})", ms,
                                        amplitude, SDL_GetError()));
        return;
    }
    platform::Log::info(fmt::format("[java] vibrate {} ms at amplitude {} (no game controller connected)", ms, amplitude));
}

void DesktopJavaBridge::onCancel() {
    // Cancelling touches only a controller already open; it never starts SDL.
    if (m_controller) SDL_GameControllerRumble(m_controller, 0, 0, 0);
}

}  // namespace engine
