// Reading and playing headless input scripts.
#include "engine/replay/input_script.h"

#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "engine/data/numbers.h"
#include "engine/data/paths.h"
#include "engine/replay/script_check.h"
#include "engine/scene/runtime.h"
#include "engine/services/desktop/ads_desktop.h"
#include "engine/services/recording/ads_recording.h"
#include "engine/ui/ui_system.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "platform/ui_rect.h"

namespace engine {

namespace {

// Accepts exactly one typed value: {"int": 5} passes, while {} and {"int": 5, "float": 1} fail on
// the size test. On false, out is left as it was, so the caller can drop the value and report it.
bool readStoreValue(const Json& v, platform::StoredValue& out) {
    if (!v.is_object() || v.size() != 1) return false;
    // Keep the iterator alive: items() proxies would dangle.
    const auto it = v.begin();
    const std::string& kind = it.key();
    const Json& value = it.value();
    // The range is tested on the 64-bit value before narrowing. {"int": 3000000000} is above
    // INT32_MAX, so it is refused here and, as its kind matches neither branch below, falls
    // through to false.
    if (kind == "int" && value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
        value.get<std::int64_t>() <= INT32_MAX) {
        out = value.get<std::int32_t>();
        return true;
    }
    // The number is read into a local f first, so a failed readFloat leaves out untouched.
    if (float f = 0; kind == "float" && readFloat(value, f)) {
        out = f;
        return true;
    }
    if (kind == "string" && value.is_string()) {
        out = value.get<std::string>();
        return true;
    }
    return false;
}

// One event of a script being read, and where its problems go.
struct EventRead {
    // The members are references to the caller's objects, so an EventRead must not outlive the
    // parseEvent call that builds it. Readers fill ev step by step, and a half-filled ev is
    // harmless because parseEvent keeps it only when the reader returns true.
    const Json& e;
    const std::string& at;
    const DataFile& file;
    DataErrors& errors;
    ScriptEvent& ev;

