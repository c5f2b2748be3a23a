/*
 * Adds a record to the emulated Android bridge: calls from the game become "java" events,
 * vibrations and cancels become "haptic" events. The overrides of the bridge's calls run the base
 * version, record the outcome and hand the base's result back unchanged, so recording does not
 * alter what the game sees. Because the base runs first, a vibration it reports through
 * onVibrate() during a call is recorded ahead of the event for that call.
 */
#include "engine/services/java_bridge_recording.h"

#include "engine/scene/runtime.h"

namespace engine {

namespace {
// Puts an event on the "java" channel. The haptic events below call recordEvent directly because
// they belong to another channel.
void record(nlohmann::json fields) {
    recordEvent("java", std::move(fields));
}

// Keeps the arguments in call order, with a null argument as a JSON null in its place, so
// positions still match the Java signature.
nlohmann::json argsJson(const platform::JavaArgs& args, const EmulatedAndroidBridge& bridge) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& a : args) out.push_back(javaValueJson(a, bridge));
    return out;
}
}  // namespace

// The visitor picks an overload by the type the variant holds and stores the value under its Java
// type name. That keeps overloads apart in the record: an int 5 appears under "int" and a long 5
// under "long". A new alternative in JavaValue needs an overload here.
nlohmann::json javaValueJson(const platform::JavaValue& value, const EmulatedAndroidBridge& bridge) {
    struct Visitor {
        const EmulatedAndroidBridge& bridge;
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(bool v) const { return fieldsOf("boolean", v); }
        nlohmann::json operator()(std::int32_t v) const { return fieldsOf("int", v); }
        nlohmann::json operator()(std::int64_t v) const { return fieldsOf("long", v); }
        nlohmann::json operator()(const std::vector<std::int64_t>& v) const { return fieldsOf("long[]", v); }
        nlohmann::json operator()(const std::vector<std::int32_t>& v) const { return fieldsOf("int[]", v); }
        nlohmann::json operator()(const std::string& v) const { return fieldsOf("String", v); }
        nlohmann::json operator()(platform::JavaHandle h) const {
            // A null handle is recorded as JSON null, just like an empty value, so a call that
            // returned nothing and one that returned a null object read the same. Other handles
            // are recorded by their readable name, not their raw number.
            return h ? fieldsOf("object", bridge.describe(h)) : nlohmann::json(nullptr);
        }
    };
    return std::visit(Visitor{bridge}, value);
}

platform::JavaHandle RecordingJavaBridge::openClass(std::string_view className) {
    platform::JavaHandle h = EmulatedAndroidBridge::openClass(className);
    // Recorded whether or not the class was found; a failed lookup shows as a null result.
    record(fieldsOf("op", "openClass", "name", std::string(className), "result", javaValueJson(h, *this)));
    return h;
}

std::int32_t RecordingJavaBridge::getStaticInt(platform::JavaHandle javaClass, std::string_view field) {
    std::int32_t v = EmulatedAndroidBridge::getStaticInt(javaClass, field);
    // The result is a bare number here, without a type name, since the operation itself already
    // says it is an int.
    record(fieldsOf("op", "getStaticInt", "target", describe(javaClass), "name", std::string(field), "result",
                    v));
    return v;
}

platform::JavaHandle RecordingJavaBridge::getStaticObject(platform::JavaHandle javaClass,
                                                          std::string_view field) {
    platform::JavaHandle h = EmulatedAndroidBridge::getStaticObject(javaClass, field);
    record(fieldsOf("op", "getStaticObject", "target", describe(javaClass), "name", std::string(field),
                    "result", javaValueJson(h, *this)));
    return h;
}

platform::JavaValue RecordingJavaBridge::call(platform::JavaHandle object, std::string_view method,
                                              const platform::JavaArgs& args, platform::JavaReturn returns) {
    platform::JavaValue v = EmulatedAndroidBridge::call(object, method, args, returns);
    // Target and arguments are described after the base call has run, so their labels reflect the
    // bridge's state at that point.
    record(fieldsOf("op", "call", "target", describe(object), "name", std::string(method), "args",
                    argsJson(args, *this), "result", javaValueJson(v, *this)));
    return v;
}

platform::JavaValue RecordingJavaBridge::callStatic(platform::JavaHandle javaClass, std::string_view method,
                                                    const platform::JavaArgs& args,
                                                    platform::JavaReturn returns) {
    platform::JavaValue v = EmulatedAndroidBridge::callStatic(javaClass, method, args, returns);
    record(fieldsOf("op", "callStatic", "target", describe(javaClass), "name", std::string(method), "args",
                    argsJson(args, *this), "result", javaValueJson(v, *this)));
    return v;
}

void RecordingJavaBridge::release(platform::JavaHandle handle) {
    // The name is taken before the base releases the handle, so the event describes the object as
    // it was while still held.
    const std::string target = describe(handle);
    EmulatedAndroidBridge::release(handle);
    record(fieldsOf("op", "release", "target", target));
}

void RecordingJavaBridge::onVibrate(const EmulatedVibration& v) {
    // The strongest explicit amplitude, or -1 when the motor runs at the device default throughout.
    std::int32_t amplitude = 0;
    for (std::int32_t a : v.amplitudes)
        if (a > amplitude || (a == AndroidDefaultAmplitude && amplitude == 0)) amplitude = a;
    recordEvent("haptic",
                fieldsOf("call", v.oneShot ? "oneShot" : "waveform", "api", v.legacy ? "legacy" : "effect",
                         "milliseconds", v.onMilliseconds(), "amplitude", amplitude, "timings", v.timings,
                         "amplitudes", v.amplitudes, "repeat", v.repeat));
}

void RecordingJavaBridge::onCancel() {
    // Shares the "haptic" channel with onVibrate(), so the order of starts and cancels can be read
    // from one stream.
    recordEvent("haptic", fieldsOf("call", "cancel"));
}

}  // namespace engine
