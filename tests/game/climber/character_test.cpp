// The climber's body: hands pivot, the landing rule in both states, the trigger contacts, registration.
#include "game/climber/climber_fixture.h"

#include <cmath>

#include "game/common/splashable.h"
#include "game/hazards/lava.h"
#include "platform/tween.h"

namespace testgame {
namespace {

// Feeds the climber's body landings and trigger contacts and checks what it records. A landing is
// judged at once and leaves its result in `shotLanded`, `WrongJump` and `lastLanding`; a contact
// can set `die`, `FellOnGround` or `GameFinished`. The landing checks read these straight after
// the call, before a frame lets the observer act on them. An accepted landing blocks the ones
// after it until `obs->OnReset` clears the state.
class CharacterTest : public ClimberFixture {
  protected:
    void SetUp() override { buildClimber(); }
};

TEST_F(CharacterTest, RegistersItselfAndDetachesTheHangParticle) {
    EXPECT_EQ(gm->character.get(), c);
    EXPECT_EQ(gm->characterObserver.get(), obs);
    ParticleSystem* fx = c->HangParticle.get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->gameObject()->parent(), nullptr);
    // The pivot is the hands' midpoint; the offset drops the depth.
    c->rightHand->transform().setLocalPosition({0.6f, 1.0f, 0.4f});
    // (0.2, 1.25, 0.2) lies halfway between the right hand at (0.6, 1.0, 0.4) and a left hand at
    // (-0.2, 1.5, 0).
    EXPECT_EQ(c->handsPivot(), (c->transform()->position() + Vector3{0.2f, 1.25f, 0.2f}));
    EXPECT_EQ(c->offset(), (Vector3{0.2f, 1.25f, 0}));

