// Reading field values through the registry: scalars, vectors, enums, lists, maps, records, assets,
// and the required fields and invariants of what was read.
#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/data/builder.h"
#include "engine/data/numbers.h"
#include "engine/data/paths.h"
#include "platform/assert.h"
#include "platform/audio.h"

namespace engine {

using platform::FieldKind;
using platform::TypeDesc;

namespace {

// The part of an owner that each type of its chain (the type, its base, the base's base ...) applies to.
class OwnerParts {
  public:
    // Level 0 is the owner itself, and each further level is what toBase makes of the part before
    // it, since a base need not lie at the same address as the type derived from it. The walk ends
    // at the last base, at a type without toBase, at a null part or after 16 levels. A null owner
    // gives no parts, so at() must not be called then.
    OwnerParts(const TypeDesc& type, void* owner) {
        void* part = owner;
        for (const TypeDesc* t = &type; t && part && m_count < m_parts.size(); t = t->base) {
            m_parts[m_count++] = part;
            part = t->base && t->toBase ? t->toBase(part) : nullptr;
        }
    }
    void* at(std::size_t level) const {
        HF_ASSERT(level < m_count && "a type chain of at most 16 registered types");
        return m_parts[level];
    }

  private:
    std::array<void*, 16> m_parts{};
    std::size_t m_count = 0;
};

// The fields of an owner: its type's fields, base fields first, each with the part it applies to.
struct OwnerFields {
    // Borrowed from the builder, which keeps the list for each type. The parts, in contrast, are
    // worked out for one owner and hold for that owner only.
    const std::vector<FieldSlot>& slots;
    OwnerParts parts;

    void* part(const FieldSlot& slot) const { return parts.at(slot.level); }
    // Returns the first match, and base fields come first, so a base field wins over a derived one
    // of the same name. Null means that no field has the name.
    const FieldSlot* find(std::string_view name) const {
        for (const FieldSlot& slot : slots)
            if (slot.field->name == name) return &slot;
        return nullptr;
    }
};

// Lists for error messages the fields that data may set. State-only fields are left out, and a
// type with nothing left gives "none".
std::string fieldList(const std::vector<FieldSlot>& fields) {
    std::string out;
    for (const FieldSlot& f : fields) {
        if (f.field->stateOnly) continue;
        out += (out.empty() ? "" : ", ") + f.field->name;
    }
    return out.empty() ? std::string("none") : out;
}

}  // namespace

// Each result completes a message of the form "expected ..., found ...", so it must read as a
// phrase with its own article. readMap uses the enum form as well, to list the keys a map can
// have.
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
            // An enum T with enumerators A and B gives "a T (A, B)".
            std::string names;
            for (const auto& [n, v] : t.enumerators) names += (names.empty() ? "" : ", ") + n;
            return fmt::format("a {} ({})", t.name, names);
        }
        case FieldKind::ObjectRef:
            return "an object path, {\"id\": ...} or null";
        case FieldKind::ComponentRef:
            // Doubled braces are how fmt writes a single brace, so the reader of the message sees
            // {"id": ...}.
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

