/*
 * Builds unit-sized shapes as plain triangle lists, three vertices per triangle with no index
 * buffer. Flat shapes and the box go through quad, round ones through lathe, which spins a profile
 * about the y axis; both end in triangle, which sets the face normal and winding. buildMesh picks
 * the shape and then measures its bounds from the finished vertices.
 */
#include "engine/render/meshes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using platform::Vector2;
using platform::Vector3;

constexpr float Pi = 3.14159265358979f;
constexpr int Segments = 12;  // around the axis of round shapes
constexpr int Rings = 8;      // pole to pole on a sphere

// Adds a triangle with its face normal; `outward` is a point-away hint that fixes the winding.
void triangle(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc,
              Vector3 outward) {
    // The cross product gives the face normal, with a length of twice the area.
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.sqrMagnitude() < 1e-12f) return;  // degenerate (pole of a sphere)
    n = n.normalized();
    // A normal pointing against the hint is negated, and b and c trade places with their uvs so
    // that the winding matches it. Callers therefore need not care about vertex order.
    if (Vector3::Dot(n, outward) < 0) {
        n = -n;
        std::swap(b, c);
        std::swap(ub, uc);
    }
    m.vertices.push_back({a, n, ua});
    m.vertices.push_back({b, n, ub});
    m.vertices.push_back({c, n, uc});
}

void quad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
    // a b c d counter-clockwise seen from outside; uv (0,0) (1,0) (1,1) (0,1)
    triangle(m, a, b, c, {0, 0}, {1, 0}, {1, 1}, outward);
    triangle(m, a, c, d, {0, 0}, {1, 1}, {0, 1}, outward);
}

void box(MeshData& m) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            // Places a point on the face: axis is held at s * h while u and v run along the next
            // two axes, wrapping round. For axis 1 (y), u is z and v is x.
            auto p = [&](float u, float v) {
                Vector3 r;
                float* c = &r.x;
                c[axis] = s * h;
                c[(axis + 1) % 3] = u;
                c[(axis + 2) % 3] = v;
                return r;
            };
            Vector3 out;
            (&out.x)[axis] = s;
            quad(m, p(-h, -h), p(h, -h), p(h, h), p(-h, h), out);
        }
    }
}

// A surface of revolution about y: profile points (radius, height) from bottom to top.
void lathe(MeshData& m, const std::vector<Vector2>& profile, float centreY) {
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vector2 p0 = profile[i], p1 = profile[i + 1];
        for (int s = 0; s < Segments; ++s) {
            const float a0 = 2 * Pi * float(s) / Segments, a1 = 2 * Pi * float(s + 1) / Segments;
            auto at = [](Vector2 p, float a) { return Vector3{p.x * std::cos(a), p.y, p.x * std::sin(a)}; };
            const Vector3 q00 = at(p0, a0), q01 = at(p0, a1), q10 = at(p1, a0), q11 = at(p1, a1);
            const float u0 = float(s) / Segments, u1 = float(s + 1) / Segments;
            const float v0 = float(i) / float(profile.size() - 1),
                        v1 = float(i + 1) / float(profile.size() - 1);
            // The hint runs from the point at centreY on the axis to the middle of the patch, so
            // centreY must lie inside the shape.
            const Vector3 mid = (q00 + q01 + q10 + q11) * 0.25f;
            const Vector3 out = mid - Vector3{0, centreY, 0};
            // Where the profile touches the axis, one triangle of each patch has no area and is
            // dropped. A sphere thus has 8 * 12 * 2 - 24 = 168 triangles.
            triangle(m, q00, q01, q11, {u0, v0}, {u1, v0}, {u1, v1}, out);
            triangle(m, q00, q11, q10, {u0, v0}, {u1, v1}, {u0, v1}, out);
        }
    }
}

std::vector<Vector2> sphereProfile(float radius, float centreY, int rings) {
    std::vector<Vector2> p;
    for (int r = 0; r <= rings; ++r) {
        // The angle runs from -90 to 90 degrees, giving rings + 1 points from the bottom pole to
        // the top one.
        const float a = -Pi / 2 + Pi * float(r) / float(rings);
        p.push_back({radius * std::cos(a), centreY + radius * std::sin(a)});
    }
    return p;
}

}  // namespace

MeshData buildMesh(platform::MeshKind kind) {
    MeshData m;
    switch (kind) {
        case platform::MeshKind::Box:
            box(m);
            break;
        case platform::MeshKind::Quad:
            // These corners alone would give a +z normal; the hint turns the face towards -z.
            quad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
            break;
        case platform::MeshKind::Plane:
            // u runs along x and v along z.
            quad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
            break;
        case platform::MeshKind::Sphere:
            lathe(m, sphereProfile(0.5f, 0, Rings), 0);
            break;
        case platform::MeshKind::Capsule: {
            // Two half spheres joined by a straight side.
            std::vector<Vector2> p = sphereProfile(0.5f, -0.5f, Rings);
            // Keeps points 0 to 4, from the bottom pole to the equator. The top half adds its
            // points 4 to 8, and the step between the two equators, y -0.5 to 0.5, becomes the
            // straight side.
            p.resize(Rings / 2 + 1);
            std::vector<Vector2> top = sphereProfile(0.5f, 0.5f, Rings);
            p.insert(p.end(), top.begin() + Rings / 2, top.end());
            lathe(m, p, 0);
            break;
        }
        case platform::MeshKind::Cylinder:
            // Starting and ending at radius 0 closes the shape with flat caps.
            lathe(m, {{0, -1}, {0.5f, -1}, {0.5f, 1}, {0, 1}}, 0);
            break;
        case platform::MeshKind::Cone:
            // The centre is raised off the base: with 0 the hint for the base would lie in its own
            // plane and could not tell up from down.
            lathe(m, {{0, 0}, {0.5f, 0}, {0, 1}}, 0.33f);
            break;
    }
    if (!m.vertices.empty()) {
        // Starts from a real vertex, so the box need not contain the origin.
        m.boundsMin = m.boundsMax = m.vertices.front().position;
        for (const MeshVertex& v : m.vertices) {
            m.boundsMin = {std::min(m.boundsMin.x, v.position.x), std::min(m.boundsMin.y, v.position.y),
                           std::min(m.boundsMin.z, v.position.z)};
            m.boundsMax = {std::max(m.boundsMax.x, v.position.x), std::max(m.boundsMax.y, v.position.y),
                           std::max(m.boundsMax.z, v.position.z)};
        }
    }
    return m;
}

}  // namespace engine