    // Returns false after recording the problem, so a reader can report and give up in one
    // statement: return r.bad(...). It can be const because errors is a reference, not a part of
    // this object.
    bool bad(const std::string& where, std::string message) const {
        errors.add(file.display, where, std::move(message));
        return false;
    }
    // Points the error at one member of the event: with at "/events/2" and key "x" the problem is
    // filed under "/events/2/x".
    bool badAt(const char* key, std::string message) const {
        return bad(pointerJoin(at, key), std::move(message));
    }
    bool keys(std::initializer_list<std::string_view> allowed, const std::string& what) const {
        return checkKeys(e, allowed, file, at, errors, what);
    }
    // The value at `key`, described for a message ("nothing" when it is missing).
    std::string found(const char* key) const { return e.contains(key) ? describeJson(e[key]) : "nothing"; }
    // The key must exist, since operator[] on a const Json has no defined result for a missing
    // one. Callers pass the key that selected the reader, or test contains first.
    bool isPath(const char* key) const { return e[key].is_string() && !e[key].get<std::string>().empty(); }
};

// A word a script may write and what it stands for.
template <class T>
struct Word {
    const char* word;
    T value;
};

// "\"a\", \"b\" or \"c\"".
template <class List, class Name>
std::string choices(const List& list, Name name) {
    // The separator is chosen by position: none before the first item, " or " before the last, ",
    // " before those between. A list of one gives just the quoted item.
    std::string out;
    const std::size_t n = std::size(list);
    for (std::size_t i = 0; i < n; ++i)
        out += (i == 0 ? "" : i + 1 == n ? " or " : ", ") + fmt::format("\"{}\"", name(list[i]));
    return out;
}

// Looks the value at key up in a table and writes out on a match; otherwise the error lists the
// table's words, so a new word shows up in the message without further work. The key must be
// present.
template <class T, std::size_t N>
bool readWord(const EventRead& r, const char* key, const Word<T> (&words)[N], T& out) {
    const Json& v = r.e[key];
    // A value that is not a string becomes "", which equals no word in the tables, so it ends in
    // the same error as an unknown word.
    const std::string what = v.is_string() ? v.get<std::string>() : "";
    for (const Word<T>& w : words)
        if (what == w.word) {
            out = w.value;
            return true;
        }
    return r.badAt(key, "expected " + choices(words, [](const Word<T>& w) { return w.word; }) + ", found " +
                            describeJson(v));
}

using Kind = ScriptEvent::Kind;

constexpr Word<Kind> PointerWords[] = {
    {"down", Kind::PointerDown}, {"move", Kind::PointerMove}, {"up", Kind::PointerUp}};
constexpr Word<Kind> AppWords[] = {{"pause", Kind::Pause}, {"resume", Kind::Resume}, {"quit", Kind::Quit}};
constexpr Word<platform::AdEvent> AdWords[] = {
    {"interstitialClosed", platform::AdEvent::InterstitialAdCompleted},
    {"rewardedCompleted", platform::AdEvent::RewardedAdCompleted},
    {"rewardedSkipped", platform::AdEvent::RewardedAdSkipped}};

// A press needs a position, while a move or a release may leave it out. ScriptPlayer::run then
// ignores the move and calls pointerUp without a point for the release.
bool readPointerEvent(EventRead& r) {
    const Json& e = r.e;
    if (!r.keys({"frame", "pointer", "x", "y"}, "pointer event key")) return false;
    // This has to come before the coordinate checks, because the test for a press without a
    // position reads the kind set here.
    if (!readWord(r, "pointer", PointerWords, r.ev.kind)) return false;
    const bool hasX = e.contains("x"), hasY = e.contains("y");
    // One coordinate alone is refused: {"x": 10} without "y" gives hasX != hasY. The type tests
    // run only when both exist, which keeps e["x"] and e["y"] valid.
    if (hasX != hasY || (hasX && (!e["x"].is_number() || !e["y"].is_number())))
        return r.bad(r.at, "expected both \"x\" and \"y\" as numbers (pixels), or neither");
    if (!hasX && r.ev.kind == Kind::PointerDown)
        return r.bad(r.at, "expected \"x\" and \"y\" for a press, found neither");
    if (hasX) {
        // Both numbers go into a local first, so position is set only when the whole point fits in
        // floats.
        platform::Vector2 p;
        if (!readFloat(e["x"], p.x)) return r.badAt("x", unfitFloatMessage(e["x"]));
        if (!readFloat(e["y"], p.y)) return r.badAt("y", unfitFloatMessage(e["y"]));
        r.ev.position = p;
    }
    return true;
}

bool readClickEvent(EventRead& r) {
    if (!r.keys({"frame", "click"}, "click event key")) return false;
    if (!r.isPath("click")) return r.badAt("click", "expected an object path, found " + r.found("click"));
    r.ev.kind = Kind::Click;
    r.ev.path = r.e["click"].get<std::string>();
    return true;
}

// Checks every member before filling the event. Whether the object, component and operation exist
// is not known here; findCallTarget settles that against the scene.
bool readCallEvent(EventRead& r) {
    const Json& e = r.e;
    if (!r.keys({"frame", "call", "component", "op", "arg"}, "call event key")) return false;
    if (!r.isPath("call")) return r.badAt("call", "expected an object path, found " + r.found("call"));
    if (!e.contains("op") || !e["op"].is_string())
        return r.badAt("op", "expected an operation name, found " + r.found("op"));
    if (e.contains("component") && !e["component"].is_string())
        return r.badAt("component", "expected a component type, found " + r.found("component"));
    // Objects and arrays are refused. An explicit null is a primitive and passes, and it means the
    // same as leaving "arg" out, since ev.arg is null by default.
    if (e.contains("arg") && !e["arg"].is_primitive())
        return r.badAt("arg", "expected an int, float, bool or string, found " + r.found("arg"));
    // Only numbers written as floats are tested for fit here. The argument stays Json because the
    // type it must have depends on the operation, which argFits and opArgOf deal with later.
    if (float f = 0; e.contains("arg") && e["arg"].is_number_float() && !readFloat(e["arg"], f))
        return r.badAt("arg", unfitFloatMessage(e["arg"]));
    r.ev.kind = Kind::Call;
    r.ev.path = e["call"].get<std::string>();
    r.ev.op = e["op"].get<std::string>();
    if (e.contains("component")) r.ev.component = e["component"].get<std::string>();
    if (e.contains("arg")) r.ev.arg = e["arg"];
    return true;
}

// The words map straight to event kinds, so readWord sets ev.kind itself and nothing else has to
// be filled in.
bool readAppEvent(EventRead& r) {
    return r.keys({"frame", "app"}, "app event key") && readWord(r, "app", AppWords, r.ev.kind);
}

// One bad value rejects the whole event: the pairs already put in ev.store are dropped with it
// when false is returned. An empty object is refused too, unlike the script's top-level "store".
bool readStoreEvent(EventRead& r) {
    if (!r.keys({"frame", "store"}, "store event key")) return false;
    const Json& values = r.e["store"];
    if (!values.is_object() || values.empty())
        return r.badAt("store", "expected an object of KEY: {\"int\"|\"float\"|\"string\": VALUE}, found " +
                                    describeJson(values));
    for (const auto& [key, value] : values.items()) {
        platform::StoredValue v;
        if (!readStoreValue(value, v))
            return r.bad(
                pointerJoin(pointerJoin(r.at, "store"), key),
                "expected {\"int\": N}, {\"float\": X} or {\"string\": S}, found " + describeJson(value));
        r.ev.store.emplace_back(key, std::move(v));
    }
    r.ev.kind = Kind::Store;
    return true;
}

// Both ends are allowed: 0 and 100 pass, 100.5 and -1 do not. The upper limit bounds the physics
// work that a single frame can ask for.
bool readTimeScaleEvent(EventRead& r) {
    if (!r.keys({"frame", "timeScale"}, "timeScale event key")) return false;
    const Json& x = r.e["timeScale"];
    float scale = 0;
    if (!readFloat(x, scale) || scale < 0 || scale > MaxScriptTimeScale)
        return r.badAt("timeScale", fmt::format("expected a time scale from 0 to {}, found {}",
                                                MaxScriptTimeScale, describeJson(x)));
    r.ev.kind = Kind::TimeScale;
    r.ev.timeScale = scale;
    return true;
}

// "value" is required, so an event has to say whether it switches on or off.
bool readEnableEvent(EventRead& r) {
    const Json& e = r.e;
    if (!r.keys({"frame", "enable", "component", "value"}, "enable event key")) return false;
    if (!r.isPath("enable")) return r.badAt("enable", "expected an object path, found " + r.found("enable"));
    // An empty component name is refused because ScriptPlayer::enable takes an empty one to mean
    // the object itself. {"component": ""} would otherwise switch the object instead of reporting
    // a mistake.
    if (e.contains("component") && !r.isPath("component"))
        return r.badAt("component", "expected a component type, found " + r.found("component"));
    if (!e.contains("value") || !e["value"].is_boolean())
        return r.badAt("value", "expected true or false, found " + r.found("value"));
    r.ev.kind = Kind::Enable;
    r.ev.path = e["enable"].get<std::string>();
    if (e.contains("component")) r.ev.component = e["component"].get<std::string>();
    r.ev.value = e["value"].get<bool>();
    return true;
}

bool readAdsEvent(EventRead& r) {
    if (!r.keys({"frame", "ads"}, "ads event key") || !readWord(r, "ads", AdWords, r.ev.adEvent))
        return false;
    r.ev.kind = Kind::Ads;
    return true;
}

// Every kind of event, by the key that names it.
struct EventKind {
    const char* key;
    bool (*read)(EventRead&);
};
// parseEvent picks the reader from this table and also builds its error text from it. A new kind
// of event needs a row here, a value in ScriptEvent::Kind and a case in ScriptPlayer::run.
constexpr EventKind EventKinds[] = {
    {"pointer", readPointerEvent}, {"click", readClickEvent}, {"call", readCallEvent},
    {"app", readAppEvent},         {"store", readStoreEvent}, {"timeScale", readTimeScaleEvent},
    {"enable", readEnableEvent},   {"ads", readAdsEvent},
};

// Appends the event to the script only if all checks pass; otherwise it adds to errors and leaves
// the script's events alone, so later events are still read and reported.
void parseEvent(const Json& e, const std::string& at, const DataFile& file, InputScript& script,
                DataErrors& errors) {
    ScriptEvent ev;
    // The event keeps its own JSON pointer so that problems met while playing, long after the
    // document is gone, can still name the place in the script.
    ev.pointer = at;
    EventRead r{e, at, file, errors, ev};
    if (!e.is_object()) return void(r.bad(at, "expected an event object, found " + describeJson(e)));
    auto frame = e.find("frame");
    // The frame must be written as an integer from 1 to INT32_MAX: 0, "3" and 1.0 are all refused.
    // The order matters, as get is reached only for an integer that exists.
    if (frame == e.end() || !frame->is_number_integer() || frame->get<std::int64_t>() < 1 ||
        frame->get<std::int64_t>() > INT32_MAX)
        return void(r.badAt("frame", "expected a frame number from 1, found " + r.found("frame")));
    ev.frame = frame->get<int>();
    const EventKind* kind = nullptr;
    int kinds = 0;
    // The loop goes on after a match in order to count them all. {"frame": 1, "click": "A",
    // "call": "B"} gives kinds == 2 and is refused rather than read as one of the two.
    for (const EventKind& k : EventKinds)
        if (e.contains(k.key)) {
            kind = &k;
            ++kinds;
        }
    if (kinds != 1)
        return void(r.bad(at, "expected exactly one of " +
                                  choices(EventKinds, [](const EventKind& k) { return k.key; }) + ", found " +
                                  std::to_string(kinds)));
    // kind cannot be null here, because kinds == 1 means the loop has set it once.
    if (kind->read(r)) script.events.push_back(std::move(ev));
}

}  // namespace

// Collects as many problems as it can in one pass instead of stopping at the first. After an error
// the returned script holds just the parts that were read well, so callers must look at errors
// before playing it.
InputScript parseInputScript(const Json& doc, const std::string& file, DataErrors& errors) {
    InputScript script;
    script.file = file;
    if (!doc.is_object()) {
        errors.add(file, "", "expected {\"store\": {...}, \"events\": [...]}, found " + describeJson(doc));
        return script;
    }
    // checkKeys and EventRead want a DataFile, but the document is already parsed, so one with
    // just the display name is enough for their messages.
    DataFile named;
    named.display = file;
    // "about" says where a script comes from (the solver writes its record there); nothing reads it.
    checkKeys(doc, {"store", "events", "seed", "about"}, named, "", errors, "script key");
    if (auto seed = doc.find("seed"); seed != doc.end()) {
        // The JSON parser stores integers from 0 up as unsigned, so this one test turns away -1,
        // 1.5 and strings. Without a "seed" key the optional stays empty.
        if (seed->is_number_unsigned())
            script.seed = seed->get<std::uint64_t>();
        else
            errors.add(file, "/seed", "expected a seed (an integer from 0), found " + describeJson(*seed));
    }
    if (auto store = doc.find("store"); store != doc.end()) {
        if (!store->is_object()) {
            errors.add(file, "/store",
                       "expected an object of KEY: {\"int\"|\"float\"|\"string\": VALUE}, found " +
                           describeJson(*store));
        } else {
            // A bad value costs only its own key; the others are still stored and checked.
            for (const auto& [key, value] : store->items()) {
                platform::StoredValue v;
                if (readStoreValue(value, v))
                    script.store.emplace_back(key, std::move(v));
                else
                    errors.add(file, pointerJoin("/store", key),
                               "expected {\"int\": N}, {\"float\": X} or {\"string\": S}, found " +
                                   describeJson(value));
            }
        }
    }
    if (auto events = doc.find("events"); events != doc.end()) {
        if (!events->is_array()) {
            errors.add(file, "/events", "expected an array of events, found " + describeJson(*events));
        } else {
            for (std::size_t i = 0; i < events->size(); ++i)
                parseEvent((*events)[i], pointerJoin("/events", i), named, script, errors);
        }
    }
    return script;
}

InputScript readInputScript(const std::filesystem::path& file, DataErrors& errors) {
    // A bare name such as "run.json" has an empty parent path, so "." stands in as the folder.
    auto parsed =
        readDataFile(file.parent_path().empty() ? "." : file.parent_path(), file.filename().string(), errors);
    parsed->display = file.generic_string();
    // The reader has already added its error, so an empty script carrying just the file name is
    // returned and nothing is reported twice.
    if (!parsed->ok) {
        // readDataFile named the file by folder + name; errors keep that spelling.
        InputScript none;
        none.file = file.generic_string();
        return none;
    }
    return parseInputScript(parsed->doc, file.generic_string(), errors);
}

ScriptPlayer::ScriptPlayer(InputScript script) : m_script(std::move(script)) {}

namespace {
// Each value goes to the setter of the type it holds. The last branch assumes a string: if
// StoredValue gained another type, std::get would throw there until a branch was added.
void writeValues(platform::SettingsStore& store,
                 const std::vector<std::pair<std::string, platform::StoredValue>>& values) {
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            store.setInt(key, *i);
        else if (const auto* f = std::get_if<float>(&value))
            store.setFloat(key, *f);
        else
            store.setString(key, std::get<std::string>(value));
    }
}
}  // namespace

