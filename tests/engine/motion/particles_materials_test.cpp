// Particle effect state, materials shared and copied by renderers, the material library and the
// design-data map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event_recorder.h"
#include "engine/scene/runtime.h"
#include "platform/design_map.h"
#include "platform/materials.h"
#include "platform/particles.h"
#include "platform/time.h"

using namespace platform;

namespace {

// `scene` is a reference into `rt`, so `rt` must be declared before it.
class ParticlesMaterialsTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    Scene& scene = rt.scene();
};

// Each case gets a new effect. Without looping the clock stops at the duration and playing ends;
// with looping it wraps, so 45 frames (0.75 s) read 0.25 s.
TEST_F(ParticlesMaterialsTest, ParticleClockRunsFromPlayUntilItsDurationUnlessItLoops) {
    struct Case {
        bool loop;
        int frames;
        bool playing;
        float time;
    };
    // Duration 0.5 s = 30 frames.
    const Case cases[] = {
        {false, 15, true, 0.25f}, {false, 30, false, 0.5f}, {false, 90, false, 0.5f},
        {true, 15, true, 0.25f},  {true, 45, true, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loop) + " " + std::to_string(c.frames));
        auto* fx = scene.createObject("Hit")->addComponent<ParticleSystem>();
        fx->setDuration(0.5f);
        fx->setLoop(c.loop);
        EXPECT_FALSE(fx->isPlaying());
        rt.runFrame();  // an idle effect's clock stands still
        EXPECT_EQ(fx->time(), 0.0f);
        fx->play();
        rt.runFrames(c.frames);
        EXPECT_EQ(fx->isPlaying(), c.playing);
        EXPECT_NEAR(fx->time(), c.time, 1e-4f);
        // Wrapping round in a loop does not count as another play.
        EXPECT_EQ(fx->playCount(), 1);
    }
}

TEST_F(ParticlesMaterialsTest, ParticleControlsKeepTheirState) {
    // The recorder is emptied first so that the two entries counted further down can only come
    // from this test's `play()` calls.
    engine::Runtime::current()->recorder().clear();
    SceneObject* o = scene.createObject("Hang");
    auto* fx = o->addComponent<ParticleSystem>();
    // The effect has no position apart from its object: setting it moves the object's transform.
    fx->setPosition({1, 2, 3});
    EXPECT_EQ(o->transform().position(), (Vector3{1, 2, 3}));

    fx->play();
    rt.runFrames(10);
    fx->play();  // replaying starts over
    EXPECT_EQ(fx->time(), 0.0f);
    EXPECT_EQ(fx->playCount(), 2);
    fx->stop();
    EXPECT_FALSE(fx->isPlaying());
    rt.runFrames(5);
    EXPECT_EQ(fx->time(), 0.0f);

    fx->setEmissionRateOverTime(40.0f);
    EXPECT_EQ(fx->emissionRateOverTime(), 40.0f);
    // Negative rates and durations are stored as 0 instead of being kept or refused.
    fx->setEmissionRateOverTime(-1.0f);
    EXPECT_EQ(fx->emissionRateOverTime(), 0.0f);
    fx->setDuration(-2.0f);
    EXPECT_EQ(fx->duration(), 0.0f);

    const auto plays = engine::Runtime::current()->recorder().ofKind("particles");
    // One entry per `play()`, the replay included. Stopping the effect or changing its settings
    // adds none of this kind.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].fields["object"], "Hang");
    EXPECT_EQ(plays[0].fields["position"], nlohmann::json::array({1.0, 2.0, 3.0}));

    // An effect made to play on creation starts as its object is created from a template.
    SceneObject* tmpl = scene.createTemplate("Star");
    tmpl->addComponent<ParticleSystem>()->setPlayOnAwake(true);
    SceneObject* star = scene.instantiate(*tmpl);
    EXPECT_TRUE(star->getComponent<ParticleSystem>()->isPlaying());
    // Play-on-awake acts on the instance only; the template it was copied from stays idle.
    EXPECT_FALSE(tmpl->getComponent<ParticleSystem>()->isPlaying());
}

