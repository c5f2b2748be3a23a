// The Java bridge of the desktop game: the emulated Android classes, with each vibration handed to a
// rumble device (the window's game controller) for the same duration and strength.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/services/java_bridge_emulated.h"

namespace engine {

/// Something that can rumble: the desktop window gives a game controller (it owns the SDL side).
class RumbleDevice {
  public:
    virtual ~RumbleDevice() = default;
    /// Starts a rumble of `strength` (0..0xFFFF) for `ms`; "" when it runs, otherwise why it could not
    /// ("no game controller connected", "controller cannot rumble: ...").
    virtual std::string rumble(std::uint16_t strength, std::uint32_t ms) = 0;
    /// Stops a running rumble.
    virtual void stop() = 0;
};

/// Hands every vibration to the rumble device; with none, or one that cannot rumble, it is logged.
class DesktopJavaBridge : public EmulatedAndroidBridge {
  public:
    using EmulatedAndroidBridge::EmulatedAndroidBridge;

    /// The device vibrations drive (null: log only).
    void setRumbleDevice(std::unique_ptr<RumbleDevice> device) { m_device = std::move(device); }

  protected:
    void onVibrate(const EmulatedVibration& vibration) override;
    void onCancel() override;

  private:
    std::unique_ptr<RumbleDevice> m_device;
};

}  // namespace engine
