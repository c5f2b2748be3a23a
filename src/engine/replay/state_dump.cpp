// The state dump: one snapshot per requested frame, built through the component registry.
#include "engine/replay/state_dump.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/event_recorder.h"
#include "engine/data/builder.h"
#include "engine/data/paths.h"
#include "engine/scene/runtime.h"
#include "platform/materials.h"
#include "platform/registry.h"
#include "platform/settings_store.h"

namespace engine {

namespace {

// Goes through the shortest decimal text that identifies the float, so 0.1f is written as 0.1.
// Widening it straight to double would put 0.10000000149011612 in the dump.
Json floatArray(platform::Vector3 v) {
    auto f = [](float x) -> Json {
        // Only NaN differs from itself; it becomes null, since JSON has no number for it.
        if (x != x) return nullptr;
        return std::strtod(fmt::format("{}", x).c_str(), nullptr);
    };
    return Json::array({f(v.x), f(v.y), f(v.z)});
}

// One object's entry, without its children.
Json objectEntry(const platform::SceneObject& o, const AssetLibrary* assets) {
    Json obj = Json::object();
    obj["path"] = objectPath(o);
    obj["name"] = o.name();
    obj["tag"] = o.tag();
    obj["layer"] = o.layer();
    obj["active"] = o.activeSelf();
    const platform::Transform& t = o.transform();
    obj["position"] = floatArray(t.position());
    obj["euler"] = floatArray(t.eulerAngles());
    obj["scale"] = floatArray(t.lossyScale());
    Json components = Json::array();
    const platform::Registry& registry = platform::Registry::instance();
    for (const auto& c : o.components()) {
        // A destroyed component can still be in the object's list, so it is skipped here.
        if (!c->isAlive()) continue;
        Json entry = Json::object();
        entry["type"] = std::string(c->typeName());
        entry["enabled"] = c->enabled();
        // A component whose type isn't registered still gets an entry with its type and enabled
        // flag; its "fields" is then an empty object.
        const platform::TypeDesc* type = registry.componentOf(*c);
        void* part = type ? type->fromComponent(*c) : nullptr;
        entry["fields"] = part ? dumpFields(*type, part, assets) : Json::object();
        components.push_back(std::move(entry));
    }
    obj["components"] = std::move(components);
    return obj;
}

// Appends to one flat array, parent before children; the hierarchy shows only in each entry's
// "path". Inactive objects are listed too, while a child that is no longer alive is left out with
// everything under it.
void dumpObject(const platform::SceneObject& o, const AssetLibrary* assets, Json& out) {
    out.push_back(objectEntry(o, assets));
    for (const platform::SceneObject* child : o.children())
        if (child->isAlive()) dumpObject(*child, assets, out);
}

// The value is wrapped under its type's name so that an int 1 and a float 1 stay distinguishable
// in the dump.
Json storedJson(const platform::StoredValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return Json{{"int", *i}};
    if (const auto* f = std::get_if<float>(&v))
        return Json{{"float", std::strtod(fmt::format("{}", *f).c_str(), nullptr)}};
    // Reached only when the value is neither int nor float; std::get throws if it holds anything
    // but a string.
    return Json{{"string", std::get<std::string>(v)}};
}

Json colorJson(platform::Color c) {
    auto f = [](float x) { return std::strtod(fmt::format("{}", x).c_str(), nullptr); };
    return Json::array({f(c.r), f(c.g), f(c.b), f(c.a)});
}

Json vector2Json(platform::Vector2 v) {
    auto f = [](float x) { return std::strtod(fmt::format("{}", x).c_str(), nullptr); };
    return Json::array({f(v.x), f(v.y)});
}

// The recorder keeps plain JSON; the dump keeps key order, so convert through text.
Json ordered(const nlohmann::json& j) {
    return Json::parse(j.dump());
}

}  // namespace

Json dumpObjects(const platform::Scene& scene, const AssetLibrary* assets) {
    Json out = Json::array();
    for (const platform::SceneObject* root : scene.rootObjects())
        if (root->isAlive()) dumpObject(*root, assets, out);
    return out;
}

Json dumpObjectAt(const platform::Scene& scene, std::string_view path, const AssetLibrary* assets) {
    const platform::SceneObject* o = findInScene(scene, path);
    // A missing object gives JSON null, which a caller can tell from an entry.
    return o ? objectEntry(*o, assets) : Json();
}

Json dumpMaterial(const platform::Material& m) {
    Json out = Json::object();
    out["color"] = colorJson(m.color());
    out["mainTexture"] = m.mainTexture();
    out["offset"] = vector2Json(m.mainTextureOffset());
    out["scale"] = vector2Json(m.mainTextureScale());
    out["emission"] = colorJson(m.emission());
    return out;
}

Json dumpMaterials(const AssetLibrary* assets) {
    Json out = Json::object();
    // Without a library the result is an empty object, so a snapshot has its "materials" key
    // either way.
    if (!assets) return out;
    for (const auto& [name, asset] : assets->all(typeid(platform::Material)))
        out[name] = dumpMaterial(*static_cast<const platform::Material*>(asset.get()));
    return out;
}

Json dumpStore(const platform::SettingsStore* store) {
    Json out = Json::object();
    if (!store) return out;
    for (const auto& [key, value] : store->entries()) out[key] = storedJson(value);
    return out;
}

// The runtime, assets and store are borrowed and must outlive the dumper. The event cursor starts
// at 0, so the first snapshot also lists events recorded before the dumper was made.
StateDumper::StateDumper(Runtime& runtime, const AssetLibrary* assets, const platform::SettingsStore* store)
    : m_runtime(runtime), m_assets(assets), m_store(store) {}

// Not a pure read: each call moves the event cursor, so a second call with nothing recorded in
// between has an empty "events".
Json StateDumper::snapshot() {
    const Runtime::Clock& clock = m_runtime.clock();
    Json s = Json::object();
    s["frame"] = clock.frameCount;
    s["time"] = clock.time;
    s["realTime"] = clock.realtime;
    s["timeScale"] = clock.timeScale;
    s["store"] = dumpStore(m_store);
    s["objects"] = dumpObjects(m_runtime.scene(), m_assets);
    s["materials"] = dumpMaterials(m_assets);
    Json events = Json::array();
    const auto& recorded = m_runtime.recorder().events();
    // If the last snapshot saw 5 events and there are now 8, this lists indices 5, 6 and 7.
    for (std::size_t i = m_eventCursor; i < recorded.size(); ++i) {
        Json e = Json::object();
        e["frame"] = recorded[i].frame;
        e["kind"] = recorded[i].kind;
        // Written after "frame" and "kind", so an event field with either name replaces that
        // value.
        for (const auto& [key, value] : recorded[i].fields.items()) e[key] = ordered(value);
        events.push_back(std::move(e));
    }
    m_eventCursor = recorded.size();
    s["events"] = std::move(events);
    return s;
}

}  // namespace engine
