// Resettable objects: capture once, restore (or destroy) at every reset, leave the restart signal
// whenever they go.
#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "engine/services/store/memory_settings_store.h"
#include "game/session/game_manager.h"
#include "game/session/ressetable.h"
#include "platform/settings_store.h"
#include "platform/ui_rect.h"

using namespace platform;
using game::GameManager;
using game::Ressetable;

namespace {

// Compares each axis within a small tolerance, since a world value restored under a parent goes
// through float arithmetic and need not come back bit for bit.
void expectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Gives each test a runtime with a bare session manager whose reset signal drives the objects
// under test. make() clones a resettable from a template, the test disturbs its transform,
// ResetManager() sends the signal, and the test then checks the pose and the fired count. That
// count is shared by everything made through make(), so it is a sum and not a count per object.
class RessetableTest : public ::testing::Test {
  protected:
    RessetableTest() {
        // The store is shared by all tests of this class, so entries left by an earlier one are
        // removed before the manager is created.
        store.clear();
        SettingsStore::setCurrent(&store);
        gm = scene.createObject("GameManager")->addComponent<GameManager>();
        rt.runFrame();  // its first frame resets once; the tests count their own resets
    }

    // Resettables are set up in a template so their switches hold when their creation hook runs.
    Ressetable* make(SceneObject* parent, void (*setup)(Ressetable&)) {
        SceneObject* tmpl = scene.createTemplate("R");
        // The setup is a plain function pointer, so only lambdas without captures fit.
        setup(*tmpl->addComponent<Ressetable>());
        SceneObject* o = scene.instantiate(*tmpl, parent);
        Ressetable* r = o->getComponent<Ressetable>();
        // Added to the clone and not to the template; the listener refers to this fixture, where
        // the count lives.
        r->onReset.addListener([this] { ++fired; });
        return r;
    }

