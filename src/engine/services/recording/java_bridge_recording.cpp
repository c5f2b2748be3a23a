/*
 * Runs each Java call through the emulated Android bridge first and then writes one "java" event
 * with the operation, its target, its arguments and its result. Values and handles are turned into
 * JSON by writeJavaValue, which asks the bridge for a readable label instead of exposing the
 * handle. Because recording follows the emulation, a "haptic" event raised while a base call is
 * still running comes before the "java" event of that call. Events go through recordEventWith, so
 * without a running runtime the emulation still answers and only the record is dropped.
 */
#include "engine/services/recording/java_bridge_recording.h"

#include "engine/services/recording/recording.h"

namespace engine {

namespace {

// A numbered label is written from its prefix, name and id, so that two instances of one class
// stay apart in the events. Other labels are written as the bare name.
void writeHandle(EventWriter& out, const EmulatedAndroidBridge::HandleLabel& label) {
    if (label.numbered)
        out.numberedName(label.prefix, label.name, label.id);
    else
        out.value(label.name);
}

}  // namespace

// Writes exactly one JSON value, so the caller must have just written a key or be inside an array.
// The Java type becomes the key, which keeps equal numbers of different width apart: an int 50
// gives {"int": 50}, a long 50 gives {"long": 50}.
void writeJavaValue(EventWriter& out, const platform::JavaValue& value, const EmulatedAndroidBridge& bridge) {
    struct Visitor {
        EventWriter& out;
        const EmulatedAndroidBridge& bridge;
        void operator()(std::monostate) const { out.value(nullptr); }
        void operator()(bool v) const { out.beginObject().field("boolean", v).end(); }
        void operator()(std::int32_t v) const { out.beginObject().field("int", v).end(); }
        void operator()(std::int64_t v) const { out.beginObject().field("long", v).end(); }
        void operator()(const std::vector<std::int64_t>& v) const {
            out.beginObject().field("long[]", v).end();
        }
        void operator()(const std::vector<std::int32_t>& v) const {
            out.beginObject().field("int[]", v).end();
        }
        void operator()(const std::string& v) const { out.beginObject().field("String", v).end(); }
        void operator()(platform::JavaHandle h) const {
            // A null handle is written as plain null, just like the empty alternative, and the
            // bridge is not asked to label it.
            if (!h) {
                out.value(nullptr);
                return;
            }
            out.beginObject().key("object");
            writeHandle(out, bridge.label(h));
            out.end();
        }
    };
    std::visit(Visitor{out, bridge}, value);
}

platform::JavaHandle RecordingJavaBridge::openClass(std::string_view className) {
    platform::JavaHandle h = EmulatedAndroidBridge::openClass(className);
    recordEventWith("java", [&](EventWriter& w) {
        // The open key "result" is filled by the writeJavaValue call that follows, so nothing may
        // be written between the two.
        w.field("op", "openClass").field("name", className).key("result");
        writeJavaValue(w, h, *this);
    });
    return h;
}

std::int32_t RecordingJavaBridge::getStaticInt(platform::JavaHandle javaClass, std::string_view field) {
    std::int32_t v = EmulatedAndroidBridge::getStaticInt(javaClass, field);
    recordEventWith("java", [&](EventWriter& w) {
        w.field("op", "getStaticInt").key("target");
        writeHandle(w, label(javaClass));
        w.field("name", field).field("result", v);
    });
    return v;
}

platform::JavaHandle RecordingJavaBridge::getStaticObject(platform::JavaHandle javaClass,
                                                          std::string_view field) {
    platform::JavaHandle h = EmulatedAndroidBridge::getStaticObject(javaClass, field);
    recordEventWith("java", [&](EventWriter& w) {
        w.field("op", "getStaticObject").key("target");
        writeHandle(w, label(javaClass));
        w.field("name", field).key("result");
        writeJavaValue(w, h, *this);
    });
    return h;
}

void RecordingJavaBridge::recordCall(std::string_view op, platform::JavaHandle target,
                                     std::string_view method, const platform::JavaArgs& args,
                                     const platform::JavaValue& result) {
    // Shared by call and callStatic, which differ in the event only by op. The arguments keep
    // their call order and each carries its own type.
    recordEventWith("java", [&](EventWriter& w) {
        w.field("op", op).key("target");
        writeHandle(w, label(target));
        w.field("name", method).key("args").beginArray();
        for (const auto& a : args) writeJavaValue(w, a, *this);
        // This end() closes the args array. Without it "result" would be written inside the array
        // instead of beside it.
        w.end().key("result");
        writeJavaValue(w, result, *this);
    });
}

platform::JavaValue RecordingJavaBridge::call(platform::JavaHandle object, std::string_view method,
                                              const platform::JavaArgs& args, platform::JavaReturn returns) {
    platform::JavaValue v = EmulatedAndroidBridge::call(object, method, args, returns);
    recordCall("call", object, method, args, v);
    return v;
}

platform::JavaValue RecordingJavaBridge::callStatic(platform::JavaHandle javaClass, std::string_view method,
                                                    const platform::JavaArgs& args,
                                                    platform::JavaReturn returns) {
    platform::JavaValue v = EmulatedAndroidBridge::callStatic(javaClass, method, args, returns);
    recordCall("callStatic", javaClass, method, args, v);
    return v;
}

void RecordingJavaBridge::release(platform::JavaHandle handle) {
    // Named before the release, as the handle was when it was let go.
    const HandleLabel target = label(handle);
    EmulatedAndroidBridge::release(handle);
    // The label is taken from the copy made earlier, because by now the base class has already
    // processed the release.
    recordEventWith("java", [&](EventWriter& w) {
        w.field("op", "release").key("target");
        writeHandle(w, target);
    });
}

void RecordingJavaBridge::onVibrate(const EmulatedVibration& v) {
    // The strongest explicit amplitude, or -1 when the motor runs at the device default throughout.
    std::int32_t amplitude = 0;
    for (std::int32_t a : v.amplitudes)
        if (a > amplitude || (a == AndroidDefaultAmplitude && amplitude == 0)) amplitude = a;
    // The full timings and amplitudes are recorded next to the summary figures, so the event still
    // shows the pattern behind them.
    recordEventWith("haptic", [&](EventWriter& w) {
        w.field("call", v.oneShot ? "oneShot" : "waveform")
            .field("api", v.legacy ? "legacy" : "effect")
            .field("milliseconds", v.onMilliseconds())
            .field("amplitude", amplitude)
            .field("timings", v.timings)
            .field("amplitudes", v.amplitudes)
            .field("repeat", v.repeat);
    });
}

void RecordingJavaBridge::onCancel() {
    // Shares the "haptic" kind and the "call" key with onVibrate, so starts and cancels can be
    // read as one sequence.
    recordEventWith("haptic", [](EventWriter& w) { w.field("call", "cancel"); });
}

}  // namespace engine
