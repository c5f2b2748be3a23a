// Transform arithmetic: local rotations and world values under scaled, rotated parents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/scene/runtime.h"
#include "platform/math.h"
#include "platform/scene.h"

using namespace platform;

namespace {

// The order shows in forward: after the yaw of 90 it lies along x, so a pitch about the parent's x
// axis would leave it level, while a pitch about the object's own x axis lifts it by 10 degrees.
TEST(TransformTest, LocalRotateComposesAfterTheCurrentRotation) {
    engine::Runtime rt;
    SceneObject* o = rt.scene().createObject("o");
    o->transform().setRotation(Quaternion::Euler(0, 90, 0));
    o->transform().rotate({-10, 0, 0});  // local pitch up
    const Vector3 e = o->transform().eulerAngles();
    // The pitch of -10 reads back as 350, the same angle one full turn on.
    EXPECT_NEAR(e.x, 350, 1e-3);
    EXPECT_NEAR(e.y, 90, 1e-3);
    EXPECT_NEAR(o->transform().forward().y, std::sin(10 * Deg2Rad), 1e-5);
}

TEST(TransformTest, WorldValuesFollowScaledRotatedParents) {
    engine::Runtime rt;
    SceneObject* parent = rt.scene().createObject("p");
    parent->transform().setPosition({1, 0, 0});
    parent->transform().setRotation(Quaternion::Euler(0, 90, 0));
    parent->transform().setLocalScale({2, 2, 2});
    SceneObject* child = rt.scene().createObject("c", parent);
    child->transform().setLocalPosition({0, 0, 1});
    // Scale, then rotation, then position: local (0,0,1) doubles to (0,0,2), the yaw of 90 turns
    // it to (2,0,0), and the parent's (1,0,0) makes it (3,0,0).
    EXPECT_EQ(child->transform().position(), (Vector3{3, 0, 0}));
    EXPECT_EQ(child->transform().lossyScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(child->transform().forward(), Vector3::right());
    child->transform().setPosition({1, 4, 0});
    // The way back: (1,4,0) less the parent's (1,0,0) is (0,4,0), the yaw leaves y alone, and
    // halving gives (0,2,0).
    EXPECT_EQ(child->transform().localPosition(), (Vector3{0, 2, 0}));
    EXPECT_EQ(parent->transform().inverseTransformPoint(child->transform().position()), (Vector3{0, 2, 0}));
    // The target lies along world z from the child, so the child's local rotation has to cancel
    // the parent's yaw.
    child->transform().lookAt({1, 4, 10});
    EXPECT_EQ(child->transform().forward(), Vector3::forward());
}

// Observers skip objects whose version has not moved: every change of an ancestor must move it, the
// object's world cache dirty or not, and no later version may equal one seen before.
TEST(TransformTest, WorldVersionsMoveWithEveryAncestorChange) {
    engine::Runtime rt;
    SceneObject* root = rt.scene().createObject("root");
    SceneObject* mid = rt.scene().createObject("mid", root);
    SceneObject* leaf = rt.scene().createObject("leaf", mid);
    SceneObject* elsewhere = rt.scene().createObject("elsewhere");
    std::vector<std::uint64_t> seen = {leaf->transform().worldVersion()};
    // Called after each step that must reach the leaf. The history starts with the version from
    // before the first step, so a return to that one fails too.
    const auto changed = [&](const char* what) {
        const std::uint64_t v = leaf->transform().worldVersion();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), v), 0) << what;
        seen.push_back(v);
        EXPECT_EQ(leaf->transform().worldVersion(), v) << "reading does not move it: " << what;
    };
    root->transform().setPosition({1, 0, 0});
    changed("root moved");
    root->transform().setPosition({2, 0, 0});  // the leaf is dirty already
    changed("root moved again");
    EXPECT_EQ(leaf->transform().position(), (Vector3{2, 0, 0}));
    // The leaf sits at mid's origin and does not move, but its world scale changes, so its version
    // must.
    mid->transform().setLocalScale({2, 2, 2});
    changed("mid scaled");
    leaf->transform().setLocalPosition({1, 0, 0});
    changed("leaf moved");
    EXPECT_EQ(leaf->transform().position(), (Vector3{4, 0, 0}));
    elsewhere->transform().setPosition({0, 5, 0});
    EXPECT_EQ(leaf->transform().worldVersion(), seen.back()) << "an unrelated move";
    // With false, mid keeps its local values under the new parent: (0,5,0) plus the leaf's (1,0,0)
    // doubled gives (2,5,0).
    mid->transform().setParent(elsewhere, false);
    changed("mid reparented");
    EXPECT_EQ(leaf->transform().position(), (Vector3{2, 5, 0}));
    root->transform().setPosition({9, 9, 9});
    EXPECT_EQ(leaf->transform().worldVersion(), seen.back()) << "the old parent moved";
    elsewhere->transform().setRotation(Quaternion::Euler(0, 90, 0));
    changed("new parent turned");
    // The yaw of 90 turns the leaf's offset (2,0,0) into (0,0,-2), seen from the new parent at
    // (0,5,0).
    const Vector3 p = leaf->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, 5, 1e-5f);
    EXPECT_NEAR(p.z, -2, 1e-5f);
}

}  // namespace
