// What the registry knows of a type: its fields, operations and invariants, and the registry that
// holds every registered type. Registration itself is in platform/registry.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "platform/design_map.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/signal.h"
#include "platform/tween.h"

namespace platform {

/// A reference to an object template (prefab) root, set in data by the template's name.
struct TemplateRef {
    /// Template name as written in data (kept for messages and the dump).
    std::string name;
    /// The template root; absent when unset.
    Ref<SceneObject> root;
    /// The template root, or null.
    SceneObject* get() const { return root.get(); }
    /// True when a template is set.
    explicit operator bool() const { return root.get() != nullptr; }
};

/// What a registered value is, as design data sees it.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    Enum,
    ObjectRef,
    ComponentRef,
    TemplateRef,
    Asset,
    List,
    Record,
    Map,
    Signal,
    Routine,
    Tween,
    Component
};

/// Argument kind of a bindable operation.
enum class ArgKind { None, Int, Float, Bool, String };
/// Argument passed to a bindable operation (monostate for none).
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;

struct TypeDesc;

/// One registered field of a component or record.
struct FieldInfo {
    /// Name in data and in the dump.
    std::string name;
    /// Description of the member's type.
    const TypeDesc* type = nullptr;
    /// Address of the member inside its owner (null for computed state).
    std::function<void*(void* owner)> address;
    /// Computed state and properties: calls `with` on a temporary holding the value (when `address` is null).
    std::function<void(const void* owner, const std::function<void(const void*)>& with)> compute;
    /// Properties: fills a temporary with `fill`, then hands it to the setter; false when the setter refused
    /// it.
    std::function<bool(void* owner, const std::function<void(void*)>& fill)> write;
    /// Data must give a value.
    bool required = false;
    /// A list or map that must not be empty after loading.
    bool nonEmpty = false;
    /// Template references (or lists of them): the component type each template's root must carry.
    std::string rootComponent;
    /// With `rootComponent`: a bool field of that component which, true, lets a direct child of the root
    /// carry it instead (empty: only the root counts).
    std::string childCarriesWhen;
    /// Dumped only: data may not set it.
    bool stateOnly = false;
};

/// One operation that signals, clicks, animation events and scripts may call by name.
struct OpInfo {
    /// Operation name.
    std::string name;
    /// Its argument kind.
    ArgKind arg = ArgKind::None;
    /// Calls it on an owner (the argument has already been checked against `arg`).
    std::function<void(void* owner, const OpArg& arg)> call;
};

/// A rule the values of a component or record must keep after loading.
struct InvariantInfo {
    /// Field the rule is about (empty: the whole value).
    std::string field;
    /// What must hold, e.g. "must be positive".
    std::string message;
    /// True when the rule holds.
    std::function<bool(const void* owner)> check;
};

/// Type-erased description of a C++ type design data can hold; one per type, made on first use.
struct TypeDesc {
    /// Kind of value.
    FieldKind kind = FieldKind::Record;
    /// Display name ("int", "float", "Vector3", a record, enum or component name, "list<...>").
    std::string name;
    /// For records, enums and components: false until the type is registered.
    bool registered = false;
    /// The C++ type described.
    const std::type_info* cppType = nullptr;

    /// Integers and enums: read and write as 64-bit values; set refuses values out of range.
    std::int64_t (*getInt)(const void*) = nullptr;
    /// Integers and enums: writes; false when out of range.
    bool (*setInt)(void*, std::int64_t) = nullptr;
    /// Floats: read as double.
    double (*getFloat)(const void*) = nullptr;
    /// Floats: write from double.
    void (*setFloat)(void*, double) = nullptr;
    /// Enums: names and values in listed order.
    std::vector<std::pair<std::string, std::int64_t>> enumerators;

    /// References: the target component type name ("SceneObject" for object and template references).
    std::string targetType;
    /// References: the live target, or null.
    Tracked* (*getRef)(const void*) = nullptr;
    /// References: points at an object (component refs: its first component of the target type); false
    /// when the object has none. Null clears.
    bool (*setRefObject)(void*, SceneObject*) = nullptr;
    /// Component references: points at a component; false when it is not of the target type.
    bool (*setRefComponent)(void*, Component*) = nullptr;
    /// Template references: the stored template name.
    std::string* (*templateName)(void*) = nullptr;

