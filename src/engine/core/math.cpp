/*
 * Builds, blends and takes apart rotations held as quaternions, taking and returning angles in
 * degrees. Euler() multiplies three AngleAxis() turns, and eulerAngles() undoes exactly that
 * product, so the two must keep the same axis order. Products and blends end in normalized(),
 * which stops rounding from building up and falls back to the identity when the length is near
 * zero.
 */
#include "platform/math.h"

namespace platform {

namespace {

// Maps a finite angle to [0, 360). fmod keeps the sign, so -450 becomes -90 and then 270.
float wrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // fmod of a tiny negative value can round to exactly 360
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

}  // namespace

Quaternion Quaternion::Euler(float pitch, float yaw, float roll) {
    // Roll about z first, then pitch about x, then yaw about y: q = qy * qx * qz.
    const Quaternion qx = AngleAxis(pitch, Vector3::right());
    const Quaternion qy = AngleAxis(yaw, Vector3::up());
    const Quaternion qz = AngleAxis(roll, Vector3::forward());
    return (qy * qx * qz).normalized();
}

// The axis may have any length; a zero axis gives the identity. A quaternion stores half the
// angle, so 90 about (0, 1, 0) gives {0, 0.707, 0, 0.707}.
Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    const Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    const float half = angle * Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // forward parallel to up: pick any perpendicular right axis
        r = Vector3::Cross(std::abs(f.y) < 0.99f ? Vector3::up() : Vector3::right(), f);
    }
    r = r.normalized();
    const Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    Quaternion q;
    const float trace = m00 + m11 + m22;
    // Each branch divides by four times one component, picked so that s is at least about 2. A
    // half turn about y has diagonal -1, 1, -1 and trace -1, so the y branch runs with s = 4 and y
    // = 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = Dot(a, b);
    // b and -b are the same rotation; flipping the sign takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Near-equal rotations make sin(theta) almost zero, so they are blended linearly. This also
    // catches a dot product rounded above 1, which acos could not take.
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .normalized();
    }
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::abs(Dot(a, b)), 1.0f);
    // The dot product is the cosine of half the angle, hence the doubling. Angles under about 0.16
    // degrees come back as 0.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 f = from.normalized(), t = to.normalized();
    const float d = Vector3::Dot(f, t);
    if (d > 1.0f - 1e-6f) return identity();
    // For opposite directions the cross product and 1 + d both vanish, so a half turn about some
    // perpendicular axis is built instead.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), f);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), f);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(f, t);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz, so the rotation matrix is Ry * Rx * Rz.
    const Quaternion q = normalized();
    const float sinPitch = std::clamp(2.0f * (q.w * q.x - q.y * q.z), -1.0f, 1.0f);
    float pitch, yaw, roll;
    if (std::abs(sinPitch) > 0.99999f) {
        // Looking straight up or down: fold roll into yaw.
        pitch = std::copysign(90.0f, sinPitch);
        // Only one combined turn is left here: pitch 90, yaw 30, roll 10 reads back as 90, 20, 0.
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * Rad2Deg;
        roll = 0.0f;
    } else {
        pitch = std::asin(sinPitch) * Rad2Deg;
        yaw = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * Rad2Deg;
        roll = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * Rad2Deg;
    }
    return {wrapDegrees(pitch), wrapDegrees(yaw), wrapDegrees(roll)};
}

Quaternion Quaternion::normalized() const {
    const float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

}  // namespace platform
