// Reading and playing headless input scripts.
#include "engine/replay/input_script.h"

#include <fmt/format.h>

#include "engine/data/numbers.h"
#include "engine/data/paths.h"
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

bool readStoreValue(const Json& v, platform::StoredValue& out) {
    if (!v.is_object() || v.size() != 1) return false;
    // Keep the iterator alive: items() proxies would dangle.
    const auto it = v.begin();
    const std::string& kind = it.key();
    const Json& value = it.value();
    if (kind == "int" && value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
        value.get<std::int64_t>() <= INT32_MAX) {
        out = value.get<std::int32_t>();
        return true;
    }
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

void parseEvent(const Json& e, const std::string& at, const std::string& file, InputScript& script,
                DataErrors& errors) {
    auto bad = [&](const std::string& where, std::string message) {
        errors.add(file, where, std::move(message));
    };
    if (!e.is_object()) return bad(at, "expected an event object, found " + describeJson(e));
    ScriptEvent ev;
    ev.pointer = at;
    auto frame = e.find("frame");
    if (frame == e.end() || !frame->is_number_integer() || frame->get<std::int64_t>() < 1 ||
        frame->get<std::int64_t>() > INT32_MAX)
        return bad(pointerJoin(at, "frame"),
                   "expected a frame number from 1, found " +
                       (frame == e.end() ? std::string("nothing") : describeJson(*frame)));
    ev.frame = frame->get<int>();
    int kinds = 0;
    for (const char* k : {"pointer", "click", "call", "app", "store", "timeScale", "enable", "ads"})
        kinds += e.contains(k) ? 1 : 0;
    if (kinds != 1)
        return bad(
            at,
            "expected exactly one of \"pointer\", \"click\", \"call\", \"app\", \"store\", \"timeScale\", "
            "\"enable\" or \"ads\", found " +
                std::to_string(kinds));
    DataFile named;
    named.display = file;
    if (e.contains("pointer")) {
        if (!checkKeys(e, {"frame", "pointer", "x", "y"}, named, at, errors, "pointer event key")) return;
        const Json& p = e["pointer"];
        const std::string what = p.is_string() ? p.get<std::string>() : "";
        if (what == "down")
            ev.kind = ScriptEvent::Kind::PointerDown;
        else if (what == "move")
            ev.kind = ScriptEvent::Kind::PointerMove;
        else if (what == "up")
            ev.kind = ScriptEvent::Kind::PointerUp;
        else
            return bad(pointerJoin(at, "pointer"),
                       "expected \"down\", \"move\" or \"up\", found " + describeJson(p));
        const bool hasX = e.contains("x"), hasY = e.contains("y");
        if (hasX != hasY || (hasX && (!e["x"].is_number() || !e["y"].is_number())))
            return bad(at, "expected both \"x\" and \"y\" as numbers (pixels), or neither");
        if (!hasX && ev.kind == ScriptEvent::Kind::PointerDown)
            return bad(at, "expected \"x\" and \"y\" for a press, found neither");
        if (hasX) {
            platform::Vector2 p;
            if (!readFloat(e["x"], p.x)) return bad(pointerJoin(at, "x"), unfitFloatMessage(e["x"]));
            if (!readFloat(e["y"], p.y)) return bad(pointerJoin(at, "y"), unfitFloatMessage(e["y"]));
            ev.position = p;
        }
    } else if (e.contains("click")) {
        if (!checkKeys(e, {"frame", "click"}, named, at, errors, "click event key")) return;
        if (!e["click"].is_string() || e["click"].get<std::string>().empty())
            return bad(pointerJoin(at, "click"),
                       "expected an object path, found " + describeJson(e["click"]));
        ev.kind = ScriptEvent::Kind::Click;
        ev.path = e["click"].get<std::string>();
    } else if (e.contains("call")) {
        if (!checkKeys(e, {"frame", "call", "component", "op", "arg"}, named, at, errors, "call event key"))
            return;
        if (!e["call"].is_string() || e["call"].get<std::string>().empty())
            return bad(pointerJoin(at, "call"), "expected an object path, found " + describeJson(e["call"]));
        if (!e.contains("op") || !e["op"].is_string())
            return bad(pointerJoin(at, "op"),
                       "expected an operation name, found " +
                           (e.contains("op") ? describeJson(e["op"]) : std::string("nothing")));
        if (e.contains("component") && !e["component"].is_string())
            return bad(pointerJoin(at, "component"),
                       "expected a component type, found " + describeJson(e["component"]));
        if (e.contains("arg") && !e["arg"].is_primitive())
            return bad(pointerJoin(at, "arg"),
                       "expected an int, float, bool or string, found " + describeJson(e["arg"]));
        if (float f = 0; e.contains("arg") && e["arg"].is_number_float() && !readFloat(e["arg"], f))
            return bad(pointerJoin(at, "arg"), unfitFloatMessage(e["arg"]));
        ev.kind = ScriptEvent::Kind::Call;
        ev.path = e["call"].get<std::string>();
        ev.op = e["op"].get<std::string>();
        if (e.contains("component")) ev.component = e["component"].get<std::string>();
        if (e.contains("arg")) ev.arg = e["arg"];
    } else if (e.contains("store")) {
        if (!checkKeys(e, {"frame", "store"}, named, at, errors, "store event key")) return;
        const Json& values = e["store"];
        if (!values.is_object() || values.empty())
            return bad(pointerJoin(at, "store"),
                       "expected an object of KEY: {\"int\"|\"float\"|\"string\": VALUE}, found " +
                           describeJson(values));
        for (const auto& [key, value] : values.items()) {
            platform::StoredValue v;
            if (!readStoreValue(value, v))
                return bad(
                    pointerJoin(pointerJoin(at, "store"), key),
                    "expected {\"int\": N}, {\"float\": X} or {\"string\": S}, found " + describeJson(value));
            ev.store.emplace_back(key, std::move(v));
        }
        ev.kind = ScriptEvent::Kind::Store;
    } else if (e.contains("timeScale")) {
        if (!checkKeys(e, {"frame", "timeScale"}, named, at, errors, "timeScale event key")) return;
        const Json& x = e["timeScale"];
        float scale = 0;
        if (!readFloat(x, scale) || scale < 0 || scale > MaxScriptTimeScale)
            return bad(pointerJoin(at, "timeScale"),
                       fmt::format("expected a time scale from 0 to {}, found {}", MaxScriptTimeScale,
                                   describeJson(x)));
        ev.kind = ScriptEvent::Kind::TimeScale;
        ev.timeScale = scale;
    } else if (e.contains("enable")) {
        if (!checkKeys(e, {"frame", "enable", "component", "value"}, named, at, errors, "enable event key"))
            return;
        if (!e["enable"].is_string() || e["enable"].get<std::string>().empty())
            return bad(pointerJoin(at, "enable"),
                       "expected an object path, found " + describeJson(e["enable"]));
        if (e.contains("component") &&
            (!e["component"].is_string() || e["component"].get<std::string>().empty()))
            return bad(pointerJoin(at, "component"),
                       "expected a component type, found " + describeJson(e["component"]));
        if (!e.contains("value") || !e["value"].is_boolean())
            return bad(pointerJoin(at, "value"),
                       "expected true or false, found " +
                           (e.contains("value") ? describeJson(e["value"]) : std::string("nothing")));
        ev.kind = ScriptEvent::Kind::Enable;
        ev.path = e["enable"].get<std::string>();
        if (e.contains("component")) ev.component = e["component"].get<std::string>();
        ev.value = e["value"].get<bool>();
    } else if (e.contains("ads")) {
        if (!checkKeys(e, {"frame", "ads"}, named, at, errors, "ads event key")) return;
        const Json& a = e["ads"];
        const std::string what = a.is_string() ? a.get<std::string>() : "";
        if (what == "interstitialClosed")
            ev.adEvent = platform::AdEvent::InterstitialAdCompleted;
        else if (what == "rewardedCompleted")
            ev.adEvent = platform::AdEvent::RewardedAdCompleted;
        else if (what == "rewardedSkipped")
            ev.adEvent = platform::AdEvent::RewardedAdSkipped;
        else
            return bad(
                pointerJoin(at, "ads"),
                "expected \"interstitialClosed\", \"rewardedCompleted\" or \"rewardedSkipped\", found " +
                    describeJson(a));
        ev.kind = ScriptEvent::Kind::Ads;
    } else {
        if (!checkKeys(e, {"frame", "app"}, named, at, errors, "app event key")) return;
        const Json& a = e["app"];
        const std::string what = a.is_string() ? a.get<std::string>() : "";
        if (what == "pause")
            ev.kind = ScriptEvent::Kind::Pause;
        else if (what == "resume")
            ev.kind = ScriptEvent::Kind::Resume;
        else if (what == "quit")
            ev.kind = ScriptEvent::Kind::Quit;
        else
            return bad(pointerJoin(at, "app"),
                       "expected \"pause\", \"resume\" or \"quit\", found " + describeJson(a));
    }
    script.events.push_back(std::move(ev));
}

}  // namespace

