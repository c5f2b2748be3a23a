// The one component that makes the phone vibrate: short pulses of three strengths, gated by the
// player's vibration switch and a shared rate limit, sent to Android's vibrator through the Java bridge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/java_bridge.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace game {

/// Vibration pulses, with the amplitude-aware effect calls where the phone has them.
class HapticFeedbackController : public platform::ComponentOf<HapticFeedbackController> {
  public:
    static constexpr std::string_view TypeName = "HapticFeedbackController";

    /// The controller every part pulses through (the first one created).
    static platform::Ref<HapticFeedbackController> Instance;
    /// 1 / hapticPerSecond, set at creation; shared by every controller.
    static float hapticDelay;
    /// Seconds before the next pulse may pass; shared by every controller.
    static float hapticTimer;

    bool useHaptic = true;           ///< master switch
    bool limitHapticsCount = false;  ///< pulses are rate-limited
    int hapticPerSecond = 0;         ///< allowed pulses per second when limited (expected at least 1)

    platform::JavaHandle playerClass;           ///< the engine's Android player class
    platform::JavaHandle currentActivity;       ///< the running activity
    platform::JavaHandle vibrator;              ///< the system vibrator service
    platform::JavaHandle vibrationEffectClass;  ///< android.os.VibrationEffect (API 26 and above)
    std::int32_t defaultAmplitude = 0;          ///< VibrationEffect.DEFAULT_AMPLITUDE (API 26 and above)

    /// One gated, rate-limited pulse; strength is clamped to 0..2.
    void MakeHapticFeedback(int strength);
    /// Starts HapticSequence.
    void MakeHapticSequence(float duration, int HapticsPerSecond, int strength);
    /// Requests pulses HapticsPerSecond times a second of real time for `duration` seconds.
    platform::Routine HapticSequence(float duration, int HapticsPerSecond, int strength);

    /// A one-shot of a duration and amplitude (legacy vibrate without amplitude control).
    void CreateOneShot(std::int64_t milliseconds, std::int32_t amplitude);
    /// A one-shot at the default amplitude.
    void CreateOneShot(std::int64_t milliseconds);
    /// A waveform of off/on timings.
    void CreateWaveform(const std::vector<std::int64_t>& timings, std::int32_t repeat);
    /// A waveform of timings with an amplitude each (amplitudes dropped below API 26).
    void CreateWaveform(const std::vector<std::int64_t>& timings, const std::vector<std::int32_t>& amplitudes,
                        std::int32_t repeat);
    /// Calls a static factory of VibrationEffect and vibrates with the effect it returns.
    void CreateVibrationEffect(const std::string& function, const platform::JavaArgs& args);
    /// The legacy vibrate(long).
    void OldVibrate(std::int64_t milliseconds);
    /// The legacy vibrate(long[], int).
    void OldVibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat);
    /// Vibrator.hasVibrator().
    bool HasVibrator();
    /// False below API 26 without asking Java; else Vibrator.hasAmplitudeControl().
    bool HasAmplituideControl();
    /// Vibrator.cancel().
    void Cancel();
    /// Build.VERSION.SDK_INT, read afresh on every call.
    int getSDKInt();

    void onAwake() override;
    void onUpdate() override;
};

}  // namespace game