// Covers who sees a change: edits through `sharedMaterial()` reach every renderer holding that
// material, while `material()` first gives the renderer a copy of its own.
TEST_F(ParticlesMaterialsTest, RendererCopyLeavesTheSharedMaterialAlone) {
    auto wall = std::make_shared<Material>("wall");
    wall->setColor({0.5f, 0.5f, 0.5f, 1});
    wall->setMainTexture("bricks");
    wall->setMainTextureScale({2, 3});
    auto* a = scene.createObject("A")->addComponent<MeshRenderer>();
    auto* b = scene.createObject("B")->addComponent<MeshRenderer>();
    a->setSharedMaterial(wall);
    b->setSharedMaterial(wall);

    // The first material() use copies; later uses return that same copy.
    const MaterialPtr own = a->material();
    EXPECT_NE(own, wall);
    EXPECT_EQ(a->material(), own);
    // Once the copy exists it takes the shared one's place in this renderer, so both getters
    // return the same object.
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_EQ(own->mainTexture(), "bricks");
    EXPECT_EQ(own->mainTextureScale(), (Vector2{2, 3}));
    // The copy's tiling, offset and colour are all changed so that the checks on `wall` would
    // catch any of them still being shared.
    own->setMainTextureScale({4, 3});
    own->setMainTextureOffset({0.25f, 0});
    own->setColor({1, 0, 0, 1});
    EXPECT_EQ(wall->mainTextureScale(), (Vector2{2, 3}));
    EXPECT_EQ(wall->mainTextureOffset(), (Vector2{0, 0}));
    EXPECT_EQ(wall->color(), (Color{0.5f, 0.5f, 0.5f, 1}));

    // Recolouring the shared material reaches every renderer still sharing it, but not the copy.
    wall->setColor({0, 1, 0, 1});
    EXPECT_EQ(b->sharedMaterial()->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(a->material()->color(), (Color{1, 0, 0, 1}));

    // A copy handed over as the renderer's own is used as it is.
    MaterialPtr tiled = wall->clone();
    // `setMaterial` marks the material as the renderer's own, so the `material()` call below
    // returns it without cloning again.
    b->setMaterial(tiled);
    EXPECT_EQ(b->material(), tiled);
    // A renderer copied with its object shares the original's material until it asks for its own.
    SceneObject* c = scene.instantiate(*a->gameObject());
    auto* cr = c->getComponent<MeshRenderer>();
    // What is shared is `own`, the material the original was using, not the `wall` it began with.
    // The copy does not inherit ownership, so its first `material()` call clones once more.
    EXPECT_EQ(cr->sharedMaterial(), own);
    EXPECT_FALSE(cr->hasOwnMaterial());
    EXPECT_NE(cr->material(), own);
    // Without any material, material() makes a plain one.
    auto* bare = scene.createObject("Bare")->addComponent<MeshRenderer>();
    // Reading `sharedMaterial()` creates nothing and may return null; only `material()` fills the
    // gap, with the default colour.
    EXPECT_EQ(bare->sharedMaterial(), nullptr);
    ASSERT_NE(bare->material(), nullptr);
    EXPECT_EQ(bare->material()->color(), Color{});
}

TEST(MaterialData, LibraryAndMeshNames) {
    MaterialLibrary lib;
    const MaterialPtr ground = lib.getOrCreate("ground");
    EXPECT_EQ(lib.getOrCreate("ground"), ground);
    EXPECT_EQ(lib.find("ground"), ground);
    // `find` does not create a missing entry, which is why "lava" is absent from the names below.
    EXPECT_EQ(lib.find("lava"), nullptr);
    lib.add(std::make_shared<Material>("metal"));
    EXPECT_EQ(lib.names(), (std::vector<std::string>{"ground", "metal"}));
    // Every kind listed must survive the trip to its name and back; an unknown name gives an empty
    // optional rather than a default shape.
    for (MeshKind k : {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone,
                       MeshKind::Quad})
        EXPECT_EQ(meshKindFromName(meshKindName(k)), k);
    EXPECT_FALSE(meshKindFromName("Teapot").has_value());
}

TEST(DesignMapTest, KeepsListedOrderAndLooksUpByKey) {
    // The enum order differs from the order of the entries below, so a map that sorted by key
    // would fail the order checks.
    enum class Tab { Character, Arrow, Crossbow };
    DesignMap<Tab, std::string> tabs{
        {Tab::Crossbow, "bows"}, {Tab::Character, "skins"}, {Tab::Crossbow, "dup"}};
    // Crossbow is listed twice and the first entry wins, so "dup" is dropped.
    EXPECT_EQ(tabs.size(), 2u);
    // Inserting an existing key returns false and leaves its value alone: Character still reads
    // "skins" below.
    EXPECT_FALSE(tabs.insert(Tab::Character, "again"));
    EXPECT_TRUE(tabs.insert(Tab::Arrow, "arrows"));
    std::vector<Tab> order;
    for (const auto& [key, value] : tabs) order.push_back(key);
    EXPECT_EQ(order, (std::vector<Tab>{Tab::Crossbow, Tab::Character, Tab::Arrow}));
    EXPECT_EQ(tabs.at(Tab::Crossbow), "bows");
    EXPECT_EQ(*tabs.find(Tab::Character), "skins");

    tabs.set(Tab::Crossbow, "crossbows");  // replaced in place, order kept
    EXPECT_EQ(tabs.keys().front(), Tab::Crossbow);
    EXPECT_EQ(tabs.at(Tab::Crossbow), "crossbows");
    EXPECT_TRUE(tabs.erase(Tab::Character));
    EXPECT_FALSE(tabs.contains(Tab::Character));
    EXPECT_EQ(tabs.find(Tab::Character), nullptr);
    // Indexing a missing key adds it with an empty value. Character was erased before, and it
    // comes back after Arrow rather than in its old place.
    EXPECT_EQ(tabs[Tab::Character], "");  // appended at the end
    EXPECT_EQ(tabs.keys(), (std::vector<Tab>{Tab::Crossbow, Tab::Arrow, Tab::Character}));
}

}  // namespace
