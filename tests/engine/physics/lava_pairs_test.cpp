// Which pairs the rising lava keeps under the shipped project's layer matrix: what falls or flies into
// it (the climber, a flying arrow, an arrow turned away by a plate and falling) is met; the wall, the
// ground, the plates and the arrows landed in the wall are not, so a tall wall's submerged arrows cost
// its steps nothing.
#include <algorithm>

#include "physics_fixture.h"

namespace {

using namespace physics_fixture;

constexpr int Default = 0, Water = 4, Wall = 8, Ground = 9, PlayerBody = 10, Arrow = 11, IgnorePlayer = 12;

class LavaPairsTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // As data/project.json has it for the lava's layer.
        for (int other : {Default, 2, Water, 5, Wall, Ground}) world().setLayersCollide(Water, other, false);
        world().setLayersMeetOnlyDynamic(Water, IgnorePlayer, true);
    }

    // A static trigger box on the water layer, its top at `top`, as the level's lava.
    SceneObject* lava(float top) {
        SceneObject* o = object("lava", {0, top, 1});
        o->setLayer(Water);
        auto* c = box(o, {40, 20, 14}, true);
        c->setCenter({0, -10, 0});
        probe(o);
        return o;
    }
    // An arrow: a kinematic body with its tip (a trigger ball) and its hold (a trigger box on a child).
    SceneObject* arrow(const std::string& name, Vector3 pos, int layer) {
        SceneObject* a = object(name, pos);
        a->setLayer(layer);
        body(a, true);
        sphere(a, 0.07f, true);
        SceneObject* hold = object(name + " hold", pos, a);
        hold->setLayer(layer);
        box(hold, {0.06f, 0.06f, 0.7f}, true);
        return a;
    }
    std::vector<std::string> heardByLava(SceneObject* l) {
        std::vector<std::string> names;
        for (Collider* c : l->getComponent<ContactProbe>()->triggers)
            names.push_back(c->gameObject()->name());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LavaPairsTest, RisingLavaMeetsWhatFallsOrFliesIntoItAndNothingThatStays) {
    SceneObject* wall = object("wall", {0, 10, 2});
    wall->setLayer(Wall);
    box(wall, {6, 24, 1});
    SceneObject* ground = object("ground", {0, -0.5f, 0});
    ground->setLayer(Ground);
    box(ground, {20, 1, 20});
    SceneObject* plate = object("plate", {1, 3, 1.4f});
    plate->setLayer(Default);
    box(plate, {1.5f, 1.5f, 0.5f}, true);

    // The climber: kinematic, on its layer, hanging low; an arrow landed in the wall beside it.
    SceneObject* climber = object("climber", {-1, 2, 1});
    climber->setLayer(PlayerBody);
    body(climber, true);
    auto* capsule = climber->addComponent<CapsuleCollider>();
    capsule->setIsTrigger(true);
    SceneObject* landed = arrow("landed", {2, 1, 1.3f}, IgnorePlayer);
    // An arrow turned away by a plate: dynamic, its tip solid, falling under gravity from above the lava.
    SceneObject* bounced = arrow("bounced", {3, 1.5f, 1}, IgnorePlayer);
    auto* rb = bounced->getComponent<Rigidbody>();
    rb->setKinematic(false);
    rb->setUseGravity(true);
    bounced->getComponent<SphereCollider>()->setIsTrigger(false);
    // An arrow in flight, moved down into the lava along its path.
    SceneObject* flying = arrow("flying", {-3, 2, 0}, Arrow);

    SceneObject* l = lava(-1.2f);
    for (int i = 1; i <= 240; ++i) {
        l->transform().setPosition({0, -1.2f + 0.02f * float(i), 1});
        flying->getComponent<Rigidbody>()->movePosition({-3, 2 - 0.05f * float(i), 0});
        frames(1);
    }
    ASSERT_GT(l->transform().position().y, 3.5f) << "the lava rose over everything";
    const std::vector<std::string> expected{"bounced", "bounced hold", "climber", "flying", "flying hold"};
    EXPECT_EQ(heardByLava(l), expected);

    // Once it leaves the wall (turned dynamic, as a knocked-off arrow would be), the landed arrow is met.
    auto* landedBody = landed->getComponent<Rigidbody>();
    landedBody->setKinematic(false);
    frames(2);
    const std::vector<std::string> more{"bounced",     "bounced hold", "climber",    "flying",
                                        "flying hold", "landed",       "landed hold"};
    EXPECT_EQ(heardByLava(l), more);
}

}  // namespace