void ScriptPlayer::writeStore(platform::SettingsStore& store) const {
    writeValues(store, m_script.store);
}

// Ends the playing as well as recording the problem. apply tests m_stop before each event, so the
// remaining events, even those of the same frame, do not run.
void ScriptPlayer::fail(const ScriptEvent& event, std::string message) {
    m_errors.add(m_script.file, event.pointer, std::move(message));
    m_stop = true;
}

// Added events go to the end, so within one frame they run after those already there. Don't call
// this while apply is looping, as the insert may move the vector's storage, and don't pass this
// player's own script().events.
void ScriptPlayer::add(const std::vector<ScriptEvent>& events) {
    m_script.events.insert(m_script.events.end(), events.begin(), events.end());
}

// Needs a call in every frame, since events and releases are matched by equality and a skipped
// frame's entries are not caught up. The whole list is scanned each time, so events may stand in
// any frame order; those of one frame run in list order.
void ScriptPlayer::apply(Runtime& runtime) {
    const int frame = runtime.clock().frameCount;
    // Releases go first, so a click begun in frame 5 is let go in frame 6 before an event of frame
    // 6 can press again. They don't depend on m_stop, so a pointer held by a click is still
    // released if the run goes on.
    for (auto it = m_releases.begin(); it != m_releases.end();) {
        if (it->first == frame) {
            runtime.pointerUp(it->second);
            it = m_releases.erase(it);
        } else {
            ++it;
        }
    }
    for (const ScriptEvent& e : m_script.events)
        if (e.frame == frame && !m_stop) run(runtime, e);
}

