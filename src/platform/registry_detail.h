// How the registry reads a C++ member type: which field kind it is and how to make, read and write
// its values. Used by platform/registry.h; nothing else needs it.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/registry_types.h"

namespace platform {

namespace detail {

/// "game::Level" -> "Level" (data names types without their namespace).
inline std::string unqualified(const std::string& name) {
    // The search runs from the end, so nested namespaces are dropped together: for "game::Level"
    // it finds position 4 and returns the text from 6 on, "Level". A name with no "::" comes back
    // whole.
    const auto at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// These traits match exact types through partial specialisation. The nested aliases exist only in
// the matching specialisation, so code may name them only inside a branch already guarded by the
// trait's value.
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};
template <class T>
struct IsArray : std::false_type {};
template <class E, std::size_t N>
struct IsArray<std::array<E, N>> : std::true_type {
    using Element = E;
    static constexpr std::size_t size = N;
};
template <class T>
struct IsAsset : std::false_type {};
// For a pointer to const this specialisation is more specialised than the next one and wins, so
// Asset comes out without const for both forms of pointer.
template <class A>
struct IsAsset<std::shared_ptr<const A>> : std::true_type {
    using Asset = A;
};
template <class A>
struct IsAsset<std::shared_ptr<A>> : std::true_type {
    using Asset = A;
};
template <class T>
struct IsRef : std::false_type {};
template <class E>
struct IsRef<Ref<E>> : std::true_type {
    using Target = E;
};
template <class T>
struct IsDesignMap : std::false_type {};
template <class K, class V>
struct IsDesignMap<DesignMap<K, V>> : std::true_type {
    using Key = K;
    using Value = V;
};

// Numbers, text, maths values and the engine's handle-like values (signals, routines, tweens).
template <class T>
inline constexpr bool IsScalarField =
    std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_enum_v<T> || std::is_floating_point_v<T> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
    std::is_same_v<T, Quaternion> || std::is_same_v<T, Color> || std::is_same_v<T, Signal> ||
    std::is_same_v<T, RoutineHandle> || std::is_same_v<T, Tween>;
// References to templates, objects and components.
template <class T>
inline constexpr bool IsReferenceField =
    std::is_same_v<T, TemplateRef> || std::is_same_v<T, SceneObject*> || IsRef<T>::value;
// Lists, fixed arrays and maps.
template <class T>
inline constexpr bool IsContainerField = IsVector<T>::value || IsArray<T>::value || IsDesignMap<T>::value;

// Numbers that need conversion get accessor functions here. Text, maths values, signals, routines
// and tweens get just a kind and a name, so a reader has to pick the C++ type from the kind and
// cast the address to exactly that type.
template <class T>
void fillScalarDesc(TypeDesc& d) {
    // bool has to be tested first because std::is_integral_v is also true for it, and it would
    // otherwise be described as an Int.
    if constexpr (std::is_same_v<T, bool>) {
        d.kind = FieldKind::Bool;
        d.name = "bool";
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using U = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>;
        using I = typename U::type;
        // Values travel as signed 64-bit integers, so an unsigned 64-bit member is refused at
        // compile time: its upper half would not fit. An unsigned 32-bit maximum of 4294967295
        // still does.
        static_assert(sizeof(I) <= 8 && !(std::is_unsigned_v<I> && sizeof(I) == 8), "unsupported integer");
        d.kind = std::is_enum_v<T> ? FieldKind::Enum : FieldKind::Int;
        // An enum carries its typeid name only until its registration replaces it, and counts as
        // unregistered until then. Plain integers need no registration, so they are marked as
        // registered at once.
        d.name = std::is_enum_v<T> ? typeid(T).name() : (sizeof(I) == 8 ? "int64" : "int");
        d.registered = !std::is_enum_v<T>;
        d.getInt = [](const void* p) { return static_cast<std::int64_t>(*static_cast<const T*>(p)); };
        // The range is checked before the cast, so a refused value leaves the member untouched: an
        // 8-bit unsigned member takes 255 and refuses 256. For enums the limits are those of the
        // underlying type, not the listed enumerators.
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
        // Storing into a float rounds to the nearest float, so 0.1 reads back through getFloat as
        // about 0.1000000015.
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
    }
}

template <class T>
void fillReferenceDesc(TypeDesc& d) {
    if constexpr (std::is_same_v<T, TemplateRef>) {
        d.kind = FieldKind::TemplateRef;
        d.name = "TemplateRef";
        d.targetType = "SceneObject";
        d.getRef = [](const void* p) -> Tracked* { return static_cast<const TemplateRef*>(p)->root.get(); };
        // Only the root changes here. The stored name is written separately through templateName,
        // so a caller that sets one must keep the other in step.
        d.setRefObject = [](void* p, SceneObject* o) {
            static_cast<TemplateRef*>(p)->root = o;
            return true;
        };
        d.templateName = [](void* p) { return &static_cast<TemplateRef*>(p)->name; };
    } else if constexpr (std::is_same_v<T, SceneObject*>) {
        // A raw object pointer field names a template root (templates live as long as their scene).
        d.kind = FieldKind::TemplateRef;
        // Shares its kind with TemplateRef, but a bare pointer has nowhere to keep a name.
        // templateName stays null for it and must be tested before it is called.
        d.name = "TemplateRef";
        d.targetType = "SceneObject";
        // isAlive is called through the raw pointer, so the object's memory must still exist when
        // this runs. An object that is no longer alive is reported as null.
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
            // A target class without a TypeName leaves targetType empty, and its name then has to
            // come from the element description.
            if constexpr (requires { E::TypeName; }) d.targetType = std::string(E::TypeName);
            d.name = "Ref";
            d.setRefComponent = [](void* p, Component* c) {
                // The cast gives null for a component of another type, and that null is stored
                // too, so a failed call clears the previous target instead of keeping it.
                E* e = dynamic_cast<E*>(c);
                *static_cast<T*>(p) = e;
                // A null argument is a request to clear and counts as success; only a non-null
                // component of the wrong type fails.
                return e != nullptr || c == nullptr;
            };
            // The field is cleared before anything is looked up, so both a null object and an
            // object without the component leave it null. Only the second returns false.
            d.setRefObject = [](void* p, SceneObject* o) {
                *static_cast<T*>(p) = nullptr;
                if (!o) return true;
                E* e = o->getComponent<E>();
                *static_cast<T*>(p) = e;
                return e != nullptr;
            };
        }
    }
}

template <class T>
void fillAssetDesc(TypeDesc& d) {
    if constexpr (IsAsset<T>::value) {
        using A = typename IsAsset<T>::Asset;
        d.kind = FieldKind::Asset;
        d.assetType = &typeid(A);
        d.assetDesc = &mutableTypeOf<A>();
        d.name = "asset";
        d.getAsset = [](const void* p) -> const void* { return static_cast<const T*>(p)->get(); };
        // The cast from void is unchecked, so the caller must first match the asset against
        // assetType. Ownership is shared with the pointer passed in. The const is cast away so
        // that one line serves holders of both const and non-const pointers.
        d.setAsset = [](void* p, std::shared_ptr<const void> a) {
            // Shared assets are never changed through a holder that took them from data.
            *static_cast<T*>(p) = std::const_pointer_cast<A>(std::static_pointer_cast<const A>(std::move(a)));
        };
        // A name data member is tried first, then a name() method; with neither, assetName stays
        // null. Both lambdas dereference the asset, so it must not be null.
        if constexpr (requires(const A& a) { std::string(a.name); })
            d.assetName = [](const void* a) { return std::string(static_cast<const A*>(a)->name); };
        else if constexpr (requires(const A& a) { std::string(a.name()); })
            d.assetName = [](const void* a) { return std::string(static_cast<const A*>(a)->name()); };
    }
}

template <class T>
void fillContainerDesc(TypeDesc& d) {
    if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        // std::vector<bool> packs its flags into bits, so there would be no element address for
        // the at accessor to return.
        static_assert(!std::is_same_v<E, bool>, "use std::vector<char> or an array of records for flags");
        d.kind = FieldKind::List;
        d.element = &mutableTypeOf<E>();
        d.name = "list";
        d.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        // Growing may move the elements, so addresses obtained from at before a resize must not be
        // used after it.
        d.resize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
        // The index is not checked; it must be below size.
        d.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (IsArray<T>::value) {
        using E = typename IsArray<T>::Element;
        d.kind = FieldKind::List;
        d.element = &mutableTypeOf<E>();
        d.name = "array";
        // resize stays null for arrays, so a loader must compare its element count with fixedSize
        // instead of resizing.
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
        // A map cannot grow by count because each entry needs a key. Any size other than 0 is
        // ignored, and entries are added through insert.
        d.resize = [](void* p, std::size_t n) {
            if (n == 0) static_cast<T*>(p)->clear();
        };
        d.at = [](void* p, std::size_t i) -> void* {
            auto it = static_cast<T*>(p)->begin() + static_cast<std::ptrdiff_t>(i);
            return &it->second;
        };
        // The index must mean the same entry here as in at, since a reader pairs key i with value
        // i.
        d.keyAt = [](const void* p, std::size_t i) {
            return static_cast<std::int64_t>(static_cast<const T*>(p)->entries()[i].first);
        };
        // Adds a default value under the key and returns its address for the caller to fill in.
        // Inserting key 2 twice gives an address the first time and null the second.
        d.insert = [](void* p, std::int64_t key) -> void* {
            T& m = *static_cast<T*>(p);
            if (!m.insert(static_cast<K>(key), V{})) return nullptr;
            return m.find(static_cast<K>(key));
        };
    }
}

// Components (looked up on an object) and plain records (made by default construction).
template <class T>
void fillClassDesc(TypeDesc& d) {
    if constexpr (std::is_base_of_v<Component, T>) {
        d.kind = FieldKind::Component;
        if constexpr (requires { T::TypeName; })
            d.name = std::string(T::TypeName);
        else
            d.name = typeid(T).name();
        // The result points at the T part of the component, which can differ from the Component
        // address under multiple inheritance. Field and operation callbacks cast their owner
        // straight to T, so they need this pointer.
        d.fromComponent = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
        // An abstract class or one without a default constructor cannot be created here, so addTo
        // stays null and must be tested.
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            d.addTo = [](SceneObject& o) -> Component* { return o.addComponent<T>(); };
    } else {
        // Whatever no earlier category claimed ends up here, so an unsupported member such as a
        // raw int pointer stops the build.
        static_assert(std::is_class_v<T>, "unsupported field type");
        d.kind = FieldKind::Record;
        d.name = typeid(T).name();
        if constexpr (std::is_default_constructible_v<T>)
            d.make = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    }
}

// Exactly one branch is compiled for each type. The class case must stay last, since strings,
// vectors and shared pointers are classes too and would otherwise be described as records.
template <class T>
void fillDesc(TypeDesc& d) {
    if constexpr (IsScalarField<T>)
        fillScalarDesc<T>(d);
    else if constexpr (IsReferenceField<T>)
        fillReferenceDesc<T>(d);
    else if constexpr (IsAsset<T>::value)
        fillAssetDesc<T>(d);
    else if constexpr (IsContainerField<T>)
        fillContainerDesc<T>(d);
    else
        fillClassDesc<T>(d);
}

}  // namespace detail

// Each type has a single description at a fixed address, so others can hold pointers to it before
// its registration has filled in the fields. Creation on first use makes the order of static
// registrations irrelevant.
template <class T>
TypeDesc& mutableTypeOf() {
    // Building a description may build those of its element, key, target or asset type. The
    // nesting ends at classes, whose fields are added later by registration, so a record holding a
    // list of itself does not re-enter its own initialiser.
    static TypeDesc desc = [] {
        TypeDesc d;
        d.cppType = &typeid(T);
        detail::fillDesc<T>(d);
        return d;
    }();
    return desc;
}

}  // namespace platform
