// The Java bridge of tests and headless runs: the emulated Android classes, with every call recorded as
// a "java" event and every vibration the emulated vibrator carries out as a "haptic" event.
#pragma once

#include "engine/core/event_recorder.h"
#include "engine/services/java_bridge_emulated.h"

namespace engine {

/// Writes a boxed value as its event JSON: null, {"long": 50}, {"int[]": [..]}, {"String": ".."},
/// {"object": "android.os.Vibrator#3"}.
void writeJavaValue(EventWriter& out, const platform::JavaValue& value, const EmulatedAndroidBridge& bridge);

/// Records op ("openClass", "getStaticInt", "getStaticObject", "call", "callStatic", "release"), target,
/// name, args and result of each call.
class RecordingJavaBridge : public EmulatedAndroidBridge {
  public:
    using EmulatedAndroidBridge::EmulatedAndroidBridge;

    platform::JavaHandle openClass(std::string_view className) override;
    std::int32_t getStaticInt(platform::JavaHandle javaClass, std::string_view field) override;
    platform::JavaHandle getStaticObject(platform::JavaHandle javaClass, std::string_view field) override;
    platform::JavaValue call(platform::JavaHandle object, std::string_view method,
                             const platform::JavaArgs& args, platform::JavaReturn returns) override;
    platform::JavaValue callStatic(platform::JavaHandle javaClass, std::string_view method,
                                   const platform::JavaArgs& args, platform::JavaReturn returns) override;
    void release(platform::JavaHandle handle) override;

  protected:
    void onVibrate(const EmulatedVibration& vibration) override;
    void onCancel() override;

  private:
    void recordCall(std::string_view op, platform::JavaHandle target, std::string_view method,
                    const platform::JavaArgs& args, const platform::JavaValue& result);
};

}  // namespace engine