// Events that need no object are finished inside the switch. Click, Call and Enable break out of
// it to share the path lookup below.
void ScriptPlayer::run(Runtime& runtime, const ScriptEvent& e) {
    using Kind = ScriptEvent::Kind;
    switch (e.kind) {
        case Kind::PointerDown:
            // The position is read without a test: readPointerEvent refuses a press that has none,
            // and events given to add must keep to the same rule.
            runtime.pointerDown(*e.position);
            return;
        case Kind::PointerMove:
            if (e.position) runtime.pointerMove(*e.position);
            return;
        case Kind::PointerUp:
            if (e.position)
                runtime.pointerUp(*e.position);
            else
                runtime.pointerUp();
            return;
        case Kind::Pause:
            runtime.applicationPause(true);
            return;
        case Kind::Resume:
            runtime.applicationPause(false);
            return;
        case Kind::Quit:
            runtime.applicationQuit();
            // Stops the events listed after the quit and makes stopRequested true for the caller's
            // loop.
            m_stop = true;
            return;
        case Kind::Store:
            writeValues(platform::SettingsStore::current(), e.store);
            return;
        case Kind::TimeScale:
            platform::Time::setTimeScale(e.timeScale);
            return;
        case Kind::Ads:
            return raiseAdEvent(e);
        case Kind::Click:
        case Kind::Call:
        case Kind::Enable:
            break;
    }
    // The path is looked up when the event comes, not when the script is read, so it can name an
    // object created during play.
    platform::SceneObject* object = findInScene(runtime.scene(), e.path);
    if (!object)
        return fail(
            e, fmt::format("expected an object at path \"{}\" in frame {}, found none", e.path, e.frame));
    if (e.kind == Kind::Enable) return enable(*object, e);
    if (e.kind == Kind::Click) return click(runtime, *object, e);
    call(*object, e);
}

