// Bezier path: world-space copy of the control points and an arc-length table, rebuilt when the points
// or the object's pose change.
#include "platform/bezier_path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/log.h"

namespace platform {

namespace {

// Samples per segment of the arc-length table; enough that the chord sum is within a small fraction of
// a percent of the true length for the gentle arcs the game uses.
constexpr int SamplesPerSegment = 64;

// Weighs the four control points for u from 0 to 1; the weights add up to 1. At u = 0.5 they are
// 0.125, 0.375, 0.375 and 0.125, and at the ends the curve meets p[0] and p[3] exactly.
Vector3 cubic(const Vector3* p, float u) {
    const float v = 1.0f - u;
    return p[0] * (v * v * v) + p[1] * (3.0f * v * v * u) + p[2] * (3.0f * v * u * u) + p[3] * (u * u * u);
}

// The rate of change in u, not in distance, so its length varies along the curve. It is zero at u
// = 0 when p[1] equals p[0].
Vector3 cubicDerivative(const Vector3* p, float u) {
    const float v = 1.0f - u;
    return (p[1] - p[0]) * (3.0f * v * v) + (p[2] - p[1]) * (6.0f * v * u) + (p[3] - p[2]) * (3.0f * u * u);
}

// The cubic's weights at each sample of a segment, the very products `cubic` forms, made once.
struct SampleWeights {
    float u, w0, w1, w2, w3;
};

constexpr std::array<SampleWeights, SamplesPerSegment> makeSampleWeights() {
    std::array<SampleWeights, SamplesPerSegment> out{};
    for (int k = 1; k <= SamplesPerSegment; ++k) {
        const float u = float(k) / SamplesPerSegment;
        const float v = 1.0f - u;
        out[std::size_t(k - 1)] = {u, v * v * v, 3.0f * v * v * u, 3.0f * v * u * u, u * u * u};
    }
    return out;
}

constexpr std::array<SampleWeights, SamplesPerSegment> Weights = makeSampleWeights();

// Compares exactly, so a tiny but real segment keeps its length.
bool coincide(const Vector3* p) {
    for (int i = 1; i < 4; ++i)
        if (p[i].x != p[0].x || p[i].y != p[0].y || p[i].z != p[0].z) return false;
    return true;
}

// Distances beyond either end stick to that end; the path is not extended.
float clampDistance(float d, float length) {
    if (!(d > 0.0f)) return 0.0f;  // NaN reads as the start
    return std::min(d, length);
}

}  // namespace

// One straight segment of length 1 along z. With the handles at thirds, the parameter moves evenly
// with distance.
BezierPath::BezierPath() : m_points{{0, 0, 0}, {0, 0, 1.0f / 3.0f}, {0, 0, 2.0f / 3.0f}, {0, 0, 1}} {}

// The world-space tables are left out of the copy, since they depend on the pose of the object
// they were built for.
BezierPath::BezierPath(const BezierPath& other)
    : ComponentOf<BezierPath>(other), m_points(other.m_points), m_normalsAngle(other.m_normalsAngle) {}

BezierPath* BezierPath::create(Scene& scene, std::string name, SceneObject* parent) {
    SceneObject* object = scene.createObject(std::move(name), parent);
    return object->addComponent<BezierPath>();
}

// Points are in the object's local space. A bad index is logged and reads as the zero vector.
Vector3 BezierPath::controlPoint(std::size_t i) const {
    if (i >= m_points.size()) {
        Log::error(
            fmt::format("[path] control point {} read, but the path has {} points", i, m_points.size()));
        return {};
    }
    return m_points[i];
}

// Indices divisible by 3 lie on the curve, the others are handles. A bad index is logged and
// changes nothing.
void BezierPath::setControlPoint(std::size_t i, Vector3 localPoint) {
    if (i >= m_points.size()) {
        Log::error(
            fmt::format("[path] control point {} set, but the path has {} points", i, m_points.size()));
        return;
    }
    m_points[i] = localPoint;
    invalidate();
}

bool BezierPath::setControlPoints(std::vector<Vector3> localPoints) {
    // Neighbouring segments share an anchor, hence 1 + 3n points: 7 make two segments, 8 are
    // refused and the old path stays. The size is tested first because 0 - 1 would wrap around in
    // unsigned arithmetic.
    if (localPoints.size() < 4 || (localPoints.size() - 1) % 3 != 0) {
        Log::error(fmt::format("[path] {} control points given; expected 1 + 3 per segment (4, 7, 10, ...)",
                               localPoints.size()));
        return false;
    }
    m_points = std::move(localPoints);
    invalidate();
    return true;
}

// The last point so far serves as the start of the new segment, so three more points are enough
// and the count stays 1 + 3n.
void BezierPath::addSegment(Vector3 control0, Vector3 control1, Vector3 anchor) {
    m_points.insert(m_points.end(), {control0, control1, anchor});
    invalidate();
}

void BezierPath::refresh() const {
    const Transform* tr = transform();
    const std::uint64_t version = tr ? tr->worldVersion() : 0;
    if (m_cacheValid && version == m_cacheVersion) return;

    // The aim sets its pose every frame, mostly to what it was: the table is rebuilt only when a world
    // point or the up direction really changed.
    m_placed.resize(m_points.size());
    for (std::size_t i = 0; i < m_points.size(); ++i)
        m_placed[i] = tr ? tr->transformPoint(m_points[i]) : m_points[i];
    const Vector3 up = tr ? tr->up() : Vector3::up();
    const auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    bool unchanged = !m_samples.empty() && same(up, m_cacheUp) && m_placed.size() == m_world.size();
    for (std::size_t i = 0; unchanged && i < m_placed.size(); ++i) unchanged = same(m_placed[i], m_world[i]);
    m_cacheVersion = version;
    m_cacheValid = true;
    if (unchanged) return;
    m_world.swap(m_placed);
    m_cacheUp = up;
    ++m_shapeRevision;

    const std::size_t segments = segmentCount();
    m_samples.resize(segments * SamplesPerSegment + 1);
    Sample* out = m_samples.data();
    *out++ = {0.0f, 0.0f, m_world[0]};
    Vector3 previous = m_world[0];
    float distance = 0.0f;
    m_bow = 0.0f;
    for (std::size_t s = 0; s < segments; ++s) {
        const Vector3* p = &m_world[3 * s];
        // Between two samples a curve strays from their chord by at most h^2/8 times its greatest second
        // derivative, h = 1/SamplesPerSegment; a cubic's is at most 6 times its larger second difference.
        const float bend =
            std::max((p[0] - p[1] * 2.0f + p[2]).magnitude(), (p[1] - p[2] * 2.0f + p[3]).magnitude());
        m_bow = std::max(m_bow, 6.0f * bend / (8.0f * SamplesPerSegment * SamplesPerSegment));
        // A segment whose control points coincide is a single point: rounding in the cubic must not give
        // it a length (a zero-length preview shows one dot, not two).
        const bool point = coincide(p);
        const Vector3 p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];  // in registers, not reread per sample
        for (const SampleWeights& w : Weights) {
            const Vector3 at = point ? p0 : p0 * w.w0 + p1 * w.w1 + p2 * w.w2 + p3 * w.w3;
            distance += Vector3::Distance(previous, at);
            previous = at;
            *out++ = {float(s) + w.u, distance, at};
        }
    }
}

