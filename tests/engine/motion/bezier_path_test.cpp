// Bezier path: points and rotations by distance (held at both ends), arc length, closest point, pose and
// point changes, paths made at run time and copied with their object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "platform/bezier_path.h"

using namespace platform;

namespace {

constexpr float Tol = 1e-3f;

void expectNear(Vector3 a, Vector3 b, float tol = Tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Handle length that makes one cubic segment follow a quarter circle closely.
constexpr float Kappa = 0.5522847f;

class BezierPathTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    Scene& scene = rt.scene();

    // A straight path 3 units along local +z, on an object at (1, 2, 3) turned 90 degrees about y,
    // so the path runs along world +x.
    BezierPath* straight() {
        BezierPath* path = BezierPath::create(scene, "Straight");
        path->setControlPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
        path->transform()->setPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
        return path;
    }
    // A quarter circle of radius r in the local x-y plane, from (r, 0, 0) to (0, r, 0).
    BezierPath* arc(float r) {
        BezierPath* path = BezierPath::create(scene, "Arc");
        path->setControlPoints({{r, 0, 0}, {r, r * Kappa, 0}, {r * Kappa, r, 0}, {0, r, 0}});
        return path;
    }
};

TEST_F(BezierPathTest, PointAndRotationAlongAStraightPathAreHeldAtBothEnds) {
    BezierPath* path = straight();
    EXPECT_NEAR(path->length(), 3.0f, Tol);
    struct Case {
        float distance;
        Vector3 point;
    };
    const Case cases[] = {
        {0, {1, 2, 3}}, {1.5f, {2.5f, 2, 3}}, {3, {4, 2, 3}}, {10, {4, 2, 3}}, {-2, {1, 2, 3}}};
    const Quaternion along = Quaternion::Euler(0, 90, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        expectNear(path->pointAtDistance(c.distance), c.point);
        expectNear(path->directionAtDistance(c.distance), {1, 0, 0});
        EXPECT_EQ(path->rotationAtDistance(c.distance), along);
    }
    // The normals angle turns the up direction about the tangent, not the tangent itself.
    path->setNormalsAngle(90);
    const Quaternion turned = path->rotationAtDistance(1);
    expectNear(turned * Vector3::forward(), {1, 0, 0});
    expectNear(turned * Vector3::up(), Quaternion::AngleAxis(90, {1, 0, 0}) * Vector3::up());
    EXPECT_FALSE(turned * Vector3::up() == Vector3::up());
}

TEST_F(BezierPathTest, DistanceIsArcLengthOnACurve) {
    const float r = 4.0f;
    BezierPath* path = arc(r);
    EXPECT_NEAR(path->length(), std::numbers::pi_v<float> * r / 2.0f, 0.01f);
    // Halfway along the arc is at 45 degrees by symmetry, whatever the curve's own parameter does there.
    const float c = r * std::sqrt(0.5f);
    expectNear(path->pointAtDistance(path->length() / 2), {c, c, 0}, 0.01f);
    // A third of the way is at 30 degrees (the arc's curvature is near constant).
    expectNear(path->pointAtDistance(path->length() / 3), {r * std::cos(0.5236f), r * std::sin(0.5236f), 0},
               0.02f);
    // The tangent turns with the arc: up the wall at the start, leftwards at the end.
    expectNear(path->directionAtDistance(0), {0, 1, 0});
    expectNear(path->directionAtDistance(100), {-1, 0, 0});
}

TEST_F(BezierPathTest, ClosestPointToAWorldPoint) {
    BezierPath* line = straight();
    const float r = 4.0f;
    BezierPath* curve = arc(r);
    const float c = r * std::sqrt(0.5f);
    struct Case {
        const char* name;
        BezierPath* path;
        Vector3 query, closest;
        float distance;
    };
    const Case cases[] = {
        {"beside the middle", line, {2.5f, 7, 3}, {2.5f, 2, 3}, 1.5f},
        {"before the start", line, {-5, 2, 9}, {1, 2, 3}, 0},
        {"past the end", line, {9, 0, 3}, {4, 2, 3}, 3},
        {"on the path", line, {3.25f, 2, 3}, {3.25f, 2, 3}, 2.25f},
        {"outside the arc", curve, {2 * c, 2 * c, 0}, {c, c, 0}, curve->length() / 2},
        {"inside the arc", curve, {0.1f, 0.1f, 1}, {c, c, 0}, curve->length() / 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        expectNear(k.path->closestPointTo(k.query), k.closest, 0.01f);
        EXPECT_NEAR(k.path->closestDistanceTo(k.query), k.distance, 0.01f);
    }
}

// Four equal control points make a point, of length exactly 0 (rounding in the cubic must not add up to
// a sliver), wherever the path sits; a point segment after a real one adds nothing either.
TEST_F(BezierPathTest, CoincidentControlPointsHaveLengthZero) {
    for (const Vector3 p : {Vector3{0, 0, 0}, Vector3{0.3f, 1.7f, 4.1f}, Vector3{-12.345f, 0.1f, 7.77f}}) {
        SCOPED_TRACE(p.x);
        BezierPath* path = BezierPath::create(scene, "Point");
        path->setControlPoints({p, p, p, p});
        path->transform()->setPositionAndRotation({0.1f, 1.3f, -0.7f}, Quaternion::Euler(-8, 18, 0));
        EXPECT_EQ(path->length(), 0.0f);
        EXPECT_EQ(path->pointAtDistance(0.5f), path->pointAtDistance(0));
    }
    BezierPath* path = straight();
    path->addSegment({0, 0, 3}, {0, 0, 3}, {0, 0, 3});
    EXPECT_EQ(path->length(), straight()->length());
}

TEST_F(BezierPathTest, PointWritesAndPoseChangesAreSeen) {
    BezierPath* path = straight();
    EXPECT_NEAR(path->length(), 3.0f, Tol);  // builds the table
    path->setControlPoint(3, {0, 0, 6});
    path->setControlPoint(2, {0, 0, 4});
    EXPECT_NEAR(path->length(), 6.0f, 0.01f);
    expectNear(path->pointAtDistance(99), {7, 2, 3});

    path->transform()->setPosition({0, 0, 0});
    expectNear(path->pointAtDistance(99), {6, 0, 0});
    path->transform()->setLocalScale({1, 1, 0.5f});  // world units, not local ones
    EXPECT_NEAR(path->length(), 3.0f, 0.01f);

    // A parent's move reaches the child path too.
    SceneObject* holder = scene.createObject("Holder");
    path->transform()->setParent(holder, false);
    holder->transform().setPosition({0, 10, 0});
    expectNear(path->pointAtDistance(0), {0, 10, 0});

    path->addSegment({0, 0, 7}, {0, 0, 8}, {0, 0, 9});
    EXPECT_EQ(path->segmentCount(), 2u);
    EXPECT_NEAR(path->length(), 4.5f, 0.01f);
}

// A walk by distance that carries its place in the table gives exactly the points of a search each,
// whatever order the distances come in and when the table is rebuilt between two calls.
TEST_F(BezierPathTest, AWalkFromTheLastPlaceGivesTheSearchedPoints) {
    BezierPath* path = arc(2);
    const float length = path->length();
    const std::vector<float> walks[] = {
        {0, 0.1f, 0.1f, 0.7f, 1.3f, 2.9f, length, length + 1},  // ascending, repeats, past the end
        {2.5f, 1.0f, 1.1f, 0.0f, -1.0f, 3.0f, 0.2f},            // back and forth, before the start
    };
    for (const auto& walk : walks) {
        std::size_t place = 0;
        for (float d : walk) {
            SCOPED_TRACE(d);
            const Vector3 searched = path->pointAtDistance(d), walked = path->pointAtDistance(d, place);
            EXPECT_EQ(walked.x, searched.x);
            EXPECT_EQ(walked.y, searched.y);
            EXPECT_EQ(walked.z, searched.z);
        }
    }
    // A place from a longer path stays usable after the path loses a segment.
    path->addSegment({-1, 2, 0}, {-2, 2, 0}, {-3, 2, 0});
    std::size_t place = 0;
    path->pointAtDistance(path->length(), place);
    path->setControlPoints({{2, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    const Vector3 searched = path->pointAtDistance(1.0f), walked = path->pointAtDistance(1.0f, place);
    EXPECT_TRUE(walked.x == searched.x && walked.y == searched.y && walked.z == searched.z);
}

// The box of a stretch of the path holds every point the path gives along it, on a tight curve of two
// segments too, and stays near the stretch (a box of the whole path would rule nothing out).
TEST_F(BezierPathTest, TheBoxOfAStretchHoldsItsPoints) {
    BezierPath* path = arc(0.5f);
    path->addSegment({-0.5f, 0.5f, 0}, {-0.5f, 0, 0.5f}, {0, 0, 1});
    const float length = path->length();
    std::size_t place = 0;
    for (float a = -0.1f; a < length + 0.1f; a += 0.07f) {
        const float b = a + 0.2f;
        Vector3 lo, hi;
        path->boundsBetween(a, b, lo, hi, place);
        SCOPED_TRACE(a);
        for (float d = a; d <= b; d += 0.004f) {
            const Vector3 p = path->pointAtDistance(d);
            EXPECT_TRUE(p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y &&
                        p.z <= hi.z)
                << "at " << d;
        }
        EXPECT_LT((hi - lo).magnitude(), 0.35f) << "about the stretch's own size";
    }
}

// The shape's revision moves when a point or the pose moves the path, and only then: a pose set again
// to what it was, or a point rewritten with its own value, keeps it (and the table).
TEST_F(BezierPathTest, TheShapeRevisionMovesOnlyWithTheShape) {
    BezierPath* path = straight();
    const std::uint64_t first = path->shapeRevision();
    path->transform()->setPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
    path->setControlPoint(1, {0, 0, 1});
    EXPECT_EQ(path->shapeRevision(), first) << "nothing moved";
    path->transform()->setPosition({1, 2.5f, 3});
    const std::uint64_t moved = path->shapeRevision();
    EXPECT_NE(moved, first) << "the pose moved it";
    expectNear(path->pointAtDistance(0), {1, 2.5f, 3});
    path->setControlPoint(3, {0, 0, 4});
    EXPECT_NE(path->shapeRevision(), moved) << "a point moved it";
    EXPECT_NEAR(path->length(), 4.0f, Tol);
}

TEST_F(BezierPathTest, BadPointWritesChangeNothing) {
    engine::LogCapture log;
    BezierPath* path = straight();
    const auto before = path->controlPoints();
    EXPECT_FALSE(path->setControlPoints({{0, 0, 0}, {1, 1, 1}}));
    EXPECT_FALSE(path->setControlPoints({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}));
    path->setControlPoint(4, {5, 5, 5});
    EXPECT_EQ(path->controlPoints(), before);
    EXPECT_EQ(path->controlPoint(9), Vector3::zero());
    EXPECT_NEAR(path->length(), 3.0f, Tol);
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(log.contains("[path] control point 4 set, but the path has 4 points", LogLevel::Error));
}

TEST_F(BezierPathTest, APathMadeAtRunTimeCopiesAnotherAndFliesIndependently) {
    // What a fired arrow does: a new object with a path, given the source's pose, angle and points.
    BezierPath* source = arc(2.0f);
    source->setNormalsAngle(30);
    source->transform()->setPositionAndRotation({0, 1, 0}, Quaternion::Euler(0, 45, 0));
    SceneObject* holder = scene.createObject("Paths");

    BezierPath* copy = BezierPath::create(scene, "Arrow Path", holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->gameObject()->name(), "Arrow Path");
    EXPECT_EQ(copy->gameObject()->parent(), holder);
    EXPECT_EQ(copy->pointCount(), 4u);  // a new path already has one segment to overwrite
    copy->transform()->setPositionAndRotation(source->transform()->position(),
                                              source->transform()->rotation());
    copy->setNormalsAngle(source->normalsAngle());
    for (std::size_t i = 0; i < 4; ++i) copy->setControlPoint(i, source->controlPoint(i));

    for (float d : {0.0f, 1.0f, 2.5f, 50.0f}) {
        expectNear(copy->pointAtDistance(d), source->pointAtDistance(d));
        EXPECT_EQ(copy->rotationAtDistance(d), source->rotationAtDistance(d));
    }
    // Later changes to the source do not bend the copy.
    const Vector3 end = copy->pointAtDistance(50);
    source->transform()->setRotation(Quaternion::Euler(-20, 0, 0));
    source->setControlPoint(3, {0, 5, 0});
    expectNear(copy->pointAtDistance(50), end);

    // An instance of a path object answers for its own pose, not its original's.
    SceneObject* moved = scene.instantiate(*copy->gameObject(), {10, 0, 0}, Quaternion::identity());
    auto* instancePath = moved->getComponent<BezierPath>();
    ASSERT_NE(instancePath, nullptr);
    EXPECT_EQ(instancePath->normalsAngle(), 30.0f);
    expectNear(instancePath->pointAtDistance(0), {12, 0, 0});
}

}  // namespace
