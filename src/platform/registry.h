// Component registration: each component type lists, next to its own code, the fields design data may
// set, the operations signals and events may call by name, and the invariants its values must keep.
// The data loader, the validator and the state dump all read this one description.
//
//   HF_REGISTER_COMPONENT(Arbalet, [](auto& t) {
//       t.field("minSwipeLenght", &Arbalet::minSwipeLenght);
//       t.field("arrowPivot", &Arbalet::arrowPivot).required();
//       t.state("isAiming", &Arbalet::isAiming);            // dumped, never read from data
//       t.op("StartGame", &Arbalet::StartGame);
//       t.op("SetCount", &Arbalet::SetCount);               // one int, float, bool or string argument
//       t.invariant("spacing", "must be positive", [](const Arbalet& a) { return a.spacing > 0; });
//       t.property("size", &Arbalet::size, &Arbalet::setSize);  // through a getter and a setter
//   });
//   HF_REGISTER_COMPONENT(BoxCollider, [](auto& t) { t.base(platform::tag<Collider>); ... });  // HF_REGISTER_BASE
//
// Field kinds follow the member's type: bool, integers, float, std::string, Vector2/3, Quaternion, Color,
// registered enums, Ref<SceneObject>, Ref<Component type>, TemplateRef (or SceneObject* to a template root),
// std::shared_ptr<const T> (an asset by name: clips, controllers, materials, registered records),
// std::vector / std::array / DesignMap of those, registered records, Signal (bindings), and, as dumped
// state only, RoutineHandle and Tween. docs/data-format.md shows how data writes each kind.
//   HF_REGISTER_ENUM(PowerUpKind, "None", "Shield", "Magnet");      // values 0, 1, 2 in that order
//   HF_REGISTER_RECORD(Level, [](auto& t) { t.field("height", &Level::height); });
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
    Bool, Int, Float, String, Vector2, Vector3, Quaternion, Color, Enum,
    ObjectRef, ComponentRef, TemplateRef, Asset, List, Record, Map, Signal, Routine, Tween, Component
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
    /// Properties: fills a temporary with `fill`, then hands it to the setter; false when the setter refused it.
    std::function<bool(void* owner, const std::function<void(void*)>& fill)> write;
    /// Data must give a value.
    bool required = false;
    /// A list or map that must not be empty after loading.
    bool nonEmpty = false;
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