    // The particle has no parent, so destroying the climber's object does not take it along as a
    // child. The Ref is needed because the object may already be gone after the frame; either
    // state passes.
    const Ref<SceneObject> particleObject(fx->gameObject());
    scene.destroy(c->gameObject());
    rt.runFrame();
    EXPECT_TRUE(!particleObject || particleObject->isDestroyRequested());
}

// A wrong jump is an accepted landing, because the climber does leap for the hold: `accepted` and
// `wrongJump` are then both true.
struct LandingCase {
    const char* name;
    bool onGround;
    Vector3 fromHands;  // hold point relative to the hands
    bool accepted;
    bool wrongJump;
    const char* reason;  // the decision the climber keeps for the dump
};

// From the ground only the height counts, and a hold exactly at the reach is refused. While
// hanging the full distance counts, the reach itself is still a climb, and anything farther is a
// wrong jump. The offset (10, 2, 0) shows the difference: it measures 2 from the ground and about
// 10.2 while hanging.
TEST_F(CharacterTest, LandingRule) {
    const LandingCase cases[] = {
        {"ground: exactly the reach above is refused",
         true,
         {0, MaxJumpDistance, 0},
         false,
         false,
         "refused: out of reach from the ground"},
        {"ground: just under the reach", true, {0, MaxJumpDistance - 0.01f, 0}, true, false, "first climb"},
        {"ground: far to the side counts only the height", true, {10, 2, 0}, true, false, "first climb"},
        {"ground: exactly the minimum is refused",
         true,
         {0, MinJumpDistance, 0},
         false,
         false,
         "refused: too close"},
        {"ground: at hand height is refused", true, {1, 0, 0}, false, false, "refused: not above the hands"},
        {"ground: below the hands is refused",
         true,
         {0, -1, 0},
         false,
         false,
         "refused: not above the hands"},
        {"hanging: exactly the reach is a climb", false, {0, MaxJumpDistance, 0}, true, false, "climb"},
        {"hanging: just beyond the reach is a wrong jump",
         false,
         {0, MaxJumpDistance + 0.01f, 0},
         true,
         true,
         "wrong jump"},
        {"hanging: far to the side is a wrong jump", false, {10, 2, 0}, true, true, "wrong jump"},
        {"hanging: exactly the minimum is refused",
         false,
         {0, MinJumpDistance, 0},
         false,
         false,
         "refused: too close"},
        {"hanging: at hand height is refused",
         false,
         {1, 0, 0},
         false,
         false,
         "refused: not above the hands"},
    };
    for (const LandingCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Clears `isClimbing` after an accepted case, or the next landing would be refused. It
        // also puts the climber on the ground, so `isOnGround` has to be set after it.
        obs->OnReset();
        c->isOnGround = k.onGround;
        const Vector3 p = c->handsPivot() + k.fromHands;
        Arrow* a = stuckArrow(p);
        land(a);
        EXPECT_EQ(c->isClimbing, k.accepted);
        EXPECT_EQ(c->shotLanded.flag, k.accepted);
        EXPECT_EQ(c->WrongJump, k.wrongJump);
        if (k.accepted) {
            EXPECT_EQ(c->shotLanded.holdPoint, p);
            EXPECT_EQ(c->shotLanded.arrow.get(), a);
        }
        EXPECT_EQ(c->lastLanding.reason, k.reason);
        EXPECT_EQ(c->lastLanding.accepted, k.accepted);
        EXPECT_EQ(c->lastLanding.arrow.get(), a);
        EXPECT_EQ(c->lastLanding.minDistance, MinJumpDistance);
        EXPECT_EQ(c->lastLanding.maxDistance, MaxJumpDistance);
        if (k.fromHands.y > 0) {
            EXPECT_NEAR(c->lastLanding.distance, k.onGround ? k.fromHands.y : k.fromHands.magnitude(), 1e-4f);
        }
        scene.destroy(a->gameObject());
    }
    // While a climb is decided nothing is measured.
    land(stuckArrow(c->handsPivot() + Vector3{0, 1, 0}));
    // The last case was refused, so nothing blocked this landing. The next one is turned away
    // before its distance of 2 is measured, which leaves 0.
    ASSERT_TRUE(c->isClimbing);
    land(stuckArrow(c->handsPivot() + Vector3{0, 2, 0}));
    EXPECT_EQ(c->lastLanding.reason, "refused: a climb is under way");
    EXPECT_EQ(c->lastLanding.distance, 0.0f);
}

TEST_F(CharacterTest, HoldPointStepsAlongTheArrowAxisByTheDepthGap) {
    // Tilted 45 degrees up, 1 unit deeper than the climber: one unit back along the axis, so the point
    // ends short of the climber's depth (no correction is made for tilted arrows).
    const Vector3 tip = c->handsPivot() + Vector3{0, 2, 1};
    land(stuckArrow(tip, Vector3{0, 1, 1}.normalized()));
    ASSERT_TRUE(c->shotLanded.flag);
    const float s = std::sqrt(0.5f);
    // Each part of the axis is about 0.707, so the hold lies (0, 1.29, 0.29) from the hands, still
    // 0.29 too deep.
    EXPECT_EQ(c->shotLanded.holdPoint, (tip - Vector3{0, s, s}));
}

TEST_F(CharacterTest, LandingWhileClimbingIsRefusedAndTheFirstOfTwoWins) {
    Arrow* first = arrowFromHands({0, 2, 0});
    Arrow* second = arrowFromHands({0, 1, 0});
    land(first);
    // Nearer than the first, yet refused: the order of landing decides, not the distance.
    land(second);
    EXPECT_EQ(c->shotLanded.arrow.get(), first);
}

// A surface that records its splashes.
struct SplashProbe : ComponentOf<SplashProbe>, ISplashable {
    static constexpr std::string_view TypeName = "SplashProbe";
    std::vector<Vector3> splashes;
    void MakeSplash(Vector3 point) override { splashes.push_back(point); }
};

TEST_F(CharacterTest, TriggerContacts) {
    auto touch = [&](const char* tag) {
        SceneObject* o = scene.createObject(std::string("Touch") + tag);
        o->setTag(tag);
        auto* col = o->addComponent<BoxCollider>();
        col->setIsTrigger(true);
        return col;
    };

    BoxCollider* ground = touch("Ground");
    c->HandleTrigger(*ground);
    EXPECT_FALSE(c->FellOnGround) << "standing on the ground is no fall";
    c->isOnGround = false;
    c->HandleTrigger(*ground);
    EXPECT_TRUE(c->FellOnGround);

    BoxCollider* finish = touch("Finish");
    finish->transform()->setPosition({1, 9, 2});
    // The position comes from the touched collider's object, and the collider is switched off so
    // that the same finish is not touched twice.
    c->HandleTrigger(*finish);
    EXPECT_TRUE(c->GameFinished.flag);
    EXPECT_EQ(c->GameFinished.position, (Vector3{1, 9, 2}));
    EXPECT_FALSE(finish->enabled());

    SceneObject* lavaObject = scene.createObject("Lava");
    lavaObject->transform().setPosition({0, -5, 0});
    // This object has the name of lava but not its tag. The splash thus comes from the ISplashable
    // component, and `die` is still false afterwards.
    auto* probe = lavaObject->addComponent<SplashProbe>();
    auto* lavaCol = lavaObject->addComponent<BoxCollider>();
    c->isOnGround = true;
    c->HandleTrigger(*lavaCol);
    EXPECT_TRUE(probe->splashes.empty()) << "no splash while standing on the ground";
    c->isOnGround = false;
    c->HandleTrigger(*lavaCol);
    ASSERT_EQ(probe->splashes.size(), 1u);
    EXPECT_EQ(probe->splashes[0], lavaCol->closestPointOnBounds(c->transform()->position()));

    EXPECT_FALSE(c->die);
    c->HandleTrigger(*touch("Arrow"));
    EXPECT_TRUE(c->die);

    // Clears the death by the arrow, so that the lava has to set `die` anew.
    obs->OnReset();
    c->isOnGround = false;
    c->HandleTrigger(*touch("Lava"));
    EXPECT_TRUE(c->die);
    EXPECT_TRUE(c->isOnGround) << "the lava holds the climber where it is";
    EXPECT_TRUE(c->FellOnGround);
    runSeconds(1.1f);
    EXPECT_FLOAT_EQ(c->rb->drag(), 10.0f);
}

TEST_F(CharacterTest, TouchingTheLavaSendsItsSharkToTheClimber) {
    SceneObject* lavaObject = scene.createObject("Lava");
    lavaObject->setTag("Lava");
    // Inactive until the shark and its fields are set, so that activation finds them complete.
    lavaObject->setActive(false);
    auto* lava = lavaObject->addComponent<Lava>();
    auto* trigger = lavaObject->addComponent<BoxCollider>();
    trigger->setIsTrigger(true);
    SceneObject* sharkObject = scene.createObject("Shark", lavaObject);
    auto* shark = sharkObject->addComponent<Shark>();
    shark->firstPoint = lavaObject;
    // Both points are the lava object itself, so moving between them cannot carry the shark to the
    // climber. The move to the target can, and its 0.5 seconds fit into the 0.6 that are run.
    shark->SecondPoint = lavaObject;
    shark->moveDuration = 5;
    shark->moveToTargetDuration = 0.5f;
    lava->shark = shark;
    lavaObject->setActive(true);

    c->transform()->setPosition({2, 3, 5});
    c->HandleTrigger(*trigger);
    EXPECT_TRUE(c->die);
    runSeconds(0.6f);
    EXPECT_EQ(sharkObject->transform().position(), (Vector3{2, 3, 5}));
}

TEST_F(CharacterTest, ChildCollidersRelayTheirContacts) {
    // A flying arrow meets the climber's feet trigger in the physics step.
    SceneObject* flying = scene.createObject("Flying");
    flying->setTag(std::string(Constants::ArrowTag));
    flying->setLayer(Constants::Arrowlayer);
    flying->transform().setPosition(c->transform()->position() + Vector3{0, 0, 3});
    auto* body = flying->addComponent<Rigidbody>();
    // Kinematic and without gravity, the arrow stays 3 units off through the first frame, then
    // goes just where `movePosition` sends it.
    body->setKinematic(true);
    body->setUseGravity(false);
    flying->addComponent<SphereCollider>()->setRadius(0.05f);
    rt.runFrame();
    EXPECT_FALSE(c->die);
    body->movePosition(c->transform()->position() + Vector3{0, -0.4f, 0});  // the feet only
    rt.runFrame();
    EXPECT_TRUE(c->die);
}

}  // namespace
}  // namespace testgame
