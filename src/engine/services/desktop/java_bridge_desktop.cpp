#include "engine/services/desktop/java_bridge_desktop.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/log.h"

namespace engine {

void DesktopJavaBridge::onVibrate(const EmulatedVibration& v) {
    const std::int64_t ms = v.onMilliseconds();
    const std::int32_t amplitude = v.peakAmplitude();
    if (ms <= 0 || amplitude <= 0) return;
    // A repeating pattern runs until cancelled on a phone; a controller rumble has one duration, so the
    // pattern's first pass stands for it.
    const auto strength = static_cast<std::uint16_t>(std::clamp(amplitude, 0, 255) * 0xFFFF / 255);
    const auto duration = static_cast<std::uint32_t>(std::min<std::int64_t>(ms, 0xFFFFFFFF));
    const std::string why = m_device ? m_device->rumble(strength, duration) : "no game controller connected";
    if (why.empty()) return;
    platform::Log::info(fmt::format("[java] vibrate {} ms at amplitude {} ({})", ms, amplitude, why));
}

void DesktopJavaBridge::onCancel() {
    if (m_device) m_device->stop();
}

}  // namespace engine