// Splits t into segment and fraction. The cap on s lets the far end fall in the last segment: with
// two segments, t = 2 gives s = 1 and a fraction of 1 instead of a third segment.
Vector3 BezierPath::worldPoint(float t) const {
    const std::size_t segments = segmentCount();
    const std::size_t s = std::min(std::size_t(std::max(t, 0.0f)), segments - 1);
    return cubic(&m_world[3 * s], std::clamp(t - float(s), 0.0f, 1.0f));
}

Vector3 BezierPath::worldDerivative(float t) const {
    const std::size_t segments = segmentCount();
    const std::size_t s = std::min(std::size_t(std::max(t, 0.0f)), segments - 1);
    return cubicDerivative(&m_world[3 * s], std::clamp(t - float(s), 0.0f, 1.0f));
}

// Turns a distance along the path into t by a binary search of the table and a straight blend
// between the two samples around it. Between distance 1.0 at t = 0.25 and 1.2 at t = 0.265625, a
// distance of 1.1 gives about 0.2578.
float BezierPath::parameterAt(float distance) const {
    const float d = clampDistance(distance, m_samples.back().distance);
    auto it = std::lower_bound(m_samples.begin(), m_samples.end(), d,
                               [](const Sample& s, float v) { return s.distance < v; });
    // The start has no sample before it to blend with.
    if (it == m_samples.begin()) return 0.0f;
    if (it == m_samples.end()) return m_samples.back().t;
    const Sample& hi = *it;
    const Sample& lo = *(it - 1);
    const float span = hi.distance - lo.distance;
    return span > 0.0f ? lo.t + (hi.t - lo.t) * ((d - lo.distance) / span) : lo.t;
}

