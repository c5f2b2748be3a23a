/*
 * Emulates the small part of Android's Java world that vibration needs: player class, activity,
 * vibrator service, API level and effect factory. Handles refer to slots in m_entries, and object
 * use goes through entry(), which rejects null and released ones. A caller opens the player class,
 * reads the activity, asks it for the vibrator and calls vibrate, which ends in vibrate() and
 * onVibrate() after the device's limits are applied. What Java would throw is logged instead, and
 * the caller gets a null, zero, false or empty value.
 */
#include "engine/services/java_bridge_emulated.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/log.h"

namespace engine {

namespace {

using platform::JavaHandle;
using platform::JavaReturn;
using platform::JavaValue;

constexpr std::string_view VersionClass = "android.os.Build$VERSION";
constexpr std::string_view EffectClass = "android.os.VibrationEffect";
// Below this level openClass() refuses the effect class, and callVibrator() matches neither the
// effect overload nor hasAmplitudeControl.
constexpr int EffectApiLevel = 26;

const char* returnDescriptor(JavaReturn r) {
    switch (r) {
        case JavaReturn::Bool:
            return "Z";
        case JavaReturn::Object:
            return "Ljava/lang/Object;";
        case JavaReturn::Void:
            break;
    }
    return "V";
}

// Joins the argument descriptors without separators, as JNI does: a 64-bit duration and a 32-bit
// amplitude give "(JI)".
std::string argsDescriptor(const platform::JavaArgs& args) {
    std::string s = "(";
    for (const JavaValue& a : args) s += javaDescriptor(a);
    return s + ")";
}

// Gives null when the index is past the end or the argument holds another type. No conversion is
// made, so a 32-bit integer does not match a 64-bit parameter, and callers can choose overloads by
// testing the result.
template <class T>
const T* arg(const platform::JavaArgs& args, std::size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

// The default-amplitude marker passes in both modes. Zero is a pause, so it is allowed for
// waveform segments but not for a one-shot.
bool validAmplitude(std::int32_t a, bool allowZero) {
    return a == AndroidDefaultAmplitude || (a >= (allowZero ? 0 : 1) && a <= 255);
}

}  // namespace

std::string javaDescriptor(const JavaValue& value) {
    // The case numbers are positions in the JavaValue variant, so reordering its alternatives
    // would silently change these descriptors.
    switch (value.index()) {
        case 0:
            return "Ljava/lang/Object;";  // null fits any reference type
        case 1:
            return "Z";
        case 2:
            return "I";
        case 3:
            return "J";
        case 4:
            return "[J";
        case 5:
            return "[I";
        case 6:
            return "Ljava/lang/String;";
        default:
            return "Ljava/lang/Object;";
    }
}

// Adds up the segments with a non-zero amplitude, for one pass of the pattern. Timings {100, 200,
// 100, 300} with amplitudes {0, 128, 0, 64} give 500. A timing without a matching amplitude is
// left out.
std::int64_t EmulatedVibration::onMilliseconds() const {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < timings.size(); ++i)
        if (i < amplitudes.size() && amplitudes[i] != 0) total += timings[i];
    return total;
}

// The default-amplitude marker counts as full strength, 255, so {0, 80, default} peaks at 255. An
// empty list gives 0.
std::int32_t EmulatedVibration::peakAmplitude() const {
    std::int32_t peak = 0;
    for (std::int32_t a : amplitudes) peak = std::max(peak, a == AndroidDefaultAmplitude ? 255 : a);
    return peak;
}

// The id is the slot index plus one, so the first object gets 1 and 0 stays free for null. Adding
// an entry can move the vector's storage, so a pointer obtained from entry() must not be used
// after this call.
JavaHandle EmulatedAndroidBridge::make(Kind kind, EmulatedVibration effect) {
    m_entries.push_back({kind, true, std::move(effect)});
    return JavaHandle{static_cast<std::uint32_t>(m_entries.size())};
}

// entry() asks for this text only when it reports an error, so a successful lookup formats
// nothing. Field reads carry no args and therefore show no signature.
std::string EmulatedAndroidBridge::Use::text() const {
    std::string s = std::string(what) + std::string(name);
    if (args) s += argsDescriptor(*args) + returnDescriptor(returns);
    return s;
}

const EmulatedAndroidBridge::Entry* EmulatedAndroidBridge::entry(JavaHandle handle, const Use& use) {
    if (!handle) {
        javaError(fmt::format("NullPointerException: {} on a null reference", use.text()));
        return nullptr;
    }
    // The range test must come first, since it keeps the index in the second test inside the
    // vector.
    if (handle.id > m_entries.size() || !m_entries[handle.id - 1].live) {
        javaError(fmt::format("{} on released or unknown handle #{}", use.text(), handle.id));
        return nullptr;
    }
    return &m_entries[handle.id - 1];
}

void EmulatedAndroidBridge::javaError(const std::string& text) {
    platform::Log::error("[java] " + text);
}

// Logs the full signature that failed to match and returns an empty value; callVibrator() and
// callStatic() turn that into false when a Bool was asked for.
JavaValue EmulatedAndroidBridge::noSuchMethod(std::string_view owner, std::string_view method,
                                              const platform::JavaArgs& args, JavaReturn returns) {
    javaError(fmt::format("NoSuchMethodError: {}.{}{}{}", owner, method, argsDescriptor(args),
                          returnDescriptor(returns)));
    return {};
}

// Every successful open makes a new entry, so opening one class twice gives two handles that are
// released separately. At API level 25 the effect class falls through to the same error as an
// unknown name.
JavaHandle EmulatedAndroidBridge::openClass(std::string_view className) {
    if (className == platform::AndroidPlayerClass) return make(Kind::PlayerClass);
    if (className == VersionClass) return make(Kind::VersionClass);
    if (className == EffectClass && m_device.apiLevel >= EffectApiLevel) return make(Kind::EffectClass);
    javaError(fmt::format("ClassNotFoundException: {} (API level {})", className, m_device.apiLevel));
    return {};
}

// Zero is the answer to every failure, each with a logged error; the class kind and the field name
// must both match.
std::int32_t EmulatedAndroidBridge::getStaticInt(JavaHandle javaClass, std::string_view field) {
    const Entry* e = entry(javaClass, {"static int ", field});
    if (!e) return 0;
    if (e->kind == Kind::VersionClass && field == "SDK_INT") return m_device.apiLevel;
    if (e->kind == Kind::EffectClass && field == "DEFAULT_AMPLITUDE") return AndroidDefaultAmplitude;
    javaError(fmt::format("NoSuchFieldError: static int {} of {}", field, describe(javaClass)));
    return 0;
}

JavaHandle EmulatedAndroidBridge::getStaticObject(JavaHandle javaClass, std::string_view field) {
    const Entry* e = entry(javaClass, {"static object ", field});
    if (!e) return {};
    if (e->kind == Kind::PlayerClass && field == "currentActivity") return make(Kind::Activity);
    javaError(fmt::format("NoSuchFieldError: static object {} of {}", field, describe(javaClass)));
    return {};
}

JavaValue EmulatedAndroidBridge::call(JavaHandle object, std::string_view method,
                                      const platform::JavaArgs& args, JavaReturn returns) {
    const Entry* e = entry(object, {"call ", method, &args, returns});
    // A Bool caller gets false rather than an empty value, so the result still holds the type it
    // asked for.
    if (!e) return returns == JavaReturn::Bool ? JavaValue(false) : JavaValue();
    switch (e->kind) {
        case Kind::Activity:
            if (method == "getSystemService" && args.size() == 1 && arg<std::string>(args, 0) &&
                returns == JavaReturn::Object) {
                // Android answers null for a service name it does not know.
                if (*arg<std::string>(args, 0) == "vibrator") return make(Kind::Vibrator);
                // This is a null object reference and not an error, so nothing is logged here;
                // using it later is what entry() reports.
                return JavaHandle{};
            }
            return noSuchMethod("android.app.Activity", method, args, returns);
        case Kind::Vibrator:
            return callVibrator(args, method, returns);
        default:
            return noSuchMethod(describe(object), method, args, returns);
    }
}

// Chooses an overload by method name, argument count, exact argument types and return type. A call
// that fits none of them runs on to the NoSuchMethodError at the end.
JavaValue EmulatedAndroidBridge::callVibrator(const platform::JavaArgs& args, std::string_view method,
                                              JavaReturn returns) {
    const bool modern = m_device.apiLevel >= EffectApiLevel;
    const bool toVoid = returns == JavaReturn::Void;
    if (method == "vibrate" && toVoid) {
        if (args.size() == 1 && arg<std::int64_t>(args, 0)) {
            const std::int64_t ms = *arg<std::int64_t>(args, 0);
            // A zero or negative duration is dropped without an error, unlike in createOneShot,
            // which reports it.
            if (ms > 0) vibrate({true, true, {ms}, {AndroidDefaultAmplitude}, -1});
            return {};
        }
        if (args.size() == 2 && arg<std::vector<std::int64_t>>(args, 0) && arg<std::int32_t>(args, 1)) {
            const auto& pattern = *arg<std::vector<std::int64_t>>(args, 0);
            const std::int32_t repeat = *arg<std::int32_t>(args, 1);
            // The size is cast to signed so that a repeat of -1, meaning no repeat, passes;
            // compared with an unsigned size it would become a huge number and be refused.
            if (repeat >= std::int32_t(pattern.size())) {
                javaError(fmt::format("ArrayIndexOutOfBoundsException: repeat {} of a pattern of {}", repeat,
                                      pattern.size()));
                return {};
            }
            EmulatedVibration v{false, true, pattern, {}, repeat};
            // Old-style patterns start with a pause and then alternate: {0, 100, 50, 200} waits 0
            // ms, runs 100, pauses 50 and runs 200, so odd positions get the default amplitude.
            for (std::size_t i = 0; i < pattern.size(); ++i)
                v.amplitudes.push_back(i % 2 ? AndroidDefaultAmplitude : 0);
            vibrate(std::move(v));
            return {};
        }
        if (modern && args.size() == 1 && std::holds_alternative<JavaHandle>(args[0])) {
            const JavaHandle h = std::get<JavaHandle>(args[0]);
            const Entry* effect = entry(h, {"vibrate(VibrationEffect)"});
            if (!effect) return {};
            // Any live handle passes entry(), so the kind must be checked before its effect is
            // used; a handle to the activity, for example, ends here.
            if (effect->kind != Kind::Effect) {
                javaError(
                    fmt::format("ClassCastException: {} is not an android.os.VibrationEffect", describe(h)));
                return {};
            }
            vibrate(effect->effect);
            return {};
        }
    }
    if (method == "hasVibrator" && args.empty() && returns == JavaReturn::Bool) return m_device.hasVibrator;
    // Amplitude control is reported only when the device has a vibrator as well, whatever its own
    // flag says.
    if (method == "hasAmplitudeControl" && args.empty() && returns == JavaReturn::Bool && modern)
        return m_device.hasVibrator && m_device.amplitudeControl;
    if (method == "cancel" && args.empty() && toVoid) {
        onCancel();
        return {};
    }
    // The API level is part of the owner's name because it decides which methods exist.
    JavaValue v = noSuchMethod(fmt::format("android.os.Vibrator (API level {})", m_device.apiLevel), method,
                               args, returns);
    return returns == JavaReturn::Bool ? JavaValue(false) : v;
}

JavaValue EmulatedAndroidBridge::callStatic(JavaHandle javaClass, std::string_view method,
                                            const platform::JavaArgs& args, JavaReturn returns) {
    const Entry* e = entry(javaClass, {"static call ", method, &args, returns});
    if (!e) return returns == JavaReturn::Bool ? JavaValue(false) : JavaValue();
    // The effect class is the only one with static methods here; a static call on any other kind
    // is reported as missing.
    if (e->kind == Kind::EffectClass) return callEffectFactory(method, args, returns);
    JavaValue v = noSuchMethod(describe(javaClass), method, args, returns);
    return returns == JavaReturn::Bool ? JavaValue(false) : v;
}

// Bad values are reported as IllegalArgumentException and give a null handle, while arguments of
// the wrong type or number match no factory and end in NoSuchMethodError. Accepted effects are
// stored in a new entry and played only when passed to vibrate.
JavaValue EmulatedAndroidBridge::callEffectFactory(std::string_view method, const platform::JavaArgs& args,
                                                   JavaReturn returns) {
    if (returns != JavaReturn::Object) return noSuchMethod(EffectClass, method, args, returns);
    auto illegal = [this](const std::string& why) {
        javaError("IllegalArgumentException: " + why);
        return JavaValue(JavaHandle{});
    };
    if (method == "createOneShot" && args.size() == 2 && arg<std::int64_t>(args, 0) &&
        arg<std::int32_t>(args, 1)) {
        const std::int64_t ms = *arg<std::int64_t>(args, 0);
        const std::int32_t amplitude = *arg<std::int32_t>(args, 1);
        if (ms <= 0) return illegal(fmt::format("createOneShot: timing must be positive, got {}", ms));
        if (!validAmplitude(amplitude, false))
            return illegal(fmt::format("createOneShot: amplitude must be DEFAULT_AMPLITUDE or 1-255, got {}",
                                       amplitude));
        return make(Kind::Effect, {true, false, {ms}, {amplitude}, -1});
    }
    if (method == "createWaveform" && (args.size() == 2 || args.size() == 3) &&
        arg<std::vector<std::int64_t>>(args, 0)) {
        const auto& timings = *arg<std::vector<std::int64_t>>(args, 0);
        const bool withAmplitudes = args.size() == 3;
        const auto* amplitudes = withAmplitudes ? arg<std::vector<std::int32_t>>(args, 1) : nullptr;
        // The repeat index is the last argument in both forms, so its position depends on whether
        // amplitudes are given.
        const auto* repeat = arg<std::int32_t>(args, withAmplitudes ? 2 : 1);
        if (repeat && (!withAmplitudes || amplitudes)) {
            if (timings.empty()) return illegal("createWaveform: timings must not be empty");
            if (std::any_of(timings.begin(), timings.end(), [](std::int64_t t) { return t < 0; }))
                return illegal("createWaveform: timings must all be >= 0");
            // With four timings the accepted indexes are -1 to 3, where -1 means play once.
            if (*repeat < -1 || *repeat >= std::int32_t(timings.size()))
                return illegal(fmt::format("createWaveform: repeat index {} out of range", *repeat));
            EmulatedVibration v{false, false, timings, {}, *repeat};
            if (amplitudes) {
                if (amplitudes->size() != timings.size())
                    return illegal("createWaveform: timing and amplitude arrays must be of equal length");
                for (std::int32_t a : *amplitudes)
                    if (!validAmplitude(a, true))
                        return illegal(fmt::format(
                            "createWaveform: amplitude must be DEFAULT_AMPLITUDE or 0-255, got {}", a));
                v.amplitudes = *amplitudes;
            } else {
                // Without amplitudes the timings alternate off and on, starting with off, as in
                // the old pattern overload.
                for (std::size_t i = 0; i < timings.size(); ++i)
                    v.amplitudes.push_back(i % 2 ? AndroidDefaultAmplitude : 0);
            }
            return make(Kind::Effect, std::move(v));
        }
    }
    return noSuchMethod(EffectClass, method, args, returns);
}

// All accepted vibrations pass through here, so device limits are applied in one place before
// onVibrate(). A device with no vibrator ignores them silently.
void EmulatedAndroidBridge::vibrate(const EmulatedVibration& v) {
    if (!m_device.hasVibrator) return;
    if (m_device.amplitudeControl && m_device.apiLevel >= EffectApiLevel) {
        onVibrate(v);
        return;
    }
    // Without amplitude control the motor runs every audible segment at its one strength.
    EmulatedVibration reduced = v;
    // Zeros stay zero so the pauses survive: {0, 40, 200} becomes {0, default, default}. The
    // timing is unchanged, but the peak now reads as 255.
    for (std::int32_t& a : reduced.amplitudes)
        if (a != 0) a = AndroidDefaultAmplitude;
    onVibrate(reduced);
}

// Releasing null does nothing, while a second release is logged. The slot is only marked dead and
// never reused here, so a stale handle cannot come to mean a newer object.
void EmulatedAndroidBridge::release(JavaHandle handle) {
    if (!handle) return;
    if (handle.id > m_entries.size() || !m_entries[handle.id - 1].live) {
        javaError(fmt::format("release of released or unknown handle #{}", handle.id));
        return;
    }
    Entry& e = m_entries[handle.id - 1];
    e.live = false;
    e.effect = {};  // a released effect is never read again
}

std::size_t EmulatedAndroidBridge::liveHandles() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.live; }));
}

