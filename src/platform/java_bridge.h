// The engine's bridge to Java on Android: classes by name, static fields, and method calls with boxed
// arguments. Desktop and test back ends emulate the few Android classes the game reaches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

/// Class of the engine's Android runtime that exposes the running activity.
inline constexpr std::string_view AndroidPlayerClass = "org.holdfast.engine.HoldfastPlayer";

/// A Java object or class held by the bridge; the null handle (id 0) stands for Java null.
struct JavaHandle {
    /// Bridge-assigned id; 0 is null.
    std::uint32_t id = 0;
    /// True for a non-null handle.
    explicit operator bool() const { return id != 0; }
    /// Same handle.
    bool operator==(const JavaHandle&) const = default;
};

/// A boxed Java value: null, boolean, int, long, long[], int[], String, or an object.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::vector<std::int64_t>,
                               std::vector<std::int32_t>, std::string, JavaHandle>;
/// Argument list of a Java call.
using JavaArgs = std::vector<JavaValue>;

/// Boxes a Java long.
inline JavaValue javaLong(std::int64_t v) {
    return JavaValue(std::in_place_type<std::int64_t>, v);
}
/// Boxes a Java int.
inline JavaValue javaInt(std::int32_t v) {
    return JavaValue(std::in_place_type<std::int32_t>, v);
}
/// Boxes a Java long[].
inline JavaValue javaLongArray(std::vector<std::int64_t> v) {
    return JavaValue(std::move(v));
}
/// Boxes a Java int[].
inline JavaValue javaIntArray(std::vector<std::int32_t> v) {
    return JavaValue(std::move(v));
}
/// Boxes a Java String.
inline JavaValue javaString(std::string v) {
    return JavaValue(std::move(v));
}
/// Boxes a Java object reference.
inline JavaValue javaObject(JavaHandle h) {
    return JavaValue(h);
}

/// What a Java call returns.
enum class JavaReturn { Void, Bool, Object };

/// Reaches Java; every failure (missing class, field or method, a thrown exception) is logged by the
/// back end and answers null, false or 0, never a crash.
class JavaBridge {
  public:
    virtual ~JavaBridge() = default;

    /// Opens a class by its binary name ("android.os.Build$VERSION"); null when there is none.
    virtual JavaHandle openClass(std::string_view className) = 0;
    /// Reads a static int field of a class; 0 on failure.
    virtual std::int32_t getStaticInt(JavaHandle javaClass, std::string_view field) = 0;
    /// Reads a static object field of a class; null on failure.
    virtual JavaHandle getStaticObject(JavaHandle javaClass, std::string_view field) = 0;
    /// Calls an instance method; the result is monostate, a bool or a JavaHandle as `returns` asks.
    virtual JavaValue call(JavaHandle object, std::string_view method, const JavaArgs& args,
                           JavaReturn returns) = 0;
    /// Calls a static method of a class; the result as for call().
    virtual JavaValue callStatic(JavaHandle javaClass, std::string_view method, const JavaArgs& args,
                                 JavaReturn returns) = 0;
    /// Releases a handle; it must not be used afterwards.
    virtual void release(JavaHandle handle) = 0;

    /// Calls an instance method that returns nothing.
    void callVoid(JavaHandle object, std::string_view method, const JavaArgs& args = {}) {
        call(object, method, args, JavaReturn::Void);
    }
    /// Calls an instance method that returns a boolean (false on failure).
    bool callBool(JavaHandle object, std::string_view method, const JavaArgs& args = {}) {
        JavaValue v = call(object, method, args, JavaReturn::Bool);
        const bool* b = std::get_if<bool>(&v);
        return b && *b;
    }
    /// Calls an instance method that returns an object (null on failure).
    JavaHandle callObject(JavaHandle object, std::string_view method, const JavaArgs& args = {}) {
        JavaValue v = call(object, method, args, JavaReturn::Object);
        const JavaHandle* h = std::get_if<JavaHandle>(&v);
        return h ? *h : JavaHandle{};
    }
    /// Calls a static method that returns an object (null on failure).
    JavaHandle callStaticObject(JavaHandle javaClass, std::string_view method, const JavaArgs& args = {}) {
        JavaValue v = callStatic(javaClass, method, args, JavaReturn::Object);
        const JavaHandle* h = std::get_if<JavaHandle>(&v);
        return h ? *h : JavaHandle{};
    }

    /// The bridge in use (the engine's recording bridge when none was installed).
    static JavaBridge& current();
    /// Installs the bridge (null restores the default); the caller keeps ownership.
    static void setCurrent(JavaBridge* bridge);
};

}  // namespace platform
