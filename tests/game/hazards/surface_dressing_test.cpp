// Pattern scaling of stretched surfaces and level palettes on the shared materials.
#include "game/hazards/color_palette.h"
#include "game/hazards/hazards_fixture.h"
#include "game/hazards/pattern_scaler.h"

namespace testgame {
namespace {

// Checks two ways of dressing surfaces that differ in what they touch. The pattern scaler gives
// its renderer a private copy of the material and stretches the tiling there, leaving the shared
// one as it was. The palette writes straight into the game manager's shared materials, so each
// renderer using them changes colour at once. Both do their work in the first frame after
// creation, so fields are filled in before that frame runs.
class SurfaceDressingTest : public HazardsFixture {};

TEST_F(SurfaceDressingTest, PatternScalerGrowsTheTilingOfItsOwnCopyWithTheXAndZStretch) {
    const struct {
        const char* name;
        Vector3 surfaceScale, parentScale;
        Vector2 tiling;
    } cases[] = {
        {"at the normal scale", {4, 1, 6}, {1, 1, 1}, {2, 3}},
        {"x doubled", {8, 1, 6}, {1, 1, 1}, {4, 3}},
        {"the parent's scale counts", {4, 1, 6}, {2, 1, 0.5f}, {4, 1.5f}},
        {"thickness is ignored", {4, 7, 6}, {1, 3, 1}, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shared = std::make_shared<Material>("Bricks");
        shared->setMainTextureScale({2, 3});
        shared->setColor({0.5f, 0.4f, 0.3f, 1});
        SceneObject* parent = scene.createObject("Wall");
        parent->transform().setLocalScale(c.parentScale);
        SceneObject* surfaceObject = scene.createObject("Surface", parent);
        surfaceObject->transform().setLocalScale(c.surfaceScale);
        auto* renderer = surfaceObject->addComponent<MeshRenderer>();
        renderer->setSharedMaterial(shared);
        // The scaler sits on the parent and reaches the surface through its renderer field, so the
        // parent's scale is part of the result.
        auto* scaler = parent->addComponent<PatternScaler>();
        scaler->surface = renderer;
        scaler->NormalSurfaceScale = {4, 6};
        rt.runFrame();  // first frame: RescaleMaterial

        ASSERT_NE(scaler->NewMaterial, nullptr);
        EXPECT_EQ(renderer->sharedMaterial(), scaler->NewMaterial);
        EXPECT_EQ(scaler->NewMaterial->mainTextureScale(), c.tiling);
        EXPECT_EQ(scaler->NewMaterial->color(), shared->color());
        EXPECT_EQ(shared->mainTextureScale(), (Vector2{2, 3})) << "the shared material is left alone";
        // Destroying the parent takes the surface along, and the extra frame carries that out
        // before the next case builds its own pair.
        scene.destroy(parent);
        rt.runFrame();
    }
}

TEST_F(SurfaceDressingTest, OfTwoPalettesTheOneThatRunsLastColoursEverySharer) {
    std::vector<MeshRenderer*> walls;
    for (int i = 0; i < 3; ++i) {
        auto* r = scene.createObject("Wall")->addComponent<MeshRenderer>();
        r->setSharedMaterial(gm->wallMat);
        walls.push_back(r);
    }
    const Color first{1, 0, 0, 1}, second{0, 0, 1, 1};
    // Creation order decides the outcome here: both palettes run in the same frame, and the second
    // one overwrites what the first has just written.
    for (Color c : {first, second}) {
        auto* p = scene.createObject("Palette")->addComponent<ColorPalette>();
        p->groundColor = c;
        p->wallColor = c;
        p->metalColor = c;
        p->predictionColor = Color{c.r, c.g, c.b, 0.5f};
    }
    rt.runFrame();
    for (const MaterialPtr& m : {gm->groundMat, gm->wallMat, gm->metalMat}) EXPECT_EQ(m->color(), second);
    EXPECT_EQ(gm->predictionmat->color(), (Color{0, 0, 1, 0.5f}));
    // The renderers were never assigned a colour of their own; they change only because they still
    // point at the manager's wall material.
    for (MeshRenderer* r : walls) EXPECT_EQ(r->sharedMaterial()->color(), second);
}

}  // namespace
}  // namespace testgame