namespace detail {

/// "game::Level" -> "Level" (data names types without their namespace).
inline std::string unqualified(const std::string& name) {
    const auto at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type { using Element = E; };
template <class T> struct IsArray : std::false_type {};
template <class E, std::size_t N> struct IsArray<std::array<E, N>> : std::true_type {
    using Element = E;
    static constexpr std::size_t size = N;
};
template <class T> struct IsAsset : std::false_type {};
template <class A> struct IsAsset<std::shared_ptr<const A>> : std::true_type { using Asset = A; };
template <class A> struct IsAsset<std::shared_ptr<A>> : std::true_type { using Asset = A; };
template <class T> struct IsRef : std::false_type {};
template <class E> struct IsRef<Ref<E>> : std::true_type { using Target = E; };
template <class T> struct IsDesignMap : std::false_type {};
template <class K, class V> struct IsDesignMap<DesignMap<K, V>> : std::true_type {
    using Key = K;
    using Value = V;
};

template <class T>
void fillDesc(TypeDesc& d) {
    if constexpr (std::is_same_v<T, bool>) {
        d.kind = FieldKind::Bool;
        d.name = "bool";
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using U = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>;
        using I = typename U::type;
        static_assert(sizeof(I) <= 8 && !(std::is_unsigned_v<I> && sizeof(I) == 8), "unsupported integer");
        d.kind = std::is_enum_v<T> ? FieldKind::Enum : FieldKind::Int;
        d.name = std::is_enum_v<T> ? typeid(T).name() : (sizeof(I) == 8 ? "int64" : "int");
        d.registered = !std::is_enum_v<T>;
        d.getInt = [](const void* p) { return static_cast<std::int64_t>(*static_cast<const T*>(p)); };
        d.setInt = [](void* p, std::int64_t v) {
            if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
                v > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
                return false;
            *static_cast<T*>(p) = static_cast<T>(v);
            return true;
        };
    } else if constexpr (std::is_floating_point_v<T>) {
        d.kind = FieldKind::Float;
        d.name = sizeof(T) == sizeof(float) ? "float" : "double";
        d.getFloat = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
        d.setFloat = [](void* p, double v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (std::is_same_v<T, std::string>) {
        d.kind = FieldKind::String;
        d.name = "string";
    } else if constexpr (std::is_same_v<T, Vector2>) {
        d.kind = FieldKind::Vector2;
        d.name = "Vector2";
    } else if constexpr (std::is_same_v<T, Vector3>) {
        d.kind = FieldKind::Vector3;
        d.name = "Vector3";
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        d.kind = FieldKind::Quaternion;
        d.name = "Quaternion";
    } else if constexpr (std::is_same_v<T, Color>) {
        d.kind = FieldKind::Color;
        d.name = "Color";
    } else if constexpr (std::is_same_v<T, Signal>) {
        d.kind = FieldKind::Signal;
        d.name = "Signal";
    } else if constexpr (std::is_same_v<T, RoutineHandle>) {
        d.kind = FieldKind::Routine;
        d.name = "Routine";
    } else if constexpr (std::is_same_v<T, Tween>) {
        d.kind = FieldKind::Tween;
        d.name = "Tween";
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
        d.kind = FieldKind::TemplateRef;
        d.name = "TemplateRef";
        d.targetType = "SceneObject";
        d.getRef = [](const void* p) -> Tracked* { return static_cast<const TemplateRef*>(p)->root.get(); };
        d.setRefObject = [](void* p, SceneObject* o) {
            static_cast<TemplateRef*>(p)->root = o;
            return true;
        };
        d.templateName = [](void* p) { return &static_cast<TemplateRef*>(p)->name; };
    } else if constexpr (std::is_same_v<T, SceneObject*>) {
        // A raw object pointer field names a template root (templates live as long as their scene).
        d.kind = FieldKind::TemplateRef;
        d.name = "TemplateRef";
        d.targetType = "SceneObject";
        d.getRef = [](const void* p) -> Tracked* {
            SceneObject* o = *static_cast<SceneObject* const*>(p);
            return o && o->isAlive() ? o : nullptr;
        };
        d.setRefObject = [](void* p, SceneObject* o) {
            *static_cast<SceneObject**>(p) = o;
            return true;
        };
    } else if constexpr (IsRef<T>::value) {
        using E = typename IsRef<T>::Target;
        d.getRef = [](const void* p) -> Tracked* { return static_cast<const T*>(p)->get(); };
        if constexpr (std::is_same_v<E, SceneObject>) {
            d.kind = FieldKind::ObjectRef;
            d.name = "Ref<SceneObject>";
            d.targetType = "SceneObject";
            d.setRefObject = [](void* p, SceneObject* o) {
                *static_cast<T*>(p) = o;
                return true;
            };
        } else {
            static_assert(std::is_base_of_v<Component, E>, "Ref<> fields point at objects or components");
            d.kind = FieldKind::ComponentRef;
            // The target's name is read from its description when needed: a base type is named by its
            // registration, which may run after this.
            d.element = &mutableTypeOf<E>();
            if constexpr (requires { E::TypeName; }) d.targetType = std::string(E::TypeName);
            d.name = "Ref";
            d.setRefComponent = [](void* p, Component* c) {
                E* e = dynamic_cast<E*>(c);
                *static_cast<T*>(p) = e;
                return e != nullptr || c == nullptr;
            };
            d.setRefObject = [](void* p, SceneObject* o) {
                *static_cast<T*>(p) = nullptr;
                if (!o) return true;
                E* e = o->getComponent<E>();
                *static_cast<T*>(p) = e;
                return e != nullptr;
            };
        }
    } else if constexpr (IsAsset<T>::value) {
        using A = typename IsAsset<T>::Asset;
        d.kind = FieldKind::Asset;
        d.assetType = &typeid(A);
        d.assetDesc = &mutableTypeOf<A>();
        d.name = "asset";
        d.getAsset = [](const void* p) -> const void* { return static_cast<const T*>(p)->get(); };
        d.setAsset = [](void* p, std::shared_ptr<const void> a) {
            // Shared assets are never changed through a holder that took them from data.
            *static_cast<T*>(p) = std::const_pointer_cast<A>(std::static_pointer_cast<const A>(std::move(a)));
        };
        if constexpr (requires(const A& a) { std::string(a.name); })
            d.assetName = [](const void* a) { return std::string(static_cast<const A*>(a)->name); };
        else if constexpr (requires(const A& a) { std::string(a.name()); })
            d.assetName = [](const void* a) { return std::string(static_cast<const A*>(a)->name()); };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        static_assert(!std::is_same_v<E, bool>, "use std::vector<char> or an array of records for flags");
        d.kind = FieldKind::List;
        d.element = &mutableTypeOf<E>();
        d.name = "list";
        d.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        d.resize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
        d.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (IsArray<T>::value) {
        using E = typename IsArray<T>::Element;
        d.kind = FieldKind::List;
        d.element = &mutableTypeOf<E>();
        d.name = "array";
        d.fixedSize = IsArray<T>::size;
        d.size = [](const void*) { return IsArray<T>::size; };
        d.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (IsDesignMap<T>::value) {
        using K = typename IsDesignMap<T>::Key;
        using V = typename IsDesignMap<T>::Value;
        d.kind = FieldKind::Map;
        d.key = &mutableTypeOf<K>();
        d.element = &mutableTypeOf<V>();
        d.name = "map";
        d.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        d.resize = [](void* p, std::size_t n) {
            if (n == 0) static_cast<T*>(p)->clear();
        };
        d.at = [](void* p, std::size_t i) -> void* {
            auto it = static_cast<T*>(p)->begin() + static_cast<std::ptrdiff_t>(i);
            return &it->second;
        };
        d.keyAt = [](const void* p, std::size_t i) {
            return static_cast<std::int64_t>(static_cast<const T*>(p)->entries()[i].first);
        };
        d.insert = [](void* p, std::int64_t key) -> void* {
            T& m = *static_cast<T*>(p);
            if (!m.insert(static_cast<K>(key), V{})) return nullptr;
            return m.find(static_cast<K>(key));
        };
    } else if constexpr (std::is_base_of_v<Component, T>) {
        d.kind = FieldKind::Component;
        if constexpr (requires { T::TypeName; }) d.name = std::string(T::TypeName);
        else d.name = typeid(T).name();
        d.fromComponent = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            d.addTo = [](SceneObject& o) -> Component* { return o.addComponent<T>(); };
    } else {
        static_assert(std::is_class_v<T>, "unsupported field type");
        d.kind = FieldKind::Record;
        d.name = typeid(T).name();
        if constexpr (std::is_default_constructible_v<T>)
            d.make = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    }
}

}  // namespace detail

template <class T>
TypeDesc& mutableTypeOf() {
    static TypeDesc desc = [] {
        TypeDesc d;
        d.cppType = &typeid(T);
        detail::fillDesc<T>(d);
        return d;
    }();
    return desc;
}

/// Chained options of one registered field.
class FieldOptions {
public:
    /// Refers to a field by its index in its owner's list.
    FieldOptions(TypeDesc& owner, std::size_t index) : m_owner(owner), m_index(index) {}
    /// Data must give this field.
    FieldOptions& required() {
        m_owner.fields[m_index].required = true;
        return *this;
    }
    /// This list or map must not be empty.
    FieldOptions& nonEmpty() {
        m_owner.fields[m_index].nonEmpty = true;
        return *this;
    }

private:
    TypeDesc& m_owner;
    std::size_t m_index;
};

/// Builder handed to a registration lambda of T (a component or a plain record).
template <class T>
class TypeBuilder {
public:
    /// Builds the description of T.
    explicit TypeBuilder(TypeDesc& desc) : m_desc(desc) {}

    /// A field set from data and dumped; its kind follows the member's type.
    template <class M, class C>
    FieldOptions field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "member of another type");
        FieldInfo f;
        f.name = std::move(name);
        f.type = &mutableTypeOf<M>();
        f.address = [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); };
        m_desc.fields.push_back(std::move(f));
        return FieldOptions(m_desc, m_desc.fields.size() - 1);
    }
    /// State that is dumped but never read from data (a member).
    template <class M, class C>
    void state(std::string name, M C::*member) {
        field(std::move(name), member);
        m_desc.fields.back().stateOnly = true;
    }
    /// State that is dumped but never read from data (computed by `get(const T&)`).
    template <class F>
        requires std::is_invocable_v<F, const T&>
    void state(std::string name, F get) {
        using R = std::decay_t<std::invoke_result_t<F, const T&>>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = &mutableTypeOf<R>();
        f.stateOnly = true;
        f.compute = [get](const void* owner, const std::function<void(const void*)>& with) {
            const R value = get(*static_cast<const T*>(owner));
            with(&value);
        };
        m_desc.fields.push_back(std::move(f));
    }

    /// A field read and written through accessors: `get(const T&)` or a const getter, and `set(T&, V)` or a
    /// setter (a setter returning false refuses the value).
    template <class G, class S>
    FieldOptions property(std::string name, G get, S set) {
        using R = std::decay_t<std::invoke_result_t<G, const T&>>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = &mutableTypeOf<R>();
        f.compute = [get](const void* owner, const std::function<void(const void*)>& with) {
            const R value = std::invoke(get, *static_cast<const T*>(owner));
            with(&value);
        };
        f.write = [get, set](void* owner, const std::function<void(void*)>& fill) {
            T& self = *static_cast<T*>(owner);
            R value = std::invoke(get, std::as_const(self));
            fill(&value);
            if constexpr (std::is_same_v<std::invoke_result_t<S, T&, R>, bool>) return std::invoke(set, self, std::move(value));
            else {
                std::invoke(set, self, std::move(value));
                return true;
            }
        };
        m_desc.fields.push_back(std::move(f));
        return FieldOptions(m_desc, m_desc.fields.size() - 1);
    }

    /// A bindable operation taking nothing.
    template <class R, class C>
    void op(std::string name, R (C::*fn)()) {
        addOp<C>(std::move(name), ArgKind::None, [fn](C& c, const OpArg&) { (c.*fn)(); });
    }
    /// A bindable operation taking nothing (const).
    template <class R, class C>
    void op(std::string name, R (C::*fn)() const) {
        addOp<C>(std::move(name), ArgKind::None, [fn](C& c, const OpArg&) { (c.*fn)(); });
    }
    /// A bindable operation taking one int, float, bool or string.
    template <class R, class C, class A>
    void op(std::string name, R (C::*fn)(A)) {
        addOp<C>(std::move(name), argKind<A>(), [fn](C& c, const OpArg& a) { (c.*fn)(argValue<A>(a)); });
    }
    /// A bindable operation taking one int, float, bool or string (const).
    template <class R, class C, class A>
    void op(std::string name, R (C::*fn)(A) const) {
        addOp<C>(std::move(name), argKind<A>(), [fn](C& c, const OpArg& a) { (c.*fn)(argValue<A>(a)); });
    }

    /// A bindable operation written as a lambda taking `T&` and optionally one int, float, bool or string.
    template <class F>
        requires(!std::is_member_function_pointer_v<F>)
    void op(std::string name, F f) {
        opFromCallable(std::move(name), std::move(f), &F::operator());
    }

    /// A rule over the whole value, reported at the owner.
    template <class P>
    void invariant(std::string message, P check) {
        invariant(std::string(), std::move(message), std::move(check));
    }
    /// A rule about one field, reported at that field.
    template <class P>
    void invariant(std::string field, std::string message, P check) {
        m_desc.invariants.push_back(
            {std::move(field), std::move(message), [check](const void* o) { return check(*static_cast<const T*>(o)); }});
    }

    /// Declares a registered base component whose fields, operations and invariants T also has.
    template <class B>
    void base(TypeTag<B>) {
        static_assert(std::is_base_of_v<B, T> && std::is_base_of_v<Component, B>, "base must be a component");
        m_desc.base = &mutableTypeOf<B>();
        m_desc.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    }

private:
    template <class A>
    static constexpr ArgKind argKind() {
        using D = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
        else if constexpr (std::is_integral_v<D>) return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
        else {
            static_assert(std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>,
                          "operations take nothing or one int, float, bool or string");
            return ArgKind::String;
        }
    }
    template <class A>
    static std::remove_cvref_t<A> argValue(const OpArg& a) {
        using D = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<D, bool>) return std::get<bool>(a);
        else if constexpr (std::is_integral_v<D>) return static_cast<D>(std::get<int>(a));
        else if constexpr (std::is_floating_point_v<D>) return static_cast<D>(std::get<float>(a));
        else return D(std::get<std::string>(a));
    }
    template <class F, class R, class L>
    void opFromCallable(std::string name, F f, R (L::*)(T&) const) {
        addOp<T>(std::move(name), ArgKind::None, [f](T& t, const OpArg&) { f(t); });
    }
    template <class F, class R, class L, class A>
    void opFromCallable(std::string name, F f, R (L::*)(T&, A) const) {
        addOp<T>(std::move(name), argKind<A>(), [f](T& t, const OpArg& a) { f(t, argValue<A>(a)); });
    }
    template <class C, class F>
    void addOp(std::string name, ArgKind kind, F f) {
        static_assert(std::is_base_of_v<C, T>, "operation of another type");
        m_desc.ops.push_back({std::move(name), kind, [f](void* owner, const OpArg& a) { f(*static_cast<T*>(owner), a); }});
    }

    TypeDesc& m_desc;
};

/// Registers component T (called by HF_REGISTER_COMPONENT at static initialisation).
template <class T, class F>
bool registerComponent(F&& build) {
    static_assert(std::is_base_of_v<Component, T>, "HF_REGISTER_COMPONENT needs a component");
    TypeDesc& d = mutableTypeOf<T>();
    if (d.registered) return Registry::instance().addDuplicate(d.name);
    TypeBuilder<T> b(d);
    build(b);
    d.registered = true;
    Registry::instance().addComponent(d);
    return true;
}

/// Registers a base component class (no type name of its own, never created from data) whose fields,
/// operations and invariants the registered types deriving from it share through `t.base(tag<B>)`.
template <class T, class F>
bool registerBase(std::string name, F&& build) {
    static_assert(std::is_base_of_v<Component, T>, "HF_REGISTER_BASE needs a component class");
    TypeDesc& d = mutableTypeOf<T>();
    if (d.registered) return Registry::instance().addDuplicate(d.name);
    d.name = detail::unqualified(name);
    d.addTo = nullptr;
    TypeBuilder<T> b(d);
    build(b);
    d.registered = true;
    return true;
}

/// Registers plain record T under `name` (a struct held by value in fields or lists).
template <class T, class F>
bool registerRecord(std::string name, F&& build) {
    TypeDesc& d = mutableTypeOf<T>();
    if (d.registered) return Registry::instance().addDuplicate(d.name);
    d.name = detail::unqualified(name);
    TypeBuilder<T> b(d);
    build(b);
    d.registered = true;
    Registry::instance().addRecord(d);
    return true;
}

/// Registers enum E under `name` with its value names in order (values 0, 1, 2, ...).
template <class E>
bool registerEnum(std::string name, std::initializer_list<const char*> names) {
    TypeDesc& d = mutableTypeOf<E>();
    if (d.registered) return Registry::instance().addDuplicate(d.name);
    d.name = detail::unqualified(name);
    std::int64_t v = 0;
    for (const char* n : names) d.enumerators.emplace_back(n, v++);
    d.registered = true;
    return true;
}

/// Registers enum E under `name` with explicit values.
template <class E>
bool registerEnumValues(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
    TypeDesc& d = mutableTypeOf<E>();
    if (d.registered) return Registry::instance().addDuplicate(d.name);
    d.name = detail::unqualified(name);
    for (const auto& [n, v] : values) d.enumerators.emplace_back(n, static_cast<std::int64_t>(v));
    d.registered = true;
    return true;
}

}  // namespace platform

