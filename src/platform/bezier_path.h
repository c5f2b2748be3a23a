// A path of cubic Bezier segments on a scene object, walked by distance (arrow flights, the aim preview).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

/// Cubic Bezier segments with control points in the object's local space, queried in world space.
/// Points are listed p0, c0, c1, p1, c2, c3, p2, ...: anchors with two control points between each pair.
class BezierPath : public ComponentOf<BezierPath> {
  public:
    static constexpr std::string_view TypeName = "BezierPath";

    /// A straight one-segment path one unit long along local +z.
    BezierPath();
    /// Copies the points and angle; the lookup table is rebuilt for the copy.
    BezierPath(const BezierPath& other);

    /// Makes a new empty object (under `parent` when given) carrying a path, and returns the path.
    static BezierPath* create(Scene& scene, std::string name, SceneObject* parent = nullptr);

    /// Number of control points (anchors and handles), always 1 + 3 x segments.
    std::size_t pointCount() const { return m_points.size(); }
    /// Number of cubic segments.
    std::size_t segmentCount() const { return (m_points.size() - 1) / 3; }
    /// Control point i in local space; out-of-range indices log an error and read as zero.
    Vector3 controlPoint(std::size_t i) const;
    /// Sets control point i in local space; out-of-range indices log an error and change nothing.
    void setControlPoint(std::size_t i, Vector3 localPoint);
    /// Every control point in local space.
    const std::vector<Vector3>& controlPoints() const { return m_points; }
    /// Replaces every control point; a count that is not 1 + 3 x n (n >= 1) logs an error and keeps the old
    /// ones.
    bool setControlPoints(std::vector<Vector3> localPoints);
    /// Appends a segment from the last anchor through two handles to a new anchor (local space).
    void addSegment(Vector3 control0, Vector3 control1, Vector3 anchor);

    /// Angle in degrees by which the path's up is turned about the tangent.
    float normalsAngle() const { return m_normalsAngle; }
    /// Sets the normals angle in degrees.
    void setNormalsAngle(float degrees) { m_normalsAngle = degrees; }

    /// Arc length of the whole path in world units.
    float length() const;
    /// A number that changes whenever the path's world shape does (its points, or its object's pose, moved
    /// it); equal numbers mean every query below answers as before, so a reader may keep what it sampled.
    std::uint64_t shapeRevision() const;
    /// World point at a distance along the path; the distance is held in [0, length].
    Vector3 pointAtDistance(float distance) const;
    /// The same point, found from `place` (start it at 0 and pass it back each time): distances asked
    /// for in ascending order cost one walk of the table instead of a search each.
    Vector3 pointAtDistance(float distance, std::size_t& place) const;
    /// A box that holds the path between two distances (each held in [0, length]), read from the
    /// arc-length table and grown by how far the curve can bow between two of its samples: no point the
    /// path gives there lies outside it (but for rounding), so what misses the box misses the path there.
    /// `place` as for pointAtDistance: ascending distances cost one walk of the table.
    void boundsBetween(float from, float to, Vector3& lo, Vector3& hi, std::size_t& place) const;
    /// Unit world tangent at a distance along the path (held in [0, length]).
    Vector3 directionAtDistance(float distance) const;
    /// World rotation at a distance: looking along the tangent, up turned about it by the normals angle.
    Quaternion rotationAtDistance(float distance) const;
    /// The point of the path nearest to a world point.
    Vector3 closestPointTo(Vector3 worldPoint) const;
    /// Distance along the path of the point nearest to a world point.
    float closestDistanceTo(Vector3 worldPoint) const;

  private:
    struct Sample {
        float t;         // global parameter: segment index + local t
        float distance;  // arc length from the start
        Vector3 point;   // world point at t
    };
    void invalidate() { m_cacheValid = false; }
    void refresh() const;
    Vector3 worldPoint(float t) const;
    Vector3 worldDerivative(float t) const;
    float parameterAt(float distance) const;
    float parameterFrom(float distance, std::size_t& place) const;
    std::size_t sampleFrom(float distance, std::size_t& place) const;
    float closestParameter(Vector3 worldPoint) const;

    std::vector<Vector3> m_points;
    float m_normalsAngle = 0;

    // World-space copy of the points and the arc-length table, rebuilt when points or pose change.
    mutable std::vector<Vector3> m_world;
    mutable std::vector<Sample> m_samples;
    mutable bool m_cacheValid = false;
    mutable std::uint64_t m_cacheVersion = 0;
    mutable Vector3 m_cacheUp = Vector3::up();
    mutable std::uint64_t m_shapeRevision = 0;
    mutable float m_bow = 0;  // the farthest the curve strays from the chord between two samples
    mutable std::vector<Vector3> m_placed;  // the points placed again, to tell a pose that moved nothing
};

}  // namespace platform