// Does not check whether the entry is live: release() keeps the kind, so a released handle can
// still be named.
EmulatedAndroidBridge::HandleLabel EmulatedAndroidBridge::label(JavaHandle handle) const {
    if (!handle) return {"", "null", 0, false};
    if (handle.id > m_entries.size()) return {"", "unknown", handle.id, true};
    switch (m_entries[handle.id - 1].kind) {
        case Kind::PlayerClass:
            return {"class ", platform::AndroidPlayerClass, handle.id, true};
        case Kind::VersionClass:
            return {"class ", VersionClass, handle.id, true};
        case Kind::EffectClass:
            return {"class ", EffectClass, handle.id, true};
        case Kind::Activity:
            return {"", "android.app.Activity", handle.id, true};
        case Kind::Vibrator:
            return {"", "android.os.Vibrator", handle.id, true};
        case Kind::Effect:
            break;
    }
    // An effect object shares its name with the effect class but has no "class " prefix, which
    // tells the two apart in messages.
    return {"", EffectClass, handle.id, true};
}

// The third entry, if an effect, reads "android.os.VibrationEffect#3"; a null handle is plain
// "null" without a number.
std::string EmulatedAndroidBridge::describe(JavaHandle handle) const {
    const HandleLabel l = label(handle);
    if (!l.numbered) return std::string(l.name);
    return fmt::format("{}{}#{}", l.prefix, l.name, l.id);
}

}  // namespace engine