#define HF_REGISTRY_CAT2(a, b) a##b
#define HF_REGISTRY_CAT(a, b) HF_REGISTRY_CAT2(a, b)

/// Registers a component type: HF_REGISTER_COMPONENT(Type, [](auto& t) { t.field(...); t.op(...); }).
#define HF_REGISTER_COMPONENT(Type, ...)                                                            \
    [[maybe_unused]] static const bool HF_REGISTRY_CAT(hfRegisteredComponent_, __COUNTER__) = \
        ::platform::registerComponent<Type>(__VA_ARGS__)

/// Registers a base component class shared by registered components: HF_REGISTER_BASE(Collider, [](auto& t) {...}).
#define HF_REGISTER_BASE(Type, ...)                                                            \
    [[maybe_unused]] static const bool HF_REGISTRY_CAT(hfRegisteredBase_, __COUNTER__) = \
        ::platform::registerBase<Type>(#Type, __VA_ARGS__)

/// Registers a plain record type held by value: HF_REGISTER_RECORD(Type, [](auto& t) { ... }).
#define HF_REGISTER_RECORD(Type, ...)                                                            \
    [[maybe_unused]] static const bool HF_REGISTRY_CAT(hfRegisteredRecord_, __COUNTER__) = \
        ::platform::registerRecord<Type>(#Type, __VA_ARGS__)

/// Registers an enum by its value names in order: HF_REGISTER_ENUM(Kind, "A", "B").
#define HF_REGISTER_ENUM(Type, ...)                                                            \
    [[maybe_unused]] static const bool HF_REGISTRY_CAT(hfRegisteredEnum_, __COUNTER__) = \
        ::platform::registerEnum<Type>(#Type, {__VA_ARGS__})