    // Static so that it outlives each test's runtime; the current store pointer stays valid while
    // the scene is torn down.
    static inline engine::MemorySettingsStore store;
    engine::Runtime rt;
    Scene& scene = rt.scene();
    GameManager* gm = nullptr;
    int fired = 0;
};

TEST_F(RessetableTest, WorldPoseReturnsExactlyOnEveryReset) {
    SceneObject* parent = scene.createObject("Parent");
    // An offset parent makes world and local positions differ, so restoring the wrong one would
    // show.
    parent->transform().setPosition({1, 2, 3});
    Ressetable* r =
        make(parent, [](Ressetable& s) { s.resetPosition = s.resetRotation = s.resetScale = true; });
    Transform& t = *r->transform();
    t.setPosition({5, 6, 7});
    t.setRotation(Quaternion::Euler(0, 30, 0));
    // Replaces the pose captured at creation; from here on resets must return to (5, 6, 7) and 30
    // degrees.
    r->SetResetValues();
    // The second round shows that a reset neither uses up the captured pose nor captures the
    // disturbed one.
    for (int round = 0; round < 2; ++round) {
        t.setPosition({-9, 0, 9});
        t.setRotation(Quaternion::Euler(10, 80, 5));
        t.setLocalScale({3, 3, 3});
        gm->ResetManager();
        expectNear(t.position(), {5, 6, 7});
        // The angle between them is compared and not the components, because a quaternion and its
        // negative stand for the same rotation.
        EXPECT_NEAR(Quaternion::Angle(t.rotation(), Quaternion::Euler(0, 30, 0)), 0.0f, 0.05f);
        expectNear(t.lossyScale(), {1, 1, 1});
        EXPECT_EQ(t.parent(), &parent->transform());
    }
    EXPECT_EQ(fired, 2);
}

TEST_F(RessetableTest, WorldScaleUnderAScaledParent) {
    SceneObject* parent = scene.createObject("Parent");
    parent->transform().setLocalScale({2, 2, 2});
    SceneObject* sibling = scene.createObject("Sibling", parent);
    Ressetable* r = make(parent, [](Ressetable& s) { s.resetScale = true; });
    Transform& t = *r->transform();
    // The backup is the world scale: the parent's 2 times the clone's own 1.
    expectNear(r->backupScale, {2, 2, 2});
    t.setLocalScale({5, 1, 0.5f});
    gm->ResetManager();
    expectNear(t.lossyScale(), {2, 2, 2});
    // World scale 2 under a parent of scale 2 means a local scale of 1; writing the backup
    // straight into the local scale would give a world scale of 4.
    expectNear(t.localScale(), {1, 1, 1});
    EXPECT_EQ(t.parent(), &parent->transform());
    // Restoring a world scale must leave the rest of the hierarchy as it was, the neighbour
    // included.
    EXPECT_EQ(sibling->transform().parent(), &parent->transform());
}

TEST_F(RessetableTest, LocalAndAnchoredVariants) {
    SceneObject* parent = scene.createObject("Parent");
    Ressetable* local = make(parent, [](Ressetable& s) {
        s.resetPosition = s.resetRotation = s.resetScale = true;
        s.useLocalPosition = s.useLocalRotation = s.useLocalScale = true;
    });
    SceneObject* canvas = scene.createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* tmpl = scene.createTemplate("Ui");
    tmpl->addComponent<RectTransform>()->setAnchoredPosition({40, -20});
    auto* uiSetup = tmpl->addComponent<Ressetable>();
    // With the anchored and local switches both on, the backup must hold the anchored position,
    // with z as 0.
    uiSetup->resetPosition = uiSetup->useAnchoredPosition = uiSetup->useLocalPosition = true;
    Ressetable* anchored = scene.instantiate(*tmpl, canvas)->getComponent<Ressetable>();
    EXPECT_EQ(anchored->backupPosition, (Vector3{40, -20, 0}));

    parent->transform().setPosition({10, 0, 0});  // moving the parent must not matter to local values
    local->transform()->setLocalPosition({1, 1, 1});
    local->transform()->setLocalScale({2, 2, 2});
    anchored->getComponent<RectTransform>()->setAnchoredPosition({0, 0});
    gm->ResetManager();
    // A world position captured at the origin would now come back as local (-10, 0, 0), because
    // the parent has moved to x = 10.
    expectNear(local->transform()->localPosition(), {0, 0, 0});
    expectNear(local->transform()->localScale(), {1, 1, 1});
    const Vector2 a = anchored->getComponent<RectTransform>()->anchoredPosition();
    EXPECT_NEAR(a.x, 40, 1e-4f);
    EXPECT_NEAR(a.y, -20, 1e-4f);
}

TEST_F(RessetableTest, SwitchesOffStillFireButMasterSwitchOffDoesNothing) {
    Ressetable* idle = make(nullptr, [](Ressetable&) {});
    idle->transform()->setPosition({7, 7, 7});
    gm->ResetManager();
    // The signal reports that a reset took place, not that anything was restored.
    EXPECT_EQ(fired, 1);
    expectNear(idle->transform()->position(), {7, 7, 7});

    fired = 0;
    Ressetable* off = make(nullptr, [](Ressetable& s) {
        s.useRessetable = false;
        s.resetPosition = true;
    });
    // Switched off after creation, so the master switch has to be looked at on each reset and not
    // only when the object is set up.
    idle->useRessetable = false;
    off->transform()->setPosition({3, 3, 3});
    gm->ResetManager();
    EXPECT_EQ(fired, 0);
    expectNear(off->transform()->position(), {3, 3, 3});
}

TEST_F(RessetableTest, LeavesTheRestartSignalHoweverItGoes) {
    // Other listeners may already be present, so the test compares with this count and not with
    // zero.
    const std::size_t before = gm->OnManagerRestartEvent.listenerCount();
    Ressetable* doomed = make(nullptr, [](Ressetable& s) { s.destroyOnReset = true; });
    Ressetable* other = make(nullptr, [](Ressetable&) {});
    EXPECT_EQ(gm->OnManagerRestartEvent.listenerCount(), before + 2);

    gm->ResetManager();
    EXPECT_TRUE(doomed->gameObject()->isDestroyRequested());
    EXPECT_EQ(fired, 1);  // only the other one: a destroyed object fires no reset signal
    // Lets the destruction finish, so the next reset reaches only the remaining object and the
    // count goes from 1 to 2.
    rt.runFrame();
    gm->ResetManager();
    EXPECT_EQ(fired, 2);

    // The second way out: destroyed directly, with no reset involved.
    scene.destroy(other->gameObject());
    rt.runFrame();
    EXPECT_EQ(gm->OnManagerRestartEvent.listenerCount(), before);
}

}  // namespace
