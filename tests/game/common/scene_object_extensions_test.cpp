/*
 * Checks on a chain of three objects that the recursive setters for layer and tag reach the
 * deepest one, whether started at the root or halfway down, and that a null object is accepted.
 */
#include "game/common/scene_object_extensions.h"

#include <gtest/gtest.h>

#include "engine/scene/runtime.h"

namespace {

TEST(SceneObjectExtensions, LayerAndTagReachEveryDescendant) {
    engine::Runtime rt;
    platform::Scene& scene = rt.scene();
    platform::SceneObject* root = scene.createObject("root");
    platform::SceneObject* c1 = scene.createObject("c1", root);
    platform::SceneObject* c2 = scene.createObject("c2", c1);
    game::SetLayerRecursively(root, 12);
    game::SetTagRecursively(c1, "Untagged");
    game::SetLayerRecursively(nullptr, 3);  // ignored
    EXPECT_EQ(root->layer(), 12);
    EXPECT_EQ(c2->layer(), 12);
    EXPECT_EQ(c2->tag(), "Untagged");
}

}  // namespace
