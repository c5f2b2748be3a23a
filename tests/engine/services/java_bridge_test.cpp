// The emulated Android classes behind the Java bridge: what exists at which API level, how Java failures
// are answered, what the recording back end writes, and the desktop back end without a controller.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/event_recorder.h"
#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "engine/services/desktop/java_bridge_desktop.h"
#include "engine/services/recording/java_bridge_recording.h"

using namespace platform;
using engine::EmulatedDevice;

namespace {

// An emulated device with the vibrator already fetched the way an app does it: player class,
// current activity, system service. These three steps take handles #1 to #3 and leave their own
// records, which the tests that count handles or events rely on.
struct Phone {
    explicit Phone(EmulatedDevice d = {}) : bridge(d) {
        JavaHandle player = bridge.openClass(AndroidPlayerClass);
        activity = bridge.getStaticObject(player, "currentActivity");
        vibrator = bridge.callObject(activity, "getSystemService", {javaString("vibrator")});
    }
    // Declared before the bridge, so it is built first and destroyed last; the constructor's own
    // bridge calls are therefore recorded as well.
    engine::Runtime runtime;  // records the calls
    engine::RecordingJavaBridge bridge;
    JavaHandle activity, vibrator;
};

// Levels 25 and 26 sit on either side of the boundary. Below it the class opens as a null handle
// and the amplitude query answers false, each with its Java error in the log; from 26 on neither
// error may appear.
TEST(EmulatedAndroid, EffectApiExistsFromLevel26) {
    for (int api : {21, 25, 26, 33}) {
        SCOPED_TRACE(api);
        // A new capture for each level, so that errors logged at 21 or 25 cannot show up in the
        // checks for 26 and 33.
        engine::LogCapture logs;
        Phone phone({api, true, true});
        ASSERT_TRUE(phone.vibrator);
        JavaHandle version = phone.bridge.openClass("android.os.Build$VERSION");
        EXPECT_EQ(phone.bridge.getStaticInt(version, "SDK_INT"), api);
        JavaHandle effectClass = phone.bridge.openClass("android.os.VibrationEffect");
        EXPECT_EQ(bool(effectClass), api >= 26);
        EXPECT_EQ(phone.bridge.callBool(phone.vibrator, "hasAmplitudeControl"), api >= 26);
        EXPECT_EQ(logs.contains("ClassNotFoundException"), api < 26);
        EXPECT_EQ(logs.contains("NoSuchMethodError"), api < 26);
        // Below level 26 the handle is null, and there is no class to read the constant from.
        if (effectClass) {
            EXPECT_EQ(phone.bridge.getStaticInt(effectClass, "DEFAULT_AMPLITUDE"), -1);
        }
    }
}

// Each case makes one bad call and returns true when the bridge answered with a null handle or
// false. A Java exception thus reaches the caller as an empty answer plus a log line, not as a C++
// exception.
TEST(EmulatedAndroid, JavaFailuresAnswerNullOrFalseAndAreLogged) {
    engine::LogCapture logs;
    Phone phone;
    JavaHandle effects = phone.bridge.openClass("android.os.VibrationEffect");
    struct Case {
        const char* name;
        std::function<bool()> answersNothing;
        const char* logged;
    };
    const Case cases[] = {
        {"amplitude out of range",
         [&] {
             // The duration is valid, so only the amplitude can be refused: Android takes 1 to
             // 255, or -1 for the default.
             return !phone.bridge.callStaticObject(effects, "createOneShot", {javaLong(50), javaInt(300)});
         },
         "IllegalArgumentException: createOneShot: amplitude"},
        {"zero duration",
         [&] {
             return !phone.bridge.callStaticObject(effects, "createOneShot", {javaLong(0), javaInt(10)});
         },
         "timing must be positive"},
        {"int where a long is declared",
         [&] {
             // Methods are matched by exact argument types as in JNI: the first parameter is a
             // long, so an int of 50 finds no overload and is not widened.
             return !phone.bridge.callStaticObject(effects, "createOneShot", {javaInt(50), javaInt(10)});
         },
         "NoSuchMethodError: android.os.VibrationEffect.createOneShot(II)"},
        {"waveform arrays of unequal length",
         [&] {
             // Two timings against one amplitude; every timing needs an amplitude of its own.
             return !phone.bridge.callStaticObject(effects, "createWaveform",
                                                   {javaLongArray({10, 20}), javaIntArray({0}), javaInt(-1)});
         },
         "equal length"},
        {"unknown service",
         [&] { return !phone.bridge.callObject(phone.activity, "getSystemService", {javaString("radio")}); },
         ""},
        {"bool asked of a void method", [&] { return !phone.bridge.callBool(phone.vibrator, "cancel"); },
         "NoSuchMethodError"},
        {"unknown class", [&] { return !phone.bridge.openClass("com.example.Missing"); },
         "ClassNotFoundException"},
        {"null target", [&] { return !phone.bridge.callBool(JavaHandle{}, "hasVibrator"); },
         "NullPointerException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied first, so a message from an earlier case cannot satisfy this one.
        logs.clear();
        EXPECT_TRUE(c.answersNothing());
        // An empty text marks a case with no expectation about the log: for an unknown service
        // only the null answer is checked.
        if (*c.logged) {
            EXPECT_TRUE(logs.contains(c.logged, LogLevel::Error));
        }
    }
}

// A released handle must behave like an empty one: reading through it gives 0 instead of the API
// level, and releasing it a second time is tolerated.
TEST(EmulatedAndroid, ReleasedHandlesAreRefusedNotUsed) {
    engine::LogCapture logs;
    Phone phone;
    JavaHandle version = phone.bridge.openClass("android.os.Build$VERSION");
    // Counted after the class is opened, so the release must lower it by exactly one.
    const std::size_t live = phone.bridge.liveHandles();
    phone.bridge.release(version);
    EXPECT_EQ(phone.bridge.liveHandles(), live - 1);
    EXPECT_EQ(phone.bridge.getStaticInt(version, "SDK_INT"), 0);
    phone.bridge.release(version);
    EXPECT_TRUE(logs.contains("released or unknown handle"));
}

TEST(EmulatedAndroid, RecordsEveryCallAndEachVibration) {
    Phone phone({30, true, true});
    JavaHandle effects = phone.bridge.openClass("android.os.VibrationEffect");
    JavaHandle effect = phone.bridge.callStaticObject(effects, "createOneShot", {javaLong(75), javaInt(75)});
    phone.bridge.callVoid(phone.vibrator, "vibrate", {javaObject(effect)});
    phone.bridge.callVoid(phone.vibrator, "vibrate", {javaLongArray({0, 30, 20, 30}), javaInt(-1)});

    auto java = engine::Runtime::current()->recorder().ofKind("java");
    // Guards the indexing below, both from the front and from the back.
    ASSERT_GE(java.size(), 3u);
    // The first record comes from the fixture's constructor, not from this test's body.
    EXPECT_EQ(java[0].fields["op"], "openClass");
    EXPECT_EQ(java[0].fields["name"], std::string(AndroidPlayerClass));
    // The last two records are the two vibrate calls, so this is the first of them, the one given
    // an effect object.
    const auto& vibrate = java[java.size() - 2].fields;
    EXPECT_EQ(vibrate["op"], "call");
    // Finding the text at position 0 makes this a prefix check; the handle number after the # is
    // left open.
    EXPECT_EQ(vibrate["target"].get<std::string>().rfind("android.os.Vibrator#", 0), 0u);
    EXPECT_EQ(vibrate["args"][0]["object"].get<std::string>().rfind("android.os.VibrationEffect#", 0), 0u);

    auto haptic = engine::Runtime::current()->recorder().ofKind("haptic");
    ASSERT_EQ(haptic.size(), 2u);
    EXPECT_EQ(haptic[0].fields["call"], "oneShot");
    EXPECT_EQ(haptic[0].fields["milliseconds"], 75);
    EXPECT_EQ(haptic[0].fields["amplitude"], 75);
    EXPECT_EQ(haptic[1].fields["call"], "waveform");
    EXPECT_EQ(haptic[1].fields["api"], "legacy");
    // The pattern alternates pauses and pulses: wait 0, on 30, off 20, on 30. Only the pulses
    // count, so the total is 60 and not 80.
    EXPECT_EQ(haptic[1].fields["milliseconds"], 60);
}

TEST(EmulatedAndroid, AFailedUseNamesTheCallAndItsSignature) {
    engine::LogCapture logs;
    Phone phone;  // player class #1, activity #2, vibrator #3
    JavaHandle version = phone.bridge.openClass("android.os.Build$VERSION");  // #4
    phone.bridge.release(version);
    // Opened after #4 was released, while the cases below still expect #4 to be reported as
    // released: handle numbers are not given out again.
    JavaHandle effects = phone.bridge.openClass("android.os.VibrationEffect");
    struct Case {
        std::function<void()> use;
        const char* line;
    };
    const Case cases[] = {
        {[&] { phone.bridge.callBool(JavaHandle{}, "hasVibrator"); },
         "[java] NullPointerException: call hasVibrator()Z on a null reference"},
        {[&] { phone.bridge.getStaticInt(version, "SDK_INT"); },
         "[java] static int SDK_INT on released or unknown handle #4"},
        {[&] { phone.bridge.getStaticObject(JavaHandle{99}, "currentActivity"); },
         "[java] static object currentActivity on released or unknown handle #99"},
        {[&] {
             phone.bridge.callStaticObject(JavaHandle{}, "createOneShot", {javaLong(50), javaInt(60)});
         },
         "[java] NullPointerException: static call createOneShot(JI)Ljava/lang/Object; on a null reference"},
        {[&] { phone.bridge.callVoid(phone.vibrator, "vibrate", {javaObject(version)}); },
         "[java] vibrate(VibrationEffect) on released or unknown handle #4"},
        {[&] { phone.bridge.callBool(phone.vibrator, "cancel"); },
         "[java] NoSuchMethodError: android.os.Vibrator (API level 30).cancel()Z"},
        {[&] {
             phone.bridge.callStaticObject(effects, "createOneShot", {javaInt(50), javaInt(10)});
         },
         "[java] NoSuchMethodError: android.os.VibrationEffect.createOneShot(II)Ljava/lang/Object;"},
        {[&] {
             phone.bridge.callVoid(phone.activity, "finish", {javaString("now"), javaLongArray({1})});
         },
         "[java] NoSuchMethodError: android.app.Activity.finish(Ljava/lang/String;[J)V"},
    };
    for (const Case& c : cases) {
        logs.clear();
        c.use();
        const auto lines = logs.lines();
        // Stops here on any other count, since the next line reads the first entry.
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0].text, c.line);
    }
}

