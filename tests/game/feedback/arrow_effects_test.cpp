// The shadow of a stuck arrow: shown once it sticks, kept without an update per frame, hidden again
// by the arrow's next shot, on copies of the arrow as on the original.
#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"
#include "game/crossbow/arrow.h"
#include "game/feedback/arrow_effects.h"
#include "platform/physics.h"

using namespace platform;
using game::Arrow;
using game::ArrowEffects;

namespace {

constexpr Vector3 ShadowScale{2, 2, 2};
constexpr Vector3 Hidden{0, 0, 0};

class ArrowEffectsTest : public ::testing::Test {
  protected:
    // An arrow on a kinematic body, its effects, and a shadow child of scale ShadowScale.
    SceneObject* makeArrow() {
        SceneObject* o = scene.createObject("Arrow");
        auto* arrow = o->addComponent<Arrow>();
        arrow->rb = o->addComponent<Rigidbody>();
        arrow->rb->setUseGravity(false);
        arrow->rb->setKinematic(true);
        arrow->lifetime = 100;
        SceneObject* shadow = scene.createObject("Shadow", o);
        shadow->transform().setLocalScale(ShadowScale);
        auto* fx = o->addComponent<ArrowEffects>();
        fx->arrow = arrow;
        fx->shadow = shadow;
        return o;
    }
    static Arrow& arrowOf(SceneObject* o) { return *o->getComponent<Arrow>(); }
    static Vector3 shadowOf(SceneObject* o) { return o->findChild("Shadow")->transform().localScale(); }
    std::size_t listed() { return engine::listedUpdaters(scene, false); }

    engine::Runtime rt;
    Scene& scene = rt.scene();
};

TEST_F(ArrowEffectsTest, StuckShadowStaysWithoutUpdatesUntilTheNextShot) {
    SceneObject* original = makeArrow();
    rt.runFrame();
    EXPECT_EQ(shadowOf(original), Hidden) << "loaded, not stuck";
    const std::size_t loaded = listed();

    arrowOf(original).hasLanded = true;  // as a wall hit leaves it: landed, kinematic, no path
    rt.runFrame();
    EXPECT_EQ(shadowOf(original), ShadowScale);
    EXPECT_EQ(listed(), loaded - 1) << "the effects of a stuck arrow leave the update list";

    SceneObject* copy = scene.instantiate(*original);
    rt.runFrame();
    EXPECT_EQ(shadowOf(copy), ShadowScale);
    EXPECT_EQ(listed(), loaded - 1) << "nor does a stuck copy stay in it";

    // The shot frees the body: no longer stuck, on the original alone.
    arrowOf(original).Shoot();
    rt.runFrame();
    EXPECT_EQ(shadowOf(original), Hidden);
    EXPECT_EQ(shadowOf(copy), ShadowScale);

    arrowOf(copy).Shoot();
    rt.runFrame();
    EXPECT_EQ(shadowOf(copy), Hidden);
}

}  // namespace
