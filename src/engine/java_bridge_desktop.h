// The Java bridge of the desktop game: the emulated Android classes, with each vibration driving the
// rumble of a connected game controller for the same duration and strength.
#pragma once

#include "engine/java_bridge_emulated.h"

struct _SDL_GameController;

namespace engine {

/// Rumbles the first connected game controller; with none connected each vibration is logged instead.
class DesktopJavaBridge : public EmulatedAndroidBridge {
public:
    using EmulatedAndroidBridge::EmulatedAndroidBridge;
    ~DesktopJavaBridge() override;

protected:
    void onVibrate(const EmulatedVibration& vibration) override;
    void onCancel() override;

private:
    _SDL_GameController* controller();

    bool m_sdlStarted = false;
    bool m_sdlFailed = false;
    _SDL_GameController* m_controller = nullptr;
};

}  // namespace engine
