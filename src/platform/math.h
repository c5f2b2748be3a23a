// Vectors, quaternions and colours in the game's conventions: y up, z from the crossbow into the wall,
// x to the right (left-handed); Euler angles in degrees applied roll (z), then pitch (x), then yaw (y).
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

/// Degrees-to-radians factor.
inline constexpr float Deg2Rad = 0.017453292519943295f;
/// Radians-to-degrees factor.
inline constexpr float Rad2Deg = 57.29577951308232f;
/// Squared distance below which two vectors count as equal.
inline constexpr float VectorEqualityEpsilonSq = 9.99999944e-11f;

/// Two-component float vector (screen positions, UI sizes).
struct Vector2 {
    float x = 0, y = 0;
    /// Component-wise sum.
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    /// Component-wise difference.
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    /// Scaled copy.
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    /// Divided copy.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    /// Euclidean length.
    float magnitude() const { return std::sqrt(x * x + y * y); }
    /// Equal when the squared length of the difference is below the game's epsilon.
    bool operator==(Vector2 o) const {
        const float dx = x - o.x, dy = y - o.y;
        return dx * dx + dy * dy < VectorEqualityEpsilonSq;
    }
};

/// Three-component float vector (positions, directions, scales, Euler angles).
struct Vector3 {
    float x = 0, y = 0, z = 0;

    /// (0, 0, 0).
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    /// (1, 1, 1).
    static constexpr Vector3 one() { return {1, 1, 1}; }
    /// (0, 1, 0), world up.
    static constexpr Vector3 up() { return {0, 1, 0}; }
    /// (0, -1, 0).
    static constexpr Vector3 down() { return {0, -1, 0}; }
    /// (1, 0, 0).
    static constexpr Vector3 right() { return {1, 0, 0}; }
    /// (-1, 0, 0).
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    /// (0, 0, 1), from the crossbow into the wall.
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    /// (0, 0, -1).
    static constexpr Vector3 back() { return {0, 0, -1}; }

    /// Component-wise sum.
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    /// Component-wise difference.
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    /// Negation.
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    /// Scaled copy.
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    /// Divided copy.
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    /// In-place sum.
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    /// In-place difference.
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    /// In-place scaling.
    Vector3& operator*=(float s) { return *this = *this * s; }
    /// Equal when the squared length of the difference is below the game's epsilon.
    bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < VectorEqualityEpsilonSq; }

    /// Squared length.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// Length.
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector in the same direction, or zero for a (near) zero vector.
    Vector3 normalized() const {
        const float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    /// Dot product.
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// Cross product.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Distance between two points.
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    /// Component-wise product.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    /// Linear interpolation with t clamped to [0, 1].
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
    /// Linear interpolation without clamping.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    /// Moves from a towards b by at most maxDelta.
    static Vector3 MoveTowards(Vector3 a, Vector3 b, float maxDelta) {
        const Vector3 d = b - a;
        const float m = d.magnitude();
        if (m <= maxDelta || m == 0.0f) return b;
        return a + d / m * maxDelta;
    }
    /// Angle between two directions in degrees.
    static float Angle(Vector3 a, Vector3 b) {
        const float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        if (d < 1e-15f) return 0.0f;
        return std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Rad2Deg;
    }
};

/// Scalar times vector.
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

/// Unit quaternion rotation.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    /// No rotation.
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    /// Rotation from Euler angles in degrees: roll about z, then pitch about x, then yaw about y.
    static Quaternion Euler(float pitch, float yaw, float roll);
    /// Rotation from Euler angles (x pitch, y yaw, z roll) in degrees.
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    /// Rotation of angle degrees about axis.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    /// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    /// Spherical interpolation with t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    /// Inverse rotation.
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    /// Dot product of the four components.
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// Angle in degrees between two rotations.
    static float Angle(Quaternion a, Quaternion b);
    /// Rotation that turns direction `from` onto direction `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    /// Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    /// Same rotation scaled to unit length.
    Quaternion normalized() const;
    /// Composition: first `o`, then this.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    /// Rotates a vector.
    Vector3 operator*(Vector3 v) const {
        const Vector3 u{x, y, z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    /// Same rotation (q and -q count as equal).
    bool operator==(Quaternion o) const { return std::abs(Dot(*this, o)) > 1.0f - 1e-6f; }
};

/// RGBA colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    /// Component-wise equality.
    bool operator==(const Color&) const = default;
};

/// Scalar helpers.
struct Mathf {
    /// Clamps v to [lo, hi].
    static float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
    /// Clamps v to [0, 1].
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    /// Linear interpolation with t clamped to [0, 1].
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    /// Inverse of Lerp, clamped.
    static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
    /// Floor modulo: result has the sign of the divisor.
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    /// Moves a towards b by at most d.
    static float MoveTowards(float a, float b, float d) {
        return std::abs(b - a) <= d ? b : a + (b > a ? d : -d);
    }
    /// Shortest signed difference between two angles in degrees.
    static float DeltaAngle(float a, float b) {
        float d = Repeat(b - a, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    /// +1 for v >= 0, -1 otherwise.
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    /// True when a and b are within a small tolerance of each other.
    static bool Approximately(float a, float b) {
        return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8.0f);
    }
};

}  // namespace platform
