/*
 * Logs start-up and app activation in place of a real social SDK.
 */
#include "engine/services/desktop/social_desktop.h"

#include "platform/log.h"

namespace engine {

void DesktopSocialSdk::initialize(std::function<void()> onInitialized) {
    m_initialized = true;
    platform::Log::info("[social] SDK initialised");
    // The flag is already set, so a callback asking isInitialized() gets true.
    if (onInitialized) onInitialized();
}

void DesktopSocialSdk::activateApp() {
    platform::Log::info("[social] app activation reported");
}

}  // namespace engine
