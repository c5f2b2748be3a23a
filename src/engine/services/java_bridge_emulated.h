// A Java bridge that emulates the few Android classes the game reaches: the engine's player class with
// its "currentActivity", the vibrator service, android.os.VibrationEffect and android.os.Build$VERSION.
// The API level and the vibrator's abilities are configurable; failures behave like the Java exceptions
// they stand for (logged, null or false answered).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/java_bridge.h"

namespace engine {

/// What the emulated phone can do.
struct EmulatedDevice {
    int apiLevel = 30;             ///< Build.VERSION.SDK_INT; VibrationEffect exists from 26 on
    bool hasVibrator = true;       ///< Vibrator.hasVibrator(); without one, vibrate calls do nothing
    bool amplitudeControl = true;  ///< Vibrator.hasAmplitudeControl() (API 26 and above)
};

/// Android's value of VibrationEffect.DEFAULT_AMPLITUDE.
inline constexpr std::int32_t AndroidDefaultAmplitude = -1;

/// One vibration the emulated vibrator carries out.
struct EmulatedVibration {
    bool oneShot = false;                  ///< a single pulse (vibrate(long) or createOneShot)
    bool legacy = false;                   ///< through the calls that predate VibrationEffect
    std::vector<std::int64_t> timings;     ///< segment lengths in ms (a one-shot has one)
    std::vector<std::int32_t> amplitudes;  ///< per segment: 0 off, 1-255, or -1 for the device default
    std::int32_t repeat = -1;              ///< index the pattern repeats from, or -1

    /// Milliseconds the motor runs in one pass (segments with a non-zero amplitude).
    std::int64_t onMilliseconds() const;
    /// Strongest segment on 1-255 (the device default counts as 255); 0 when nothing runs.
    std::int32_t peakAmplitude() const;
};

/// The emulation; subclasses see each vibration and cancel, and may report calls.
class EmulatedAndroidBridge : public platform::JavaBridge {
  public:
    explicit EmulatedAndroidBridge(EmulatedDevice device = {}) : m_device(device) {}

    platform::JavaHandle openClass(std::string_view className) override;
    std::int32_t getStaticInt(platform::JavaHandle javaClass, std::string_view field) override;
    platform::JavaHandle getStaticObject(platform::JavaHandle javaClass, std::string_view field) override;
    platform::JavaValue call(platform::JavaHandle object, std::string_view method,
                             const platform::JavaArgs& args, platform::JavaReturn returns) override;
    platform::JavaValue callStatic(platform::JavaHandle javaClass, std::string_view method,
                                   const platform::JavaArgs& args, platform::JavaReturn returns) override;
    void release(platform::JavaHandle handle) override;

    /// The emulated phone.
    const EmulatedDevice& device() const { return m_device; }
    /// Changes the emulated phone (existing handles keep working).
    void setDevice(EmulatedDevice device) { m_device = device; }
    /// Handles not yet released.
    std::size_t liveHandles() const;
    /// Readable name of a handle, e.g. "android.os.Vibrator#3" or "null".
    std::string describe(platform::JavaHandle handle) const;
    /// The parts of describe(): prefix + name, then '#' and the id when numbered.
    struct HandleLabel {
        std::string_view prefix;  ///< "class " for a class, else empty
        std::string_view name;    ///< "android.os.Vibrator", "null", "unknown", ...
        std::uint32_t id = 0;     ///< the handle's id
        bool numbered = false;    ///< false for null only
    };
    /// describe() without building the string.
    HandleLabel label(platform::JavaHandle handle) const;

  protected:
    /// The vibrator starts a vibration (amplitudes already reduced to the default without amplitude control).
    virtual void onVibrate(const EmulatedVibration& vibration) { (void)vibration; }
    /// The vibrator was cancelled.
    virtual void onCancel() {}
    /// A Java exception; logged with the "[java]" prefix.
    virtual void javaError(const std::string& text);

  private:
    enum class Kind { PlayerClass, VersionClass, EffectClass, Activity, Vibrator, Effect };
    struct Entry {
        Kind kind = Kind::PlayerClass;
        bool live = true;
        EmulatedVibration effect;  // Kind::Effect only
    };

    // What a handle is used for, spelled out only when the use fails ("call vibrate(J)V").
    struct Use {
        std::string_view what;
        std::string_view name;
        const platform::JavaArgs* args = nullptr;  // with a signature when set
        platform::JavaReturn returns = platform::JavaReturn::Void;
        std::string text() const;
    };

    platform::JavaHandle make(Kind kind, EmulatedVibration effect = {});
    const Entry* entry(platform::JavaHandle handle, const Use& use);
    platform::JavaValue callVibrator(const platform::JavaArgs& args, std::string_view method,
                                     platform::JavaReturn returns);
    platform::JavaValue callEffectFactory(std::string_view method, const platform::JavaArgs& args,
                                          platform::JavaReturn returns);
    void vibrate(const EmulatedVibration& v);
    platform::JavaValue noSuchMethod(std::string_view owner, std::string_view method,
                                     const platform::JavaArgs& args, platform::JavaReturn returns);

    EmulatedDevice m_device;
    std::vector<Entry> m_entries;  // handle id = index + 1
};

/// JSON-ready text of a boxed value's Java type descriptor: "J", "[I", "Ljava/lang/String;", ...
std::string javaDescriptor(const platform::JavaValue& value);

}  // namespace engine
