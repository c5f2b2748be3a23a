/*
 * Turns a strength number into a vibration of the phone. onAwake gathers the Java handles that the
 * calls to the vibrator need, so it has to run before any of them. A request enters at
 * MakeHapticFeedback, passes the switches and the rate limit, picks a pulse from the table and
 * reaches CreateOneShot, which chooses between a VibrationEffect and the legacy vibrate call.
 * onUpdate runs down the static timer that the gate reads, so the limit counts pulses across
 * controllers rather than per controller.
 */
#include "game/feedback/haptic_feedback_controller.h"

#include <algorithm>
#include <limits>

#include "game/session/app_data.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace game {

namespace {

// VibrationEffect and Vibrator.hasAmplitudeControl exist from this Android API level on; below it
// just the legacy vibrate calls can be used.
constexpr int EffectApiLevel = 26;

// Field widths follow the Java side: createOneShot takes a long duration and an int amplitude.
struct Pulse {
    std::int64_t milliseconds;
    std::int32_t amplitude;
};
// Strength 0, 1, 2; amplitudes on Android's 1-255 scale.
constexpr Pulse PulseTable[] = {{25, 50}, {50, 60}, {75, 75}};

platform::JavaBridge& java() {
    return platform::JavaBridge::current();
}

}  // namespace

platform::Ref<HapticFeedbackController> HapticFeedbackController::Instance;
float HapticFeedbackController::hapticDelay = 0.0f;
float HapticFeedbackController::hapticTimer = 0.0f;

// The first controller to wake becomes Instance. The Java lookups form a chain, class to activity
// to service, so their order is fixed.
void HapticFeedbackController::onAwake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        platform::Log::info("Haptic Feedback Object Already Exists");
        scene()->destroy(gameObject());  // the rest still runs for this one, this frame
    }
    // Float division: no pulses per second means the limit never lets a second pulse through.
    hapticDelay =
        hapticPerSecond != 0 ? 1.0f / float(hapticPerSecond) : std::numeric_limits<float>::infinity();
    // A zero timer lets the first pulse through at once.
    hapticTimer = 0.0f;

    playerClass = java().openClass(platform::AndroidPlayerClass);
    currentActivity = java().getStaticObject(playerClass, "currentActivity");
    vibrator = java().callObject(currentActivity, "getSystemService", {platform::javaString("vibrator")});
    // Below this level the effect class can't be opened, so vibrationEffectClass stays unset and
    // defaultAmplitude stays 0. Code that uses either has to test the level first.
    if (getSDKInt() < EffectApiLevel) return;
    vibrationEffectClass = java().openClass("android.os.VibrationEffect");
    defaultAmplitude = java().getStaticInt(vibrationEffectClass, "DEFAULT_AMPLITUDE");
}

// The timer stands still while the limit, useHaptic or the player's switch is off. It may run
// below zero, which is harmless because the gate only asks whether it is above zero.
void HapticFeedbackController::onUpdate() {
    if (limitHapticsCount && useHaptic && AppData::Vibration()) hapticTimer -= platform::Time::deltaTime();
}

// The tests come before the timer is set, so a refused request doesn't lengthen the wait. With
// hapticPerSecond 4 the delay is 0.25 s; frames of 0.1 s take the timer to 0.15, 0.05 and -0.05,
// so a new pulse passes after the third update.
void HapticFeedbackController::MakeHapticFeedback(int strength) {
    if (limitHapticsCount && hapticTimer > 0.0f) return;
    if (!AppData::Vibration()) return;
    if (!useHaptic) return;
    // Keeps the index inside PulseTable: 7 becomes 2 (75 ms at amplitude 75), and -1 becomes 0 (25
    // ms at amplitude 50).
    strength = std::clamp(strength, 0, 2);
    hapticTimer = hapticDelay;
    platform::Log::info("Haptic " + std::to_string(strength));
    const Pulse& p = PulseTable[strength];
    CreateOneShot(p.milliseconds, p.amplitude);
}

// Each call starts a routine of its own, so sequences can overlap. They then share the one timer
// when the limit is on.
void HapticFeedbackController::MakeHapticSequence(float duration, int HapticsPerSecond, int strength) {
    startRoutine(HapticSequence(duration, HapticsPerSecond, strength));
}

// The first pulse is requested at once, the others one delay apart. A duration of 0.25 s at 10 per
// second gives a bound of 2.5, so j runs 0, 1, 2 and three pulses are requested. Each still goes
// through the gate in MakeHapticFeedback and may be dropped there.
platform::Routine HapticFeedbackController::HapticSequence(float duration, int HapticsPerSecond,
                                                           int strength) {
    if (HapticsPerSecond <= 0) co_return;
    const float delay = 1.0f / float(HapticsPerSecond);
    for (int j = 0; float(j) < duration * float(HapticsPerSecond); ++j) {
        MakeHapticFeedback(strength);
        co_await platform::WaitRealSeconds{delay};
    }
}

