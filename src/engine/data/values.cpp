// Reading field values through the registry: scalars, vectors, enums, lists, maps, records, assets,
// and the required fields and invariants of what was read.
#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/data/builder.h"
#include "engine/data/numbers.h"
#include "engine/data/paths.h"
#include "platform/audio.h"

namespace engine {

using platform::FieldKind;
using platform::TypeDesc;

namespace {

// The fields of a type and of its registered bases, each with the part of the owner it applies to.
struct FieldAt {
    const platform::FieldInfo* field;
    const TypeDesc* owner;
    void* part;
};

std::vector<FieldAt> fieldsOf(const TypeDesc& type, void* owner) {
    std::vector<const TypeDesc*> chain;
    std::vector<void*> parts;
    void* part = owner;
    for (const TypeDesc* t = &type; t && part; t = t->base) {
        chain.push_back(t);
        parts.push_back(part);
        part = t->base && t->toBase ? t->toBase(part) : nullptr;
    }
    std::vector<FieldAt> out;
    for (std::size_t i = chain.size(); i-- > 0;)
        for (const auto& f : chain[i]->fields) out.push_back({&f, chain[i], parts[i]});
    return out;
}

std::string fieldList(const std::vector<FieldAt>& fields) {
    std::string out;
    for (const FieldAt& f : fields) {
        if (f.field->stateOnly) continue;
        out += (out.empty() ? "" : ", ") + f.field->name;
    }
    return out.empty() ? std::string("none") : out;
}

}  // namespace

std::string expectedValueOf(const TypeDesc& t) {
    switch (t.kind) {
        case FieldKind::Bool:
            return "a bool";
        case FieldKind::Int:
            return t.name == "int64" ? "an int64" : "an int";
        case FieldKind::Float:
            return "a number";
        case FieldKind::String:
            return "a string";
        case FieldKind::Vector2:
            return "[x, y]";
        case FieldKind::Vector3:
            return "[x, y, z]";
        case FieldKind::Quaternion:
            return "Euler angles [x, y, z] or a quaternion [x, y, z, w]";
        case FieldKind::Color:
            return "a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"";
        case FieldKind::Enum: {
            std::string names;
            for (const auto& [n, v] : t.enumerators) names += (names.empty() ? "" : ", ") + n;
            return fmt::format("a {} ({})", t.name, names);
        }
        case FieldKind::ObjectRef:
            return "an object path, {\"id\": ...} or null";
        case FieldKind::ComponentRef:
            return fmt::format("a reference to a {} (path or {{\"id\": ...}}) or null",
                               referenceTargetName(t));
        case FieldKind::TemplateRef:
            return "a template name or null";
        case FieldKind::Asset:
            return "an asset name or null";
        case FieldKind::List:
            return t.fixedSize ? fmt::format("an array of {}", t.fixedSize) : "an array";
        case FieldKind::Map:
            return "an object keyed by " + (t.key ? t.key->name : std::string("name"));
        case FieldKind::Record:
            return "an object of " + t.name + " fields";
        case FieldKind::Signal:
            return "an array of bindings {\"target\", \"op\"}";
        default:
            return "nothing (state only)";
    }
}

namespace {

bool readNumbers(const Json& v, float* out, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

bool readColor(const Json& v, platform::Color& c) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        if (s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
        auto byte = [&](std::size_t at) {
            return float(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    if (readNumbers(v, f, 3) || readNumbers(v, f, 4)) {
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}

}  // namespace

bool DataBuilder::readValue(DataScope& scope, const TypeDesc& t, void* a, const Json& v,
                            const std::string& ptr) {
    // {"$asset": NAME} reads the value written in a named asset instead (e.g. the shop catalogue file).
    if (v.is_object() && v.size() == 1 && v.contains("$asset") && t.kind != FieldKind::Asset) {
        const Json& n = v["$asset"];
        const DataEntry* entry = n.is_string() ? data.set.findAsset(n.get<std::string>()) : nullptr;
        if (!entry) {
            error(scope, pointerJoin(ptr, "$asset"),
                  "expected an asset name, found " + describeJson(n) +
                      (n.is_string() ? " (no such asset)" : ""));
            return false;
        }
        if (std::find(m_assetsBuilding.begin(), m_assetsBuilding.end(), entry->name) !=
            m_assetsBuilding.end()) {
            error(scope, pointerJoin(ptr, "$asset"),
                  fmt::format("expected an asset that does not refer to itself, found \"{}\"", entry->name));
            return false;
        }
        if (!entry->value->contains("value")) {
            errors.add(entry->file->display, pointerJoin(entry->pointer, "value"),
                       "expected the asset's value, found nothing");
            return false;
        }
        m_assetsBuilding.push_back(entry->name);
        DataScope assetScope;
        assetScope.file = entry->file;
        assetScope.assetScope = true;
        const bool ok =
            readValue(assetScope, t, a, (*entry->value)["value"], pointerJoin(entry->pointer, "value"));
        m_assetsBuilding.pop_back();
        return ok;
    }
    auto wrong = [&]() {
        error(scope, ptr, fmt::format("expected {}, found {}", expectedValueOf(t), describeJson(v)));
        return false;
    };
    // Floats and the vectors, rotations and colours made of them hold only what survives the conversion.
    const bool floats = (t.kind == FieldKind::Float && t.name == "float") || t.kind == FieldKind::Vector2 ||
                        t.kind == FieldKind::Vector3 || t.kind == FieldKind::Quaternion ||
                        t.kind == FieldKind::Color;
    if (floats) {
        if (const auto unfit = unfitFloatIn(v, ptr)) {
            error(scope, unfit->pointer, unfitFloatMessage(*unfit->number));
            return false;
        }
    }
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) return wrong();
            *static_cast<bool*>(a) = v.get<bool>();
            return true;
        case FieldKind::Int: {
            if (!v.is_number_integer() ||
                (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
                return wrong();
            if (!t.setInt(a, v.get<std::int64_t>())) {
                error(scope, ptr,
                      fmt::format("expected {} in range, found {}", expectedValueOf(t), v.dump()));
                return false;
            }
            return true;
        }
        case FieldKind::Float:
            if (!v.is_number()) return wrong();
            t.setFloat(a, v.get<double>());
            return true;
        case FieldKind::String:
            if (!v.is_string()) return wrong();
            *static_cast<std::string*>(a) = v.get<std::string>();
            return true;
        case FieldKind::Vector2: {
            float f[2];
            if (!readNumbers(v, f, 2)) return wrong();
            *static_cast<platform::Vector2*>(a) = {f[0], f[1]};
            return true;
        }
        case FieldKind::Vector3: {
            float f[3];
            if (!readNumbers(v, f, 3)) return wrong();
            *static_cast<platform::Vector3*>(a) = {f[0], f[1], f[2]};
            return true;
        }
        case FieldKind::Quaternion: {
            float f[4];
            if (readNumbers(v, f, 3))
                *static_cast<platform::Quaternion*>(a) = platform::Quaternion::Euler(f[0], f[1], f[2]);
            else if (readNumbers(v, f, 4))
                *static_cast<platform::Quaternion*>(a) = {f[0], f[1], f[2], f[3]};
            else
                return wrong();
            return true;
        }
        case FieldKind::Color:
            if (!readColor(v, *static_cast<platform::Color*>(a))) return wrong();
            return true;
        case FieldKind::Enum: {
            if (!t.registered) {
                error(
                    scope, ptr,
                    fmt::format("expected a field of a registered enum type, found unregistered {}", t.name));
                return false;
            }
            if (!v.is_string()) return wrong();
            for (const auto& [n, value] : t.enumerators)
                if (n == v.get<std::string>()) return t.setInt(a, value);
            return wrong();
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::TemplateRef:
            return readReference(scope, t, a, v, ptr);
        case FieldKind::Asset: {
            if (v.is_null()) {
                t.setAsset(a, nullptr);
                return true;
            }
            if (!v.is_string()) return wrong();
            auto asset = this->asset(scope, t, v.get<std::string>(), ptr);
            if (!asset) return false;
            t.setAsset(a, std::move(asset));
            return true;
        }
        case FieldKind::List: {
            if (!v.is_array() || (t.fixedSize && v.size() != t.fixedSize)) return wrong();
            if (!t.fixedSize) t.resize(a, v.size());
            bool ok = true;
            for (std::size_t i = 0; i < v.size(); ++i)
                ok = readValue(scope, *t.element, t.at(a, i), v[i], pointerJoin(ptr, i)) && ok;
            return ok;
        }
        case FieldKind::Map: {
            if (!v.is_object()) return wrong();
            if (!t.key->registered) {
                error(scope, ptr,
                      fmt::format("expected a map keyed by a registered enum, found unregistered {}",
                                  t.key->name));
                return false;
            }
            t.resize(a, 0);
            bool ok = true;
            // Plain names, not structured bindings: the lambdas below capture them.
            for (const auto& item : v.items()) {
                const std::string& key = item.key();
                const Json& value = item.value();
                const std::string at = pointerJoin(ptr, key);
                auto e = std::find_if(t.key->enumerators.begin(), t.key->enumerators.end(),
                                      [&](const auto& p) { return p.first == key; });
                if (e == t.key->enumerators.end()) {
                    error(
                        scope, at,
                        fmt::format("expected a key that is {}, found \"{}\"", expectedValueOf(*t.key), key));
                    ok = false;
                    continue;
                }
                void* slot = t.insert(a, e->second);
                ok = slot && readValue(scope, *t.element, slot, value, at) && ok;
            }
            return ok;
        }
        case FieldKind::Record:
            if (!t.registered) {
                error(scope, ptr,
                      fmt::format("expected a field of a registered record type, found unregistered {}",
                                  t.name));
                return false;
            }
            if (!v.is_object()) return wrong();
            return readFields(scope, t, a, v, ptr);
        case FieldKind::Signal:
            return readSignal(scope, *static_cast<platform::Signal*>(a), v, ptr);
        default:
            error(scope, ptr,
                  fmt::format("expected no value ({} is state and cannot be set from data), found {}", t.name,
                              describeJson(v)));
            return false;
    }
}

bool DataBuilder::readFields(DataScope& scope, const TypeDesc& type, void* owner, const Json& fields,
                             const std::string& ptr, bool allowMissing) {
    const std::vector<FieldAt> all = fieldsOf(type, owner);
    bool ok = true;
    for (const auto& item : fields.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        const std::string at = pointerJoin(ptr, key);
        auto it =
            std::find_if(all.begin(), all.end(), [&](const FieldAt& f) { return f.field->name == key; });
        if (it == all.end()) {
            error(scope, at,
                  fmt::format("expected a field of {} ({}), found \"{}\"", type.name, fieldList(all), key));
            ok = false;
            continue;
        }
        const platform::FieldInfo& f = *it->field;
        if (f.stateOnly) {
            error(scope, at,
                  fmt::format("expected a field of {} that data sets, found \"{}\" (state, dumped only)",
                              type.name, key));
            ok = false;
            continue;
        }
        if (f.address) {
            const bool read = readValue(scope, *f.type, f.address(it->part), value, at);
            if (read && !f.rootComponent.empty()) queueRootCheck(scope, *f.type, f.address(it->part), f, at);
            ok = read && ok;
        } else if (f.write) {
            bool read = false;
            const bool accepted =
                f.write(it->part, [&](void* temp) { read = readValue(scope, *f.type, temp, value, at); });
            if (read && !accepted)
                error(scope, at,
                      fmt::format("expected a value {}.{} accepts, found {}", type.name, key,
                                  describeJson(value)));
            ok = ok && read && accepted;
        }
    }
    if (!allowMissing) {
        for (const FieldAt& f : all) {
            if (f.field->required && !fields.contains(f.field->name)) {
                error(scope, ptr,
                      fmt::format("expected field \"{}\" of {}, found nothing", f.field->name, type.name));
                ok = false;
            }
        }
    }
    if (ok) checkRules(scope, type, owner, ptr);
    return ok;
}

void DataBuilder::queueRootCheck(const DataScope& scope, const TypeDesc& type, void* address,
                                 const platform::FieldInfo& field, const std::string& ptr) {
    auto queue = [&](const TypeDesc& refType, void* ref, const std::string& at) {
        auto* root = refType.getRef ? dynamic_cast<platform::SceneObject*>(refType.getRef(ref)) : nullptr;
        if (!root) return;
        const std::string name = refType.templateName ? *refType.templateName(ref) : root->name();
        m_rootChecks.push_back({root, field.rootComponent, field.childCarriesWhen, name,
                                scope.file ? scope.file->display : std::string("?"), at});
    };
    if (type.kind == FieldKind::TemplateRef) {
        queue(type, address, ptr);
    } else if (type.kind == FieldKind::List && type.element && type.element->kind == FieldKind::TemplateRef) {
        for (std::size_t i = 0; i < type.size(address); ++i)
            queue(*type.element, type.at(address, i), pointerJoin(ptr, i));
    }
}

void DataBuilder::checkTemplateRoots() {
    const platform::Registry& registry = platform::Registry::instance();
    // The component of the asked-for type (or a type derived from it) on `o`, with its registered type.
    auto find = [&](const platform::SceneObject& o,
                    const std::string& wanted) -> std::pair<platform::Component*, const TypeDesc*> {
        for (const auto& comp : o.components()) {
            const TypeDesc* type = registry.componentOf(*comp);
            for (const TypeDesc* t = type; t; t = t->base)
                if (t->name == wanted) return {comp.get(), type};
            if (comp->typeName() == wanted) return {comp.get(), type};
        }
        return {nullptr, nullptr};
    };
    auto flagIsTrue = [](platform::Component& comp, const TypeDesc* type, const std::string& flag) {
        if (!type || !type->fromComponent) return false;
        for (const FieldAt& f : fieldsOf(*type, type->fromComponent(comp)))
            if (f.field->name == flag && f.field->address && f.field->type->kind == FieldKind::Bool)
                return *static_cast<const bool*>(f.field->address(f.part));
        return false;
    };
    for (const RootCheck& c : m_rootChecks) {
        platform::SceneObject* root = c.root.get();
        if (!root) continue;
        bool carries = find(*root, c.component).first != nullptr;
        if (!carries && !c.childFlag.empty()) {
            for (platform::SceneObject* child : root->children()) {
                const auto [comp, type] = find(*child, c.component);
                if (comp && flagIsTrue(*comp, type, c.childFlag)) carries = true;
            }
        }
        if (carries) continue;
        if (c.childFlag.empty())
            errors.add(c.file, c.pointer,
                       fmt::format("expected a template whose root carries a {}, found \"{}\" without one",
                                   c.component, c.templateName));
        else
            errors.add(
                c.file, c.pointer,
                fmt::format("expected a template whose root carries a {}, or whose root's direct child "
                            "carries one with {} true, found \"{}\" with neither",
                            c.component, c.childFlag, c.templateName));
    }
    m_rootChecks.clear();
}

void DataBuilder::checkRules(DataScope& scope, const TypeDesc& type, void* owner, const std::string& ptr) {
    const std::vector<FieldAt> all = fieldsOf(type, owner);
    for (const FieldAt& f : all) {
        if (!f.field->nonEmpty || !f.field->address || !f.field->type->size) continue;
        if (f.field->type->size(f.field->address(f.part)) == 0)
            error(scope, pointerJoin(ptr, f.field->name),
                  fmt::format("expected {}.{} to be non-empty, found it empty", type.name, f.field->name));
    }
    void* part = owner;
    for (const TypeDesc* t = &type; t && part; t = t->base) {
        for (const platform::InvariantInfo& inv : t->invariants) {
            if (inv.check(part)) continue;
            if (inv.field.empty()) {
                error(scope, ptr,
                      fmt::format("expected {} to satisfy \"{}\", found values that do not", type.name,
                                  inv.message));
                continue;
            }
            std::string found = "a value that does not";
            for (const FieldAt& f : all) {
                if (f.field->name != inv.field) continue;
                if (f.field->address)
                    found = dumpValue(*f.field->type, f.field->address(f.part), &data.assets).dump();
                else if (f.field->compute)
                    f.field->compute(f.part, [&](const void* v) {
                        found = dumpValue(*f.field->type, v, &data.assets).dump();
                    });
            }
            error(scope, pointerJoin(ptr, inv.field),
                  fmt::format("expected {}.{} to satisfy \"{}\", found {}", type.name, inv.field, inv.message,
                              found));
        }
        part = t->base && t->toBase ? t->toBase(part) : nullptr;
    }
}

}  // namespace engine