// Plays a click as real pointer input at the rectangle's centre instead of notifying the object
// directly. The press happens now and the release one frame later.
void ScriptPlayer::click(Runtime& runtime, platform::SceneObject& object, const ScriptEvent& e) {
    auto* rect = object.getComponent<platform::RectTransform>();
    if (!rect) return fail(e, fmt::format("expected a UI rectangle on \"{}\" to click, found none", e.path));
    const platform::Vector2 at = UiSystem::screenCenterOf(*rect);
    runtime.pointerDown(at);
    // The point is stored with the release, so it lands where the press did even if the rectangle
    // has moved. For a click in frame 5 the entry is due in frame 6.
    m_releases.emplace_back(e.frame + 1, at);
}

namespace {
// A script's argument as an operation takes it: whole numbers that fit an int are ints.
platform::OpArg opArgOf(const Json& arg) {
    // Integers must be tried before the general number test, which would turn them into floats. 7
    // gives the int 7, 7.0 a float, and 3000000000 a float because it is outside the int range.
    if (arg.is_number_integer() && arg.get<std::int64_t>() >= INT32_MIN &&
        arg.get<std::int64_t>() <= INT32_MAX)
        return arg.get<int>();
    if (arg.is_number()) return arg.get<float>();
    if (arg.is_boolean()) return arg.get<bool>();
    if (arg.is_string()) return arg.get<std::string>();
    // Null arrives here and gives an empty argument, for operations that take none.
    return {};
}
}  // namespace

