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
//   HF_REGISTER_COMPONENT(BoxCollider, [](auto& t) { t.base(platform::tag<Collider>); ... });  //
//   HF_REGISTER_BASE
//
// Field kinds follow the member's type: bool, integers, float, std::string, Vector2/3, Quaternion, Color,
// registered enums, Ref<SceneObject>, Ref<Component type>, TemplateRef (or SceneObject* to a template root),
// std::shared_ptr<const T> (an asset by name: clips, controllers, materials, registered records),
// std::vector / std::array / DesignMap of those, registered records, Signal (bindings), and, as dumped
// state only, RoutineHandle and Tween. docs/data-format.md shows how data writes each kind.
//   HF_REGISTER_ENUM(PowerUpKind, "None", "Shield", "Magnet");      // values 0, 1, 2 in that order
//   HF_REGISTER_RECORD(Level, [](auto& t) { t.field("height", &Level::height); });
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/registry_detail.h"

namespace platform {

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
    /// The template this field names (or each one of a list) carries a `componentType` on its root.
    FieldOptions& rootCarries(std::string componentType) {
        m_owner.fields[m_index].rootComponent = std::move(componentType);
        return *this;
    }
    /// As rootCarries(), or a direct child of the root carries it with its bool field `flag` true (a
    /// component that removes its parent, and so the whole template, when it goes).
    FieldOptions& rootOrChildCarries(std::string componentType, std::string flag) {
        m_owner.fields[m_index].rootComponent = std::move(componentType);
        m_owner.fields[m_index].childCarriesWhen = std::move(flag);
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
            if constexpr (std::is_same_v<std::invoke_result_t<S, T&, R>, bool>)
                return std::invoke(set, self, std::move(value));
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
    requires(!std::is_member_function_pointer_v<F>) void op(std::string name, F f) {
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
        m_desc.invariants.push_back({std::move(field), std::move(message),
                                     [check](const void* o) { return check(*static_cast<const T*>(o)); }});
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
        if constexpr (std::is_same_v<D, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_integral_v<D>)
            return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<D>)
            return ArgKind::Float;
        else {
            static_assert(std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>,
                          "operations take nothing or one int, float, bool or string");
            return ArgKind::String;
        }
    }
    template <class A>
    static std::remove_cvref_t<A> argValue(const OpArg& a) {
        using D = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<D, bool>)
            return std::get<bool>(a);
        else if constexpr (std::is_integral_v<D>)
            return static_cast<D>(std::get<int>(a));
        else if constexpr (std::is_floating_point_v<D>)
            return static_cast<D>(std::get<float>(a));
        else
            return D(std::get<std::string>(a));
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
        m_desc.ops.push_back(
            {std::move(name), kind, [f](void* owner, const OpArg& a) { f(*static_cast<T*>(owner), a); }});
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
#define HF_REGISTER_COMPONENT(Type, ...)                                                      \
    [[maybe_unused]] static const bool HF_REGISTRY_CAT(hfRegisteredComponent_, __COUNTER__) = \
        ::platform::registerComponent<Type>(__VA_ARGS__)

/// Registers a base component class shared by registered components: HF_REGISTER_BASE(Collider, [](auto& t)
/// {...}).
#define HF_REGISTER_BASE(Type, ...)                                                      \
    [[maybe_unused]] static const bool HF_REGISTRY_CAT(hfRegisteredBase_, __COUNTER__) = \
        ::platform::registerBase<Type>(#Type, __VA_ARGS__)

/// Registers a plain record type held by value: HF_REGISTER_RECORD(Type, [](auto& t) { ... }).
#define HF_REGISTER_RECORD(Type, ...)                                                      \
    [[maybe_unused]] static const bool HF_REGISTRY_CAT(hfRegisteredRecord_, __COUNTER__) = \
        ::platform::registerRecord<Type>(#Type, __VA_ARGS__)

/// Registers an enum by its value names in order: HF_REGISTER_ENUM(Kind, "A", "B").
#define HF_REGISTER_ENUM(Type, ...)                                                      \
    [[maybe_unused]] static const bool HF_REGISTRY_CAT(hfRegisteredEnum_, __COUNTER__) = \
        ::platform::registerEnum<Type>(#Type, {__VA_ARGS__})
