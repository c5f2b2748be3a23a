// The area spawner's random and grid placement, and the surface snapper.
#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "game/hazards/spawner.h"
#include "game/hazards/surface_snapper.h"

namespace {

using namespace platform;
using namespace game;

// Places props with the area spawner and aligns small boxes to a wall with the surface snapper,
// comparing the results with positions computed by hand. The spawner helper returns its object
// still inactive, so each test first sets the counts and modes and then activates it. After that a
// test either calls a spawn method directly or runs a frame for the automatic spawn. Spawned props
// become children of the spawner, which is how they are counted and how they disappear with it.
class HazardsTest : public ::testing::Test {
  protected:
    Spawner* spawner(Vector3 at, Vector3 size, bool autoSpawn = false) {
        SceneObject* o = scene.createObject("Spawner");
        o->setActive(false);
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>()->setSize(size);
        auto* s = o->addComponent<Spawner>();
        SceneObject* prop = scene.createTemplate("Prop");
        s->spawnTemplates = {TemplateRef{"Prop", prop}};
        s->useAutoSpawner = autoSpawn;
        return s;
    }
    // Member order matters: the log capture is built before the runtime and destroyed after it,
    // and the scene reference can be bound only once the runtime exists.
    engine::LogCapture log{true};
    engine::Runtime rt;
    Scene& scene = rt.scene();
};

TEST_F(HazardsTest, GridSpawnPlacesASquareOfCellCornersFromTheSpawnerHeight) {
    const struct {
        int count;
        std::size_t placed;
    } cases[] = {{0, 0}, {1, 1}, {10, 9}, {15, 9}, {16, 16}};
    for (const auto& c : cases) {
        Spawner* s = spawner({2, 3, 5}, {6, 8, 2});
        s->gridSpawnCount = c.count;
        s->gameObject()->setActive(true);
        s->GridSpawn();
        const auto& placed = s->gameObject()->children();
        ASSERT_EQ(placed.size(), c.placed) << c.count;
        if (c.count == 1) {
            // The box spans x -1 to 5 and z 4 to 6, so the first corner takes its left and front
            // edges. Its y is the spawner's own 3, not the box's bottom at -1.
            EXPECT_EQ(placed[0]->transform().position(), (Vector3{-1, 3, 4}));
        }
        if (c.count == 15) {
            // 3 columns of 3: x -1, 1, 3 (a cell short of the right edge); y from 3 upwards by 8 / 3.
            EXPECT_EQ(placed[2]->transform().position(), (Vector3{-1, 3 + 16.0f / 3, 4}));
            EXPECT_EQ(placed[8]->transform().position(), (Vector3{3, 3 + 16.0f / 3, 4}));
        }
        scene.destroy(s->gameObject());
    }
}

TEST_F(HazardsTest, RandomSpawnStaysInsideTheBoxAndAutoSpawnFollowsTheSettings) {
    Spawner* s = spawner({0, 0, 0}, {4, 2, 6}, /*autoSpawn=*/true);
    s->randomSpawn = true;
    s->spawnCount = 12;
    s->gameObject()->setActive(true);
    // The automatic spawn happens in the first frame after activation, so the mode and the count
    // must be set before it.
    rt.runFrame();
    ASSERT_EQ(s->gameObject()->children().size(), 12u);
    const Bounds b = s->spawnArea->bounds();
    for (SceneObject* o : s->gameObject()->children()) EXPECT_TRUE(b.contains(o->transform().position()));
    EXPECT_EQ(s->RandomSpawn(3).size(), 3u);

    for (bool autoSpawn : {true, false}) {
        Spawner* quiet = spawner({0, 0, 0}, {1, 1, 1}, autoSpawn);
        quiet->randomSpawn = autoSpawn;  // random with 0 objects, or no auto spawn at all
        quiet->spawnCount = 0;
        // A grid count of 4 would show up as children if the random mode fell through to the grid,
        // or if spawning ran with the automatic mode off.
        quiet->gridSpawnCount = 4;
        quiet->gameObject()->setActive(true);
        rt.runFrame();
        EXPECT_TRUE(quiet->gameObject()->children().empty());
    }
}

TEST_F(HazardsTest, SnapPushesEveryOverhangingCornerSoAnOverhangOfDMovesTwoD) {
    SceneObject* wall = scene.createObject("Wall");
    wall->transform().setPosition({0, 5, 10});
    auto* wallBox = wall->addComponent<BoxCollider>();
    wallBox->setSize({10, 10, 1});
    const struct {
        const char* what;
        // The wall covers x -5 to 5 and y 0 to 10. A box at x 4.75 reaches 5.25, so two corners
        // overhang by 0.25; each adds its own push, and the box moves 0.5 to 4.25. Both axes work
        // independently: at {-4.9, 9.8} the overhangs of 0.4 and 0.3 give moves of 0.8 and 0.6.
        Vector3 at, expected;
    } cases[] = {
        {"inside", {0, 5, 9}, {0, 5, 9}},
        {"over the right edge by 0.25", {4.75f, 5, 9}, {4.25f, 5, 9}},
        {"below the bottom by 0.5", {-2, 0, 9}, {-2, 1, 9}},
        {"past the left by 0.4 and the top by 0.3", {-4.9f, 9.8f, 9}, {-4.1f, 9.2f, 9}},
    };
    for (const auto& c : cases) {
        SceneObject* crack = scene.createObject("Crack");
        crack->transform().setPosition(c.at);
        crack->addComponent<BoxCollider>();  // 1 x 1 x 1: corners 0.5 from the centre
        auto* snapper = crack->addComponent<SurfaceSnapper>();
        snapper->XY_Frontsnap(wallBox);
        EXPECT_EQ(crack->transform().position(), c.expected) << c.what;
    }
}

TEST_F(HazardsTest, SnapToAnythingButABoxIsRefused) {
    SceneObject* ball = scene.createObject("Ball");
    auto* sphere = ball->addComponent<SphereCollider>();
    SceneObject* crack = scene.createObject("Crack");
    // The box starts far from the sphere, so any attempt to snap would visibly change its
    // position.
    crack->transform().setPosition({40, 40, 0});
    crack->addComponent<BoxCollider>();
    crack->addComponent<SurfaceSnapper>()->XY_Frontsnap(sphere);
    EXPECT_TRUE(log.contains("Wrong Collider Type", LogLevel::Info));
    EXPECT_EQ(crack->transform().position(), (Vector3{40, 40, 0}));
}

}  // namespace