// Accepts only an array of exactly n numbers. The length is tested before anything is written, so
// a caller can try one length and then another. A non-number part way through returns false with
// the earlier elements of out already overwritten.
bool readNumbers(const Json& v, float* out, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// Writes c only on success, so a refused value leaves the old colour in place.
bool readColor(const Json& v, platform::Color& c) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // Seven characters are # and three pairs of hex digits; nine add a pair for alpha.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // strtol skips spaces, takes signs and stops quietly at a bad digit, so the digits have to
        // be checked before it is used.
        if (s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
        auto byte = [&](std::size_t at) {
            return float(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502, 0/255 = 0 and, having no fourth
        // pair, an alpha of 1.
        c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return true;
    }
    // Alpha starts at 1 and the three-number read never touches f[3], so [r, g, b] comes out
    // opaque. Numbers in an array are taken as they stand and are not divided by 255.
    float f[4] = {1, 1, 1, 1};
    if (readNumbers(v, f, 3) || readNumbers(v, f, 4)) {
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}

}  // namespace

// One value being read: where it goes, what the data says there, and the builder reading it. A friend
// of the builder, so the reader of each kind can reach references and signals.
struct ValueRead {
    // Most members are references to the arguments of the readValue call that builds this object,
    // so it must not be kept after that call returns.
    DataBuilder& builder;
    DataScope& scope;
    const TypeDesc& type;
    void* address;
    const Json& value;
    const std::string& pointer;

    // Always returns false, so a reader can report an error and fail in one return statement.
    bool fail(const std::string& at, std::string message) const {
        builder.error(scope, at, std::move(message));
        return false;
    }
    bool wrong() const {
        return fail(pointer,
                    fmt::format("expected {}, found {}", expectedValueOf(type), describeJson(value)));
    }
    // Floats and the vectors, rotations and colours made of them hold only what survives the conversion.
    bool fitsFloats() const {
        // The pointer found is relative to this value, so it is added to the value's own pointer
        // and the error leads to the single number that does not fit, not to the array around it.
        const auto unfit = unfitFloatIn(value, "");
        return !unfit || fail(pointer + unfit->pointer, unfitFloatMessage(*unfit->number));
    }
    // Goes back through DataBuilder::readValue, so nested elements get the $asset form and the
    // reader of their own kind.
    bool element(const TypeDesc& t, void* at, const Json& v, const std::string& ptr) const {
        return builder.readValue(scope, t, at, v, ptr);
    }
    bool reference() const { return builder.readReference(scope, type, address, value, pointer); }
    bool signal() const {
        return builder.readSignal(scope, *static_cast<platform::Signal*>(address), value, pointer);
    }
    bool fields() const { return builder.readFields(scope, type, address, value, pointer); }
    std::shared_ptr<const void> asset(const std::string& name) const {
        return builder.asset(scope, type, name, pointer);
    }
};

namespace {

template <class T>
T& target(const ValueRead& r) {
    // The cast is unchecked: T must be the C++ type that belongs to the kind in r.type. This holds
    // as long as the ValueReaders table pairs each kind with the right reader.
    return *static_cast<T*>(r.address);
}

bool readBool(ValueRead& r) {
    if (!r.value.is_boolean()) return r.wrong();
    target<bool>(r) = r.value.get<bool>();
    return true;
}

bool readInt(ValueRead& r) {
    // is_number_integer is also true for unsigned numbers, which can be too large for int64.
    // 9223372036854775808 would turn negative in get<std::int64_t>, so it is refused first. A
    // number written as 3.0 is a float to the parser and is refused too.
    const Json& v = r.value;
    if (!v.is_number_integer() ||
        (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
        return r.wrong();
    // The field's own type can be narrower than int64, and setInt returns false when the number
    // does not fit it. The message then shows the number, as naming its kind alone would not
    // explain the refusal.
    if (!r.type.setInt(r.address, v.get<std::int64_t>()))
        return r.fail(r.pointer,
                      fmt::format("expected {} in range, found {}", expectedValueOf(r.type), v.dump()));
    return true;
}

bool readFloatValue(ValueRead& r) {
    // Only "float" fields are held in a float; a double keeps what the data says.
    if (r.type.name == "float" && !r.fitsFloats()) return false;
    if (!r.value.is_number()) return r.wrong();
    r.type.setFloat(r.address, r.value.get<double>());
    return true;
}

bool readString(ValueRead& r) {
    if (!r.value.is_string()) return r.wrong();
    target<std::string>(r) = r.value.get<std::string>();
    return true;
}

bool readVector2(ValueRead& r) {
    float f[2];
    // Tested before readNumbers, because get<float> there converts an unfit number without
    // complaint. The vector, rotation and colour readers below keep the same order.
    if (!r.fitsFloats()) return false;
    if (!readNumbers(r.value, f, 2)) return r.wrong();
    target<platform::Vector2>(r) = {f[0], f[1]};
    return true;
}

bool readVector3Value(ValueRead& r) {
    float f[3];
    if (!r.fitsFloats()) return false;
    if (!readNumbers(r.value, f, 3)) return r.wrong();
    target<platform::Vector3>(r) = {f[0], f[1], f[2]};
    return true;
}

// The length of the array decides its meaning: three numbers are Euler angles, four are x, y, z
// and w, stored as written without normalising them here.
bool readQuaternion(ValueRead& r) {
    float f[4];
    if (!r.fitsFloats()) return false;
    if (readNumbers(r.value, f, 3))
        target<platform::Quaternion>(r) = platform::Quaternion::Euler(f[0], f[1], f[2]);
    else if (readNumbers(r.value, f, 4))
        target<platform::Quaternion>(r) = {f[0], f[1], f[2], f[3]};
    else
        return r.wrong();
    return true;
}

bool readColorValue(ValueRead& r) {
    if (!r.fitsFloats()) return false;
    return readColor(r.value, target<platform::Color>(r)) || r.wrong();
}

bool readEnum(ValueRead& r) {
    // Kept apart from a wrong name, because no other value in the data would help here: the enum
    // has to be registered first.
    if (!r.type.registered)
        return r.fail(
            r.pointer,
            fmt::format("expected a field of a registered enum type, found unregistered {}", r.type.name));
    if (!r.value.is_string()) return r.wrong();
    for (const auto& [n, value] : r.type.enumerators)
        if (n == r.value.get<std::string>()) return r.type.setInt(r.address, value);
    return r.wrong();
}

bool readReferenceValue(ValueRead& r) {
    return r.reference();
}

// Null clears the field without a lookup. On any failure the old asset stays, since setAsset runs
// only after the new one has been found.
bool readAsset(ValueRead& r) {
    if (r.value.is_null()) {
        r.type.setAsset(r.address, nullptr);
        return true;
    }
    if (!r.value.is_string()) return r.wrong();
    auto asset = r.asset(r.value.get<std::string>());
    if (!asset) return false;
    r.type.setAsset(r.address, std::move(asset));
    return true;
}

bool readList(ValueRead& r) {
    const TypeDesc& t = r.type;
    const Json& v = r.value;
    // A fixedSize of 0 marks a list that takes the length of the data. Otherwise the lengths must
    // agree, so two values for an array of 3 are refused before any element is written.
    if (!v.is_array() || (t.fixedSize && v.size() != t.fixedSize)) return r.wrong();
    // The elements must exist before the loop, because each is read in place at the address that
    // t.at gives.
    if (!t.fixedSize) t.resize(r.address, v.size());
    bool ok = true;
    std::string at;  // the pointer of each element in turn, in one buffer
    for (std::size_t i = 0; i < v.size(); ++i) {
        at.assign(r.pointer);
        pointerAppend(at, i);
        // The element is read before ok is tested, so the loop goes on after a failure and later
        // bad elements are reported in the same pass.
        ok = r.element(*t.element, t.at(r.address, i), v[i], at) && ok;
    }
    return ok;
}

bool readMap(ValueRead& r) {
    const TypeDesc& t = r.type;
    if (!r.value.is_object()) return r.wrong();
    if (!t.key->registered)
        return r.fail(
            r.pointer,
            fmt::format("expected a map keyed by a registered enum, found unregistered {}", t.key->name));
    // Emptied first so that entries from an earlier value, such as a default, do not survive
    // beside the new ones.
    t.resize(r.address, 0);
    bool ok = true;
    // Plain names, not structured bindings: the lambda below captures them.
    for (const auto& item : r.value.items()) {
        const std::string& key = item.key();
        const std::string at = pointerJoin(r.pointer, key);
        auto e = std::find_if(t.key->enumerators.begin(), t.key->enumerators.end(),
                              [&](const auto& p) { return p.first == key; });
        // An unknown key is reported and skipped without being inserted, and the remaining entries
        // are still read.
        if (e == t.key->enumerators.end()) {
            ok = r.fail(at,
                        fmt::format("expected a key that is {}, found \"{}\"", expectedValueOf(*t.key), key));
            continue;
        }
        void* slot = t.insert(r.address, e->second);
        // The order of the tests matters: slot must be known to be non-null before it is read
        // into, and ok comes last so that an earlier failure does not stop this entry from being
        // read.
        ok = slot && r.element(*t.element, slot, item.value(), at) && ok;
    }
    return ok;
}

bool readRecord(ValueRead& r) {
    if (!r.type.registered)
        return r.fail(
            r.pointer,
            fmt::format("expected a field of a registered record type, found unregistered {}", r.type.name));
    if (!r.value.is_object()) return r.wrong();
    return r.fields();
}

bool readSignalValue(ValueRead& r) {
    return r.signal();
}

// Routines, tweens and components are state: data never sets them.
bool refuseState(ValueRead& r) {
    return r.fail(r.pointer,
                  fmt::format("expected no value ({} is state and cannot be set from data), found {}",
                              r.type.name, describeJson(r.value)));
}

using ValueReader = bool (*)(ValueRead&);

// The reader of each kind of field, in the order of FieldKind.
constexpr std::pair<FieldKind, ValueReader> ValueReaders[] = {
    {FieldKind::Bool, readBool},
    {FieldKind::Int, readInt},
    {FieldKind::Float, readFloatValue},
    {FieldKind::String, readString},
    {FieldKind::Vector2, readVector2},
    {FieldKind::Vector3, readVector3Value},
    {FieldKind::Quaternion, readQuaternion},
    {FieldKind::Color, readColorValue},
    {FieldKind::Enum, readEnum},
    {FieldKind::ObjectRef, readReferenceValue},
    {FieldKind::ComponentRef, readReferenceValue},
    {FieldKind::TemplateRef, readReferenceValue},
    {FieldKind::Asset, readAsset},
    {FieldKind::List, readList},
    {FieldKind::Record, readRecord},
    {FieldKind::Map, readMap},
    {FieldKind::Signal, readSignalValue},
    {FieldKind::Routine, refuseState},
    {FieldKind::Tween, refuseState},
    {FieldKind::Component, refuseState},
};

// A kind that is not in the table counts as state, so a new FieldKind is refused in data until it
// gets a reader there.
ValueReader readerOf(FieldKind kind) {
    for (const auto& [k, reader] : ValueReaders)
        if (k == kind) return reader;
    return refuseState;
}

}  // namespace

// Builds the list on the first call for a type and returns the kept one afterwards, even if it is
// empty. Slots point at the registered field descriptions, so types must be fully registered
// before the first call and must not move later.
const std::vector<FieldSlot>& DataBuilder::fieldSlots(const TypeDesc& type) {
    auto [it, added] = m_fieldSlots.try_emplace(&type);
    if (!added) return it->second;
    std::vector<const TypeDesc*> chain;
    for (const TypeDesc* t = &type; t; t = t->base) {
        chain.push_back(t);
        // Stops where OwnerParts stops for want of a base or of toBase, so that a slot's level
        // picks out the matching part.
        if (!t->base || !t->toBase) break;
    }
    // Counts down so that the outermost base comes first. For D with base B the chain is [D, B],
    // and the slots are B's fields at level 1, then D's at level 0. Testing before the decrement
    // lets the unsigned counter reach 0 without wrapping inside the loop.
    for (std::size_t level = chain.size(); level-- > 0;)
        for (const auto& f : chain[level]->fields) it->second.push_back({&f, chain[level], level});
    return it->second;
}

// Reads the value of a named asset straight into a, as if it stood where the reference is. Errors
// about the reference point to the place that refers; errors in the value point to the asset's own
// file.
bool DataBuilder::readAssetValue(DataScope& scope, const TypeDesc& t, void* a, const Json& name,
                                 const std::string& ptr) {
    const DataEntry* entry = name.is_string() ? data.set.findAsset(name.get<std::string>()) : nullptr;
    if (!entry) {
        error(scope, ptr,
              "expected an asset name, found " + describeJson(name) +
                  (name.is_string() ? " (no such asset)" : ""));
        return false;
    }
    // m_assetsBuilding holds the assets being read at this moment, so a cycle is caught at any
    // depth. If A uses B and B uses A, the second A is found still on the stack, where reading it
    // would recurse without end. Using an asset twice side by side is allowed, as it is popped in
    // between.
    if (std::find(m_assetsBuilding.begin(), m_assetsBuilding.end(), entry->name) != m_assetsBuilding.end()) {
        error(scope, ptr,
              fmt::format("expected an asset that does not refer to itself, found \"{}\"", entry->name));
        return false;
    }
    if (!entry->value->contains("value")) {
        errors.add(entry->file->display, pointerJoin(entry->pointer, "value"),
                   "expected the asset's value, found nothing");
        return false;
    }
    // No return may come between this push and the pop below, or the name would stay on the stack
    // and later uses of the asset would be reported as cycles.
    m_assetsBuilding.push_back(entry->name);
    // A fresh scope replaces the caller's, so the asset's value is read against its own file.
    DataScope assetScope;
    assetScope.file = entry->file;
    assetScope.assetScope = true;
    const bool ok =
        readValue(assetScope, t, a, (*entry->value)["value"], pointerJoin(entry->pointer, "value"));
    m_assetsBuilding.pop_back();
    return ok;
}

// The $asset form needs an object with exactly that one key; with a second key it goes to the
// ordinary reader. Fields of kind Asset are left out of it and always go to readAsset.
bool DataBuilder::readValue(DataScope& scope, const TypeDesc& t, void* a, const Json& v,
                            const std::string& ptr) {
    // {"$asset": NAME} reads the value written in a named asset instead (e.g. the shop catalogue file).
    if (v.is_object() && v.size() == 1 && v.contains("$asset") && t.kind != FieldKind::Asset)
        return readAssetValue(scope, t, a, v["$asset"], pointerJoin(ptr, "$asset"));
    ValueRead read{*this, scope, t, a, v, ptr};
    return readerOf(t.kind)(read);
}

// Reads the keys the data gives, then looks for missing required fields, then checks the rules. An
// error does not end the loop, so one pass reports several, and fields read before or after a bad
// one stay written. Fields the data leaves out keep the values they had.
bool DataBuilder::readFields(DataScope& scope, const TypeDesc& type, void* owner, const Json& fields,
                             const std::string& ptr, bool allowMissing) {
    // Without an owner there is nothing to write to, so the list is empty and each key in the data
    // is reported as unknown.
    const OwnerFields all{owner ? fieldSlots(type) : m_noFields, OwnerParts(type, owner)};
    bool ok = true;
    std::string at;  // the pointer of each field in turn, in one buffer
    for (const auto& item : fields.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        at.assign(ptr);
        pointerAppend(at, key);
        const FieldSlot* it = all.find(key);
        if (!it) {
            error(scope, at,
                  fmt::format("expected a field of {} ({}), found \"{}\"", type.name, fieldList(all.slots),
                              key));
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
            void* address = f.address(all.part(*it));
            const bool read = readValue(scope, *f.type, address, value, at);
            // Only a reference that was read successfully is queued, so a bad one does not give a
            // second error. The check itself waits for checkTemplateRoots.
            if (read && !f.rootComponent.empty()) queueRootCheck(scope, *f.type, address, f, at);
            ok = read && ok;
        } else if (f.write) {
            // A field without an address is read into a temporary that write supplies. read tells
            // whether the value had the right form, accepted whether the owner took it.
            // Constraints ["Up"] are a good list of strings, but setConstraintNames refuses them,
            // and only this case needs the error below: a failed read has been reported already.
            bool read = false;
            const bool accepted = f.write(
                all.part(*it), [&](void* temp) { read = readValue(scope, *f.type, temp, value, at); });
            if (read && !accepted)
                error(scope, at,
                      fmt::format("expected a value {}.{} accepts, found {}", type.name, key,
                                  describeJson(value)));
            ok = ok && read && accepted;
        }
    }
    // allowMissing lifts this test only; unknown keys and the rules are treated as before.
    if (!allowMissing) {
        for (const FieldSlot& f : all.slots) {
            if (f.field->required && !fields.contains(f.field->name)) {
                error(scope, ptr,
                      fmt::format("expected field \"{}\" of {}, found nothing", f.field->name, type.name));
                ok = false;
            }
        }
    }
    // Rules look at what the owner holds now. After a failed read that could be a leftover value,
    // and the complaint would mislead.
    if (ok) checkRules(scope, type, owner, ptr);
    return ok;
}

void DataBuilder::queueRootCheck(const DataScope& scope, const TypeDesc& type, void* address,
                                 const platform::FieldInfo& field, const std::string& ptr) {
    auto queue = [&](const TypeDesc& refType, void* ref, const std::string& at) {
        // A null reference, or one to something other than a SceneObject, gives null here and is
        // dropped without an error.
        auto* root = refType.getRef ? dynamic_cast<platform::SceneObject*>(refType.getRef(ref)) : nullptr;
        if (!root) return;
        const std::string name = refType.templateName ? *refType.templateName(ref) : root->name();
        // File name and pointer are stored as text, so the later check can report the place
        // without needing the scope.
        m_rootChecks.push_back({root, field.rootComponent, field.childCarriesWhen, name,
                                scope.file ? scope.file->display : std::string("?"), at});
    };
    // Handles a single template or a list of them, one level deep; other kinds of field queue
    // nothing.
    if (type.kind == FieldKind::TemplateRef) {
        queue(type, address, ptr);
    } else if (type.kind == FieldKind::List && type.element && type.element->kind == FieldKind::TemplateRef) {
        for (std::size_t i = 0; i < type.size(address); ++i)
            queue(*type.element, type.at(address, i), pointerJoin(ptr, i));
    }
}

// Works through the queue and then empties it, so a second call does not repeat errors. A root
// passes if it carries the component itself or, when the rule names a flag, if a direct child
// carries it with that flag true.
void DataBuilder::checkTemplateRoots() {
    const platform::Registry& registry = platform::Registry::instance();
    // The component of the asked-for type (or a type derived from it) on `o`, with its registered type.
    auto find = [&](const platform::SceneObject& o,
                    const std::string& wanted) -> std::pair<platform::Component*, const TypeDesc*> {
        for (const auto& comp : o.components()) {
            const TypeDesc* type = registry.componentOf(*comp);
            // Climbing the bases lets a rule that asks for Collider accept a BoxCollider.
            for (const TypeDesc* t = type; t; t = t->base)
                if (t->name == wanted) return {comp.get(), type};
            // Also matches by the component's own name, which covers one that has no registered
            // type. The type returned is then null, and flagIsTrue tests for that.
            if (comp->typeName() == wanted) return {comp.get(), type};
        }
        return {nullptr, nullptr};
    };
    // Whatever cannot be read counts as false: an unregistered type, no owner, or a flag that is
    // missing, has no address or is not a bool.
    auto flagIsTrue = [this](platform::Component& comp, const TypeDesc* type, const std::string& flag) {
        if (!type || !type->fromComponent) return false;
        void* owner = type->fromComponent(comp);
        if (!owner) return false;
        const OwnerFields fields{fieldSlots(*type), OwnerParts(*type, owner)};
        for (const FieldSlot& f : fields.slots)
            if (f.field->name == flag && f.field->address && f.field->type->kind == FieldKind::Bool)
                return *static_cast<const bool*>(f.field->address(fields.part(f)));
        return false;
    };
    for (const RootCheck& c : m_rootChecks) {
        platform::SceneObject* root = c.root.get();
        // The root may be gone by the time the queue is worked through; such an entry is skipped,
        // not reported.
        if (!root) continue;
        bool carries = find(*root, c.component).first != nullptr;
        if (!carries && !c.childFlag.empty()) {
            // Only direct children are looked at, so a component further down does not satisfy the
            // rule.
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

// Tests what the owner holds after reading, so a default that the data never touched is checked
// too. Failures go out as errors and do not change what readFields returns.
void DataBuilder::checkRules(DataScope& scope, const TypeDesc& type, void* owner, const std::string& ptr) {
    if (!owner) return;
    const OwnerFields all{fieldSlots(type), OwnerParts(type, owner)};
    for (const FieldSlot& f : all.slots) {
        // Being empty can only be tested on a field that has an address and whose type has a size;
        // others are passed over.
        if (!f.field->nonEmpty || !f.field->address || !f.field->type->size) continue;
        if (f.field->type->size(f.field->address(all.part(f))) == 0)
            error(scope, pointerJoin(ptr, f.field->name),
                  fmt::format("expected {}.{} to be non-empty, found it empty", type.name, f.field->name));
    }
    // An invariant belongs to one type of the chain and its check expects that type's part, so the
    // pointer is moved with toBase at each step instead of passing the owner throughout.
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
            // Stays in the message when the named field is not found or its value cannot be shown.
            std::string found = "a value that does not";
            for (const FieldSlot& f : all.slots) {
                if (f.field->name != inv.field) continue;
                if (f.field->address)
                    found = dumpValue(*f.field->type, f.field->address(all.part(f)), &data.assets).dump();
                else if (f.field->compute)
                    f.field->compute(all.part(f), [&](const void* v) {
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
