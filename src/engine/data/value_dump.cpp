// Values as the state dump shows them, through the same registry the loader reads them with.
#include <cstdlib>

#include <fmt/format.h>

#include "engine/data/builder.h"
#include "engine/data/paths.h"
#include "platform/tween.h"

namespace engine {

using platform::FieldKind;
using platform::TypeDesc;

namespace {

// Floats print with the fewest digits that read back the same float (0.1, not 0.10000000149).
Json floatJson(double value, bool single) {
    // A double is passed through at full precision; only values that are really floats are
    // shortened. The float 0.1 arrives here widened to 0.10000000149011612 and leaves as 0.1.
    if (!single) return value;
    const float f = float(value);
    // Only NaN differs from itself; it is shown as null.
    if (f != f) return nullptr;
    return std::strtod(fmt::format("{}", f).c_str(), nullptr);
}

// A reference is shown as the path of its scene object. A component gives the path of the object
// it sits on, so its own type does not appear; one without an object gives null.
Json refJson(platform::Tracked* target) {
    if (!target) return nullptr;
    if (auto* o = dynamic_cast<platform::SceneObject*>(target)) return objectPath(*o);
    if (auto* c = dynamic_cast<platform::Component*>(target))
        if (platform::SceneObject* o = c->gameObject()) return objectPath(*o);
    return nullptr;
}

}  // namespace

// Picks the form by the kind of the type description, which must describe what the pointer really
// points at, since the casts below are unchecked. Lists, maps and records recurse, records by way
// of dumpFields.
Json dumpValue(const TypeDesc& t, const void* a, const AssetLibrary* assets) {
    void* m = const_cast<void*>(a);  // the accessors take non-const pointers; nothing is written
    switch (t.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(a);
        case FieldKind::Int:
            return t.getInt(a);
        case FieldKind::Float:
            // The Float kind covers more than one width, so the type's name decides whether the
            // value is shortened.
            return floatJson(t.getFloat(a), t.name == "float");
        case FieldKind::String:
            return *static_cast<const std::string*>(a);
        case FieldKind::Vector2: {
            const auto& v = *static_cast<const platform::Vector2*>(a);
            return Json::array({floatJson(v.x, true), floatJson(v.y, true)});
        }
        case FieldKind::Vector3: {
            const auto& v = *static_cast<const platform::Vector3*>(a);
            return Json::array({floatJson(v.x, true), floatJson(v.y, true), floatJson(v.z, true)});
        }
        case FieldKind::Quaternion: {
            // The four parts are written in x, y, z, w order, which readValue accepts as its
            // four-number form of a rotation.
            const auto& q = *static_cast<const platform::Quaternion*>(a);
            return Json::array(
                {floatJson(q.x, true), floatJson(q.y, true), floatJson(q.z, true), floatJson(q.w, true)});
        }
        case FieldKind::Color: {
            const auto& c = *static_cast<const platform::Color*>(a);
            return Json::array(
                {floatJson(c.r, true), floatJson(c.g, true), floatJson(c.b, true), floatJson(c.a, true)});
        }
        case FieldKind::Enum: {
            const std::int64_t v = t.getInt(a);
            // The first enumerator with the value gives the name. A value that no enumerator has
            // is shown as its number rather than lost.
            for (const auto& [n, value] : t.enumerators)
                if (value == v) return n;
            return v;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::TemplateRef:
            return refJson(t.getRef(a));
        case FieldKind::Asset: {
            const void* asset = t.getAsset(a);
            if (!asset) return nullptr;
            // The name can come from three places in turn: the type's own accessor, then the asset
            // library, and last the plain word "asset", which still tells a set field from a null
            // one.
            if (t.assetName) return t.assetName(asset);
            if (assets) {
                std::string n = assets->nameOf(asset);
                if (!n.empty()) return n;
            }
            return "asset";
        }
        case FieldKind::List: {
            Json out = Json::array();
            const std::size_t n = t.size(a);
            for (std::size_t i = 0; i < n; ++i) out.push_back(dumpValue(*t.element, t.at(m, i), assets));
            return out;
        }
        case FieldKind::Map: {
            Json out = Json::object();
            const std::size_t n = t.size(a);
            for (std::size_t i = 0; i < n; ++i) {
                const std::int64_t key = t.keyAt(a, i);
                // JSON keys are strings, so the number stands in as text when the key type has no
                // enumerator for it: key 7 becomes "7".
                std::string name = std::to_string(key);
                for (const auto& [en, value] : t.key->enumerators)
                    if (value == key) name = en;
                out[name] = dumpValue(*t.element, t.at(m, i), assets);
            }
            return out;
        }
        case FieldKind::Record:
            return dumpFields(t, a, assets);
        case FieldKind::Signal:
            // Signals, routines and tweens are running state, so only a summary is shown: the
            // listener count, or whether the routine or tween is active.
            return Json{{"listeners", static_cast<const platform::Signal*>(a)->listenerCount()}};
        case FieldKind::Routine:
            return static_cast<const platform::RoutineHandle*>(a)->running();
        case FieldKind::Tween:
            return static_cast<const platform::Tween*>(a)->active();
        default:
            return nullptr;
    }
}

// Collects the type and its bases from the most derived upwards, then writes them in reverse, so
// base fields come first. If two levels share a field name, the more derived value replaces the
// other.
Json dumpFields(const TypeDesc& type, const void* owner, const AssetLibrary* assets) {
    std::vector<const TypeDesc*> chain;
    std::vector<void*> parts;
    void* part = const_cast<void*>(owner);
    for (const TypeDesc* t = &type; t && part; t = t->base) {
        chain.push_back(t);
        parts.push_back(part);
        // Each base's accessors need the address of that base's part, which toBase works out.
        // Without a toBase the walk ends, and fields further up are left out.
        part = t->base && t->toBase ? t->toBase(part) : nullptr;
    }
    Json out = Json::object();
    for (std::size_t i = chain.size(); i-- > 0;) {
        for (const platform::FieldInfo& f : chain[i]->fields) {
            if (f.address) {
                out[f.name] = dumpValue(*f.type, f.address(parts[i]), assets);
            } else if (f.compute) {
                // A computed field has no address; it hands its value to the callback, which dumps
                // it at once and keeps no pointer to it.
                f.compute(parts[i], [&](const void* v) { out[f.name] = dumpValue(*f.type, v, assets); });
            }
        }
    }
    return out;
}

}  // namespace engine