// Without amplitude control the amplitude is dropped and only the duration survives.
void HapticFeedbackController::CreateOneShot(std::int64_t milliseconds, std::int32_t amplitude) {
    if (HasAmplituideControl())
        CreateVibrationEffect("createOneShot",
                              {platform::javaLong(milliseconds), platform::javaInt(amplitude)});
    else
        OldVibrate(milliseconds);
}

// defaultAmplitude is used only after the amplitude check, which fails below API 26, so the unread
// 0 is not passed on from here.
void HapticFeedbackController::CreateOneShot(std::int64_t milliseconds) {
    if (HasAmplituideControl())
        CreateOneShot(milliseconds, defaultAmplitude);
    else
        OldVibrate(milliseconds);
}

// Tests the API level, not amplitude control, since plain timings need only the effect class.
// repeat is the index in timings to loop from, or -1 to play once.
void HapticFeedbackController::CreateWaveform(const std::vector<std::int64_t>& timings, std::int32_t repeat) {
    if (getSDKInt() < EffectApiLevel)
        OldVibrate(timings, repeat);
    else
        CreateVibrationEffect("createWaveform",
                              {platform::javaLongArray(timings), platform::javaInt(repeat)});
}

// The caller must give both arrays the same length, as Android requires one amplitude per timing.
void HapticFeedbackController::CreateWaveform(const std::vector<std::int64_t>& timings,
                                              const std::vector<std::int32_t>& amplitudes,
                                              std::int32_t repeat) {
    if (getSDKInt() < EffectApiLevel)
        OldVibrate(timings, repeat);
    else
        CreateVibrationEffect("createWaveform",
                              {platform::javaLongArray(timings), platform::javaIntArray(amplitudes),
                               platform::javaInt(repeat)});
}

// Needs API 26 or above, because vibrationEffectClass is opened only there. The argument list must
// match an overload of the named factory.
void HapticFeedbackController::CreateVibrationEffect(const std::string& function,
                                                     const platform::JavaArgs& args) {
    platform::JavaHandle effect = java().callStaticObject(vibrationEffectClass, function, args);
    java().callVoid(vibrator, "vibrate", {platform::javaObject(effect)});
    // The effect is a temporary; on a phone an unreleased local reference would pile up per pulse.
    if (effect) java().release(effect);
}

void HapticFeedbackController::OldVibrate(std::int64_t milliseconds) {
    java().callVoid(vibrator, "vibrate", {platform::javaLong(milliseconds)});
}

// The legacy pattern has the same layout as waveform timings, starting with an off time, so
// CreateWaveform can hand its timings over unchanged.
void HapticFeedbackController::OldVibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat) {
    java().callVoid(vibrator, "vibrate", {platform::javaLongArray(pattern), platform::javaInt(repeat)});
}

bool HapticFeedbackController::HasVibrator() {
    return java().callBool(vibrator, "hasVibrator");
}

// The level test has to come first: the Java method doesn't exist on older phones.
bool HapticFeedbackController::HasAmplituideControl() {
    if (getSDKInt() < EffectApiLevel) return false;
    return java().callBool(vibrator, "hasAmplitudeControl");
}

// Stops the vibrator only. A running HapticSequence goes on and requests its next pulse.
void HapticFeedbackController::Cancel() {
    java().callVoid(vibrator, "cancel");
}

// The number is copied out before the class handle is released, so nothing is left for the caller
// to free.
int HapticFeedbackController::getSDKInt() {
    platform::JavaHandle version = java().openClass("android.os.Build$VERSION");
    const int sdk = java().getStaticInt(version, "SDK_INT");
    java().release(version);
    return sdk;
}

HF_REGISTER_COMPONENT(HapticFeedbackController, [](auto& t) {
    t.field("useHaptic", &HapticFeedbackController::useHaptic);
    t.field("limitHapticsCount", &HapticFeedbackController::limitHapticsCount);
    t.field("hapticPerSecond", &HapticFeedbackController::hapticPerSecond);
    // The timer and delay are static, so lambdas that ignore the instance stand in for member
    // pointers.
    t.state("hapticTimer",
            [](const HapticFeedbackController&) { return HapticFeedbackController::hapticTimer; });
    t.state("hapticDelay",
            [](const HapticFeedbackController&) { return HapticFeedbackController::hapticDelay; });
    t.state("defaultAmplitude", &HapticFeedbackController::defaultAmplitude);
    t.op("MakeHapticFeedback", &HapticFeedbackController::MakeHapticFeedback);
    t.op("Cancel", &HapticFeedbackController::Cancel);
    // A negative rate would give a negative delay, which never holds the gate shut, so the limit
    // would have no effect.
    t.invariant(
        "hapticPerSecond", "must be at least 1 when limitHapticsCount is set",
        [](const HapticFeedbackController& h) { return !h.limitHapticsCount || h.hapticPerSecond >= 1; });
});

}  // namespace game