TEST(EmulatedAndroid, RecordsEachCallInFull) {
    Phone phone;  // player class #1, activity #2, vibrator #3
    auto& recorder = engine::Runtime::current()->recorder();
    // Marks the end of the fixture's own records, so the comparison covers only the calls made
    // below.
    const std::size_t from = recorder.size();
    JavaHandle effects = phone.bridge.openClass("android.os.VibrationEffect");
    phone.bridge.getStaticInt(effects, "DEFAULT_AMPLITUDE");
    JavaHandle effect = phone.bridge.callStaticObject(effects, "createOneShot", {javaLong(75), javaInt(75)});
    phone.bridge.callVoid(phone.vibrator, "vibrate", {javaObject(effect)});
    phone.bridge.release(effect);
    phone.bridge.callBool(phone.vibrator, "hasAmplitudeControl");

    const auto recorded = recorder.since(from);
    std::vector<nlohmann::json> fields;
    // Only kind and fields are compared; whatever else an event carries stays out.
    for (const auto& e : recorded) fields.push_back(nlohmann::json{{"kind", e.kind}, {"fields", e.fields}});
    // The order counts too. The haptic event precedes the record of the vibrate call that caused
    // it, because a call is recorded with its result, once it has run. A void call has a null
    // result, a release has none at all.
    const auto expected = nlohmann::json::parse(R"([
      {"kind": "java", "fields": {"op": "openClass", "name": "android.os.VibrationEffect",
                                  "result": {"object": "class android.os.VibrationEffect#4"}}},
      {"kind": "java", "fields": {"op": "getStaticInt", "target": "class android.os.VibrationEffect#4",
                                  "name": "DEFAULT_AMPLITUDE", "result": -1}},
      {"kind": "java", "fields": {"op": "callStatic", "target": "class android.os.VibrationEffect#4",
                                  "name": "createOneShot", "args": [{"long": 75}, {"int": 75}],
                                  "result": {"object": "android.os.VibrationEffect#5"}}},
      {"kind": "haptic", "fields": {"call": "oneShot", "api": "effect", "milliseconds": 75, "amplitude": 75,
                                    "timings": [75], "amplitudes": [75], "repeat": -1}},
      {"kind": "java", "fields": {"op": "call", "target": "android.os.Vibrator#3", "name": "vibrate",
                                  "args": [{"object": "android.os.VibrationEffect#5"}], "result": null}},
      {"kind": "java", "fields": {"op": "release", "target": "android.os.VibrationEffect#5"}},
      {"kind": "java", "fields": {"op": "call", "target": "android.os.Vibrator#3", "name": "hasAmplitudeControl",
                                  "args": [], "result": {"boolean": true}}}
    ])");
    EXPECT_EQ(nlohmann::json(fields), expected);
}