    /// Assets (`std::shared_ptr<const A>`): the asset type, matched against the engine's asset library.
    const std::type_info* assetType = nullptr;
    /// Assets: the held asset, or null.
    const void* (*getAsset)(const void*) = nullptr;
    /// Assets: holds another asset (must be of `assetType`).
    void (*setAsset)(void*, std::shared_ptr<const void>) = nullptr;
    /// Assets: description of the asset type itself (a record for data assets).
    const TypeDesc* assetDesc = nullptr;
    /// Assets whose type has a `name` member: that name (else null).
    std::string (*assetName)(const void* asset) = nullptr;

    /// Records: a new default value (shared, for assets built from data).
    std::shared_ptr<void> (*make)() = nullptr;

    /// Lists and maps: element (value) type.
    const TypeDesc* element = nullptr;
    /// Maps: key type (an enum).
    const TypeDesc* key = nullptr;
    /// Fixed-size arrays: their size (0 for growable lists).
    std::size_t fixedSize = 0;
    /// Lists and maps: number of elements.
    std::size_t (*size)(const void*) = nullptr;
    /// Lists: resizes (growable only); maps: clears when given 0.
    void (*resize)(void*, std::size_t) = nullptr;
    /// Lists and maps: address of the i-th element (value).
    void* (*at)(void*, std::size_t) = nullptr;
    /// Maps: key of the i-th entry.
    std::int64_t (*keyAt)(const void*, std::size_t) = nullptr;
    /// Maps: appends an entry; null when the key is already there.
    void* (*insert)(void*, std::int64_t key) = nullptr;

    /// Records and components: fields in registration order (base fields come first when listed).
    std::vector<FieldInfo> fields;
    /// Components: bindable operations.
    std::vector<OpInfo> ops;
    /// Records and components: invariants.
    std::vector<InvariantInfo> invariants;
    /// Components: registered base class whose fields, operations and invariants also apply.
    const TypeDesc* base = nullptr;
    /// Components: converts a pointer to this type into one to the base.
    void* (*toBase)(void*) = nullptr;
    /// Components: this type's part of a component, or null when it is not one.
    void* (*fromComponent)(Component&) = nullptr;
    /// Components: adds a new one to an object (null for abstract types).
    Component* (*addTo)(SceneObject&) = nullptr;
};

/// Every registered component type, by name.
class Registry {
  public:
    /// The process-wide registry (filled by static registrations).
    static Registry& instance();

    /// Adds a component type; a second registration under the same name is reported and ignored.
    void addComponent(TypeDesc& type);
    /// Component type by name, or null.
    const TypeDesc* component(std::string_view name) const;
    /// The registered type of a component instance, or null.
    const TypeDesc* componentOf(const Component& component) const;
    /// Every registered component type, sorted by name.
    std::vector<const TypeDesc*> components() const;
    /// Names registered twice (a programmer error the validator reports).
    const std::vector<std::string>& duplicates() const { return m_duplicates; }
    /// Notes a second registration of a type (the first one stays); returns false.
    bool addDuplicate(std::string name) {
        m_duplicates.push_back(std::move(name));
        return false;
    }
    /// Adds a record type (data assets name their type).
    void addRecord(TypeDesc& type);
    /// Record type by name, or null.
    const TypeDesc* record(std::string_view name) const;

    /// Operation `name` of a component (searching the base types too), or null.
    static const OpInfo* findOp(const TypeDesc& type, std::string_view name);
    /// Calls `op` on `component` with `arg` converted to the operation's argument kind; false when the
    /// argument cannot be converted.
    static bool call(const OpInfo& op, const TypeDesc& type, Component& component, const OpArg& arg);
    /// Calls the first operation `name` found on the object's components, in order; false when none has it.
    bool callOnObject(SceneObject& object, std::string_view name, const OpArg& arg) const;

  private:
    std::vector<TypeDesc*> m_types;
    std::vector<TypeDesc*> m_records;
    std::vector<std::string> m_duplicates;
};

template <class T>
TypeDesc& mutableTypeOf();

/// Description of T (made on first use; records and enums are filled by their registration).
template <class T>
const TypeDesc& typeOf() {
    return mutableTypeOf<T>();
}

/// Tag naming a type in a registration lambda (`t.base(platform::tag<Collider>)`).
template <class T>
struct TypeTag {};
/// Tag value for T.
template <class T>
inline constexpr TypeTag<T> tag{};

}  // namespace platform