std::size_t BezierPath::sampleFrom(float d, std::size_t& from) const {
    // lower_bound's answer, found by walking on from the last one: everything before it lies short of
    // the last distance asked for, and so of this one when the distances ascend.
    const std::size_t n = m_samples.size();
    if (from > n || (from > 0 && !(m_samples[from - 1].distance < d))) from = 0;
    while (from < n && m_samples[from].distance < d) ++from;
    return from;
}

void BezierPath::boundsBetween(float a, float b, Vector3& lo, Vector3& hi, std::size_t& place) const {
    refresh();
    const float length = m_samples.back().distance;
    const float first = clampDistance(std::min(a, b), length), last = clampDistance(std::max(a, b), length);
    // The samples around both ends and every one between: the path there runs along their chords.
    const std::size_t n = m_samples.size();
    const std::size_t begin = sampleFrom(first, place);
    std::size_t end = begin;
    while (end < n && m_samples[end].distance < last) ++end;
    const std::size_t from = begin > 0 ? begin - 1 : 0, to = std::min(end, n - 1);
    lo = hi = m_samples[from].point;
    for (std::size_t i = from + 1; i <= to; ++i) {
        const Vector3 p = m_samples[i].point;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vector3 bow{m_bow, m_bow, m_bow};
    lo = lo - bow;
    hi = hi + bow;
}

float BezierPath::parameterFrom(float distance, std::size_t& from) const {
    const float d = clampDistance(distance, m_samples.back().distance);
    const std::size_t n = m_samples.size();
    sampleFrom(d, from);
    if (from == 0) return 0.0f;
    if (from == n) return m_samples.back().t;
    const Sample& hi = m_samples[from];
    const Sample& lo = m_samples[from - 1];
    const float span = hi.distance - lo.distance;
    return span > 0.0f ? lo.t + (hi.t - lo.t) * ((d - lo.distance) / span) : lo.t;
}

Vector3 BezierPath::pointAtDistance(float distance, std::size_t& place) const {
    refresh();
    return worldPoint(parameterFrom(distance, place));
}

// Measured in world space, so the object's scale counts.
float BezierPath::length() const {
    refresh();
    return m_samples.back().distance;
}

std::uint64_t BezierPath::shapeRevision() const {
    refresh();
    return m_shapeRevision;
}

Vector3 BezierPath::pointAtDistance(float distance) const {
    refresh();
    return worldPoint(parameterAt(distance));
}

// Gives a unit direction, trying the derivative first, then the chord around the point, and last
// the object's forward for a path that is a single point.
Vector3 BezierPath::directionAtDistance(float distance) const {
    refresh();
    const float t = parameterAt(distance);
    Vector3 tangent = worldDerivative(t).normalized();
    if (tangent.sqrMagnitude() > 0.0f) return tangent;
    // A handle sitting on its anchor has no derivative there; look at the curve's way on instead.
    const float span = float(segmentCount());
    const float step = 1.0f / SamplesPerSegment;
    // Looks one table step to each side, cut off at the path's ends, where the chord becomes
    // one-sided.
    tangent = (worldPoint(std::min(t + step, span)) - worldPoint(std::max(t - step, 0.0f))).normalized();
    if (tangent.sqrMagnitude() > 0.0f) return tangent;
    const Transform* tr = transform();
    return tr ? tr->forward() : Vector3::forward();
}

Quaternion BezierPath::rotationAtDistance(float distance) const {
    const Vector3 tangent = directionAtDistance(distance);  // refreshes the cache
    const Quaternion look = Quaternion::LookRotation(tangent, m_cacheUp);
    // The look rotation is applied first and the roll second, so the roll turns about the tangent
    // and leaves the forward direction unchanged.
    return (Quaternion::AngleAxis(m_normalsAngle, tangent) * look).normalized();
}

// Expects refreshed tables. The coarse pass over all chords picks the right stretch of the path,
// which the fine search alone could miss on a path that bends back.
float BezierPath::closestParameter(Vector3 p) const {
    // Nearest chord of the table first, then a ternary search on the true curve around it.
    std::size_t best = 0;
    float bestSq = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i + 1 < m_samples.size(); ++i) {
        const Vector3 a = m_samples[i].point;
        const Vector3 b = m_samples[i + 1].point;
        const Vector3 ab = b - a;
        const float len2 = ab.sqrMagnitude();
        // The foot of the perpendicular, held within the chord. A chord of no length uses its
        // start, which avoids dividing by zero.
        const float f = len2 > 0.0f ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d2 = (a + ab * f - p).sqrMagnitude();
        // The strict comparison keeps the earliest of equally near chords.
        if (d2 < bestSq) {
            bestSq = d2;
            best = i;
        }
    }
    if (m_samples.size() < 2) return 0.0f;
    // Widens the range by one sample on each side, since the true nearest point may lie just
    // beyond the best chord. Chord 10 gives samples 9 to 12; at the ends the range is cut short.
    float lo = m_samples[best > 0 ? best - 1 : 0].t;
    float hi = m_samples[std::min(best + 2, m_samples.size() - 1)].t;
    // Each round keeps two thirds of the range, so 40 rounds leave about a ten-millionth of it.
    // This relies on the distance having a single low point within the range.
    for (int k = 0; k < 40; ++k) {
        const float m1 = lo + (hi - lo) / 3.0f;
        const float m2 = hi - (hi - lo) / 3.0f;
        if ((worldPoint(m1) - p).sqrMagnitude() <= (worldPoint(m2) - p).sqrMagnitude())
            hi = m2;
        else
            lo = m1;
    }
    return 0.5f * (lo + hi);
}

Vector3 BezierPath::closestPointTo(Vector3 worldPointIn) const {
    refresh();
    return worldPoint(closestParameter(worldPointIn));
}

// Returns how far along the path the nearest point lies, not how far p is from the path. It is the
// reverse of parameterAt: the table is searched by t and the distance is blended.
float BezierPath::closestDistanceTo(Vector3 worldPointIn) const {
    refresh();
    const float t = closestParameter(worldPointIn);
    auto it = std::lower_bound(m_samples.begin(), m_samples.end(), t,
                               [](const Sample& s, float v) { return s.t < v; });
    if (it == m_samples.begin()) return 0.0f;
    if (it == m_samples.end()) return m_samples.back().distance;
    const Sample& hi = *it;
    const Sample& lo = *(it - 1);
    const float span = hi.t - lo.t;
    return span > 0.0f ? lo.distance + (hi.distance - lo.distance) * ((t - lo.t) / span) : lo.distance;
}

}  // namespace platform