void ScriptPlayer::call(platform::SceneObject& object, const ScriptEvent& e) {
    const CallTarget target = findCallTarget(object, e);
    // This test has to come first: when no component matched, the pointers used below are null.
    if (!target.problem.empty()) return fail(e, target.problem);
    if (!platform::Registry::call(*target.op, *target.type, *target.component, opArgOf(e.arg)))
        fail(e, wrongArgumentMessage(target, e));
}

void ScriptPlayer::enable(platform::SceneObject& object, const ScriptEvent& e) {
    // Without a component name the object itself is switched.
    if (e.component.empty()) {
        object.setActive(e.value);
        return;
    }
    // Switches the first live component of that type and returns, so further ones of the same type
    // keep their state. Components no longer alive are passed over, and if none is left the event
    // fails.
    for (const auto& c : object.components())
        if (c->isAlive() && c->typeName() == e.component) {
            c->setEnabled(e.value);
            return;
        }
    fail(e, fmt::format("expected a {} on \"{}\" to switch, found none", e.component, e.path));
}

// The ad service is chosen elsewhere, so its real type is found at run time. A cast gives null for
// a different type, and a service that is neither of the two makes the event fail and stops the
// script.
void ScriptPlayer::raiseAdEvent(const ScriptEvent& e) {
    platform::AdsService& ads = platform::AdsService::current();
    if (auto* recording = dynamic_cast<RecordingAdsService*>(&ads)) return recording->simulate(e.adEvent);
    if (auto* house = dynamic_cast<DesktopAdsService*>(&ads)) return house->simulate(e.adEvent);
    fail(e, "expected an ad service that scripts can drive, found another");
}

}  // namespace engine