// The same effect of 50 ms at amplitude 60 is played on three devices. Without amplitude control
// the strength is recorded as -1, the default; without a vibrator the call is accepted but leaves
// no haptic event.
TEST(EmulatedAndroid, DeviceAbilitiesShapeTheVibration) {
    struct Case {
        const char* name;
        EmulatedDevice device;
        std::size_t vibrations;
        int amplitude;
    };
    const Case cases[] = {
        {"amplitude control", {30, true, true}, 1, 60},
        {"no amplitude control: the default strength", {30, true, false}, 1, -1},
        {"no vibrator: nothing runs", {30, false, true}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own runtime and so an empty recorder; otherwise the counts would add
        // up over the cases.
        Phone phone(c.device);
        JavaHandle effects = phone.bridge.openClass("android.os.VibrationEffect");
        JavaHandle effect =
            phone.bridge.callStaticObject(effects, "createOneShot", {javaLong(50), javaInt(60)});
        phone.bridge.callVoid(phone.vibrator, "vibrate", {javaObject(effect)});
        auto haptic = engine::Runtime::current()->recorder().ofKind("haptic");
        ASSERT_EQ(haptic.size(), c.vibrations);
        // With no vibration there is no first event to look at, and the amplitude in that case is
        // unused.
        if (c.vibrations) {
            EXPECT_EQ(haptic[0].fields["amplitude"], c.amplitude);
        }
        EXPECT_EQ(phone.bridge.callBool(phone.vibrator, "hasVibrator"), c.device.hasVibrator);
    }
}

// The calls are the same as on the emulated device, so game code needs no desktop branch. This
// overload carries no amplitude and is logged at 255, the full strength.
TEST(DesktopJavaBridge, WithoutAControllerAVibrationIsLogged) {
    engine::LogCapture logs;
    engine::DesktopJavaBridge bridge;
    JavaHandle player = bridge.openClass(AndroidPlayerClass);
    JavaHandle activity = bridge.getStaticObject(player, "currentActivity");
    JavaHandle vibrator = bridge.callObject(activity, "getSystemService", {javaString("vibrator")});
    bridge.callVoid(vibrator, "vibrate", {javaLong(50)});
    EXPECT_TRUE(logs.contains("[java] vibrate 50 ms at amplitude 255 (no game controller connected)"));
}

}  // namespace