InputScript parseInputScript(const Json& doc, const std::string& file, DataErrors& errors) {
    InputScript script;
    script.file = file;
    if (!doc.is_object()) {
        errors.add(file, "", "expected {\"store\": {...}, \"events\": [...]}, found " + describeJson(doc));
        return script;
    }
    DataFile named;
    named.display = file;
    // "about" says where a script comes from (the solver writes its record there); nothing reads it.
    checkKeys(doc, {"store", "events", "seed", "about"}, named, "", errors, "script key");
    if (auto seed = doc.find("seed"); seed != doc.end()) {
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
                parseEvent((*events)[i], pointerJoin("/events", i), file, script, errors);
        }
    }
    return script;
}

InputScript readInputScript(const std::filesystem::path& file, DataErrors& errors) {
    auto parsed =
        readDataFile(file.parent_path().empty() ? "." : file.parent_path(), file.filename().string(), errors);
    parsed->display = file.generic_string();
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

void ScriptPlayer::fail(const ScriptEvent& event, std::string message) {
    m_errors.add(m_script.file, event.pointer, std::move(message));
    m_stop = true;
}

void ScriptPlayer::add(const std::vector<ScriptEvent>& events) {
    m_script.events.insert(m_script.events.end(), events.begin(), events.end());
}

void ScriptPlayer::apply(Runtime& runtime) {
    const int frame = runtime.clock().frameCount;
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

void ScriptPlayer::run(Runtime& runtime, const ScriptEvent& e) {
    using Kind = ScriptEvent::Kind;
    switch (e.kind) {
        case Kind::PointerDown:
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
    platform::SceneObject* object = findInScene(runtime.scene(), e.path);
    if (!object)
        return fail(
            e, fmt::format("expected an object at path \"{}\" in frame {}, found none", e.path, e.frame));
    if (e.kind == Kind::Enable) return enable(*object, e);
    if (e.kind == Kind::Click) {
        auto* rect = object->getComponent<platform::RectTransform>();
        if (!rect)
            return fail(e, fmt::format("expected a UI rectangle on \"{}\" to click, found none", e.path));
        const platform::Vector2 at = UiSystem::screenCenterOf(*rect);
        runtime.pointerDown(at);
        m_releases.emplace_back(e.frame + 1, at);
        return;
    }
    const platform::Registry& registry = platform::Registry::instance();
    platform::Component* target = nullptr;
    const platform::TypeDesc* type = nullptr;
    const platform::OpInfo* op = nullptr;
    int matches = 0;
    for (const auto& c : object->components()) {
        if (!e.component.empty() && c->typeName() != e.component) continue;
        const platform::TypeDesc* t = registry.componentOf(*c);
        const platform::OpInfo* found = t ? platform::Registry::findOp(*t, e.op) : nullptr;
        if (!found) continue;
        if (++matches == 1) {
            target = c.get();
            type = t;
            op = found;
        }
    }
    if (matches == 0)
        return fail(
            e, fmt::format("expected an operation \"{}\" on {} of \"{}\", found none", e.op,
                           e.component.empty() ? std::string("a component") : "a " + e.component, e.path));
    if (matches > 1 && e.component.empty())
        return fail(
            e, fmt::format(
                   "expected one component with operation \"{}\" on \"{}\", found {} (give \"component\")",
                   e.op, e.path, matches));
    platform::OpArg arg;
    if (e.arg.is_number_integer() && e.arg.get<std::int64_t>() >= INT32_MIN &&
        e.arg.get<std::int64_t>() <= INT32_MAX)
        arg = e.arg.get<int>();
    else if (e.arg.is_number())
        arg = e.arg.get<float>();
    else if (e.arg.is_boolean())
        arg = e.arg.get<bool>();
    else if (e.arg.is_string())
        arg = e.arg.get<std::string>();
    if (!platform::Registry::call(*op, *type, *target, arg)) {
        static const char* kinds[] = {"no argument", "an int", "a float", "a bool", "a string"};
        return fail(e, fmt::format("expected {} for {}.{}, found {}", kinds[int(op->arg)], type->name, e.op,
                                   e.arg.is_null() ? std::string("nothing") : describeJson(e.arg)));
    }
}

void ScriptPlayer::enable(platform::SceneObject& object, const ScriptEvent& e) {
    if (e.component.empty()) {
        object.setActive(e.value);
        return;
    }
    for (const auto& c : object.components())
        if (c->isAlive() && c->typeName() == e.component) {
            c->setEnabled(e.value);
            return;
        }
    fail(e, fmt::format("expected a {} on \"{}\" to switch, found none", e.component, e.path));
}

void ScriptPlayer::raiseAdEvent(const ScriptEvent& e) {
    platform::AdsService& ads = platform::AdsService::current();
    if (auto* recording = dynamic_cast<RecordingAdsService*>(&ads)) return recording->simulate(e.adEvent);
    if (auto* house = dynamic_cast<DesktopAdsService*>(&ads)) return house->simulate(e.adEvent);
    fail(e, "expected an ad service that scripts can drive, found another");
}

}  // namespace engine
