// Arrow flight along the frozen path copy, the impact rules, cracks and the shaft scaler.
#include "game/crossbow/crossbow_fixture.h"

#include <cmath>

#include "game/climber/character.h"
#include "game/climber/character_observer.h"
#include "game/common/splashable.h"

namespace testgame {
namespace {

// Keeps the points passed to it, so a test can check both how often the arrow splashed and where.
// Being a component, it can be attached to the object that is hit.
struct SplashRecorder : ComponentOf<SplashRecorder>, ISplashable {
    static constexpr std::string_view TypeName = "SplashRecorder";
    std::vector<Vector3> splashes;
    void MakeSplash(Vector3 point) override { splashes.push_back(point); }
};

class ArrowTest : public CrossbowFixture {
  protected:
    // Fires the loaded arrow (session started and armed); returns it.
    Arrow* fire() {
        // Needs a built rig with a loaded arrow. The launched arrow stays the current one until
        // the crossbow reloads, which is why it can be read after the tap.
        startSessionFrame();
        tap();
        return arbalet->currentArrow();
    }
    SceneObject* target(const char* name, std::string_view tag, Vector3 at) {
        SceneObject* o = scene.createObject(name);
        o->setTag(std::string(tag));
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>();
        return o;
    }
    int cracksMade() const { return static_cast<int>(cracks->children().size()); }
};

TEST_F(ArrowTest, ShotCopiesThePreviewPathAndFliesByDistanceFromTheFirstFrame) {
    buildRig();
    // Read before the shot, because firing adds " Path" to the arrow's name.
    const std::string name = arbalet->currentArrow()->gameObject()->name();
    Arrow* arrow = fire();
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->path.get(), nullptr);
    EXPECT_EQ(arrow->gameObject()->name(), name + " Path");
    EXPECT_EQ(arrow->path->gameObject()->name(), name + " Path");
    EXPECT_EQ(arrow->path->gameObject()->parent(), paths);
    EXPECT_EQ(arrow->gameObject()->parent(), arrows) << "the arrow left the crossbow";
    EXPECT_FALSE(arrow->rb->isKinematic());
    rt.runFrame();  // the arrow's first frame of flight
    // Speed 30 over one frame of 1/60 s gives 0.5 units.
    EXPECT_FLOAT_EQ(arrow->dist, 30.0f / 60.0f) << "already one step along, not at 0";

    // Aiming after the shot leaves the flight alone.
    anchor->transform().setEulerAngles({0, 30, 0});
    rt.runFrame();  // the body takes the requested point at this frame's physics step
    // The preview hangs under the anchor and has just swung 30 degrees away. The copy hangs under
    // the paths object, so its end stays straight ahead at z 10.
    EXPECT_EQ(arrow->path->pointAtDistance(10), (Vector3{0, 1, 10}));
    EXPECT_EQ(arrow->transform()->position(), arrow->path->pointAtDistance(30.0f / 60.0f));
}

TEST_F(ArrowTest, GrowsToFlightSizeAndStretchesTheShaftKeepingTheTipAtItsEnd) {
    buildRig();
    Arrow* arrow = fire();
    // Ten frames outlast the growth time of 0.1 s, about 6 frames, and cover some 5 units, so the
    // arrow is still short of the wall at z 8.
    rt.runFrames(10);
    EXPECT_EQ(arrow->transform()->localScale(), (Vector3{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(arrow->arrowScaler->scale(), (Vector3{1, 1, 2}));
    SceneObject* tip = arrow->arrowScaler->Pointy.get();
    // The pivot is a child of the stick and moves out with its stretched end. The tip is the
    // stick's sibling, so it gets there only by being placed there.
    EXPECT_EQ(tip->transform().position(), arrow->arrowScaler->PointyPivot->transform().position());
    EXPECT_EQ(tip->transform().localScale(), Vector3::one()) << "the tip is moved, never scaled";
}

TEST_F(ArrowTest, WallHitFreezesCracksAndReportsTheArrowToTheClimber) {
    buildRig();
    SceneObject* climberObject = scene.createObject("Climber");
    climberObject->transform().setPosition({0, 0, 7});
    auto* body = climberObject->addComponent<Character>();  // registers itself with the session manager
    body->leftHand = body->rightHand = scene.createObject("Hands", climberObject);
    // Large enough that the distance between the climber and the arrow cannot affect the outcome.
    body->maxJumpDistance = 100;
    Arrow* arrow = fire();
    ASSERT_TRUE(runUntil([&] { return arrow->hasLanded; }));
    EXPECT_TRUE(body->shotLanded.flag);
    EXPECT_EQ(body->shotLanded.arrow.get(), arrow);
    EXPECT_TRUE(arrow->rb->isKinematic());
    EXPECT_EQ(arrow->path.get(), nullptr);
    EXPECT_EQ(arrow->gameObject()->layer(), Constants::IgnorePlayerLayer);
    // Layers belong to single objects, so the change has to reach the arrow's children as well as
    // its root.
    EXPECT_EQ(arrow->gameObject()->findChild("Hold")->layer(), Constants::IgnorePlayerLayer);
    ASSERT_EQ(cracksMade(), 1);
    EXPECT_NE(cracks->children()[0]->getComponent<SurfaceSnapper>(), nullptr);
    // The wall's front face at z 8, less the 0.05 that keeps the crack just in front of it.
    EXPECT_NEAR(cracks->children()[0]->transform().position().z, 7.95f, 1e-4);
    EXPECT_EQ(arrow->particles[0]->playCount(), 1);
    const Vector3 stuck = arrow->transform()->position();
    // 200 frames are over 3 s against a lifetime of 2 s, so landing must have cancelled the timed
    // removal.
    rt.runFrames(200);  // past its lifetime: a landed arrow stays
    ASSERT_TRUE(arrow->isAlive());
    EXPECT_EQ(arrow->transform()->position(), stuck);
    EXPECT_TRUE(paths->children().empty());
}

// One kind of surface. The tag and splash set up the target; landed through childOfTarget are the
// arrow's expected state right after the contact.
struct ImpactCase {
    const char* what;
    std::string_view tag;
    bool splash;
    bool landed, kinematic, trigger, ignorePlayerLayer, childOfTarget, splashed;
};

class ArrowImpactTest : public ArrowTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ArrowImpactTest, EachSurfaceHasItsOwnConsequences) {
    const ImpactCase& c = GetParam();
    buildRig();
    Arrow* arrow = fire();
    ASSERT_NE(arrow, nullptr);
    // Placed to the side of the flight line, so the contact comes from the direct call below, at a
    // moment the test picks.
    SceneObject* other = target("Target", c.tag, {3, 2, 4});
    SplashRecorder* lava = c.splash ? other->addComponent<SplashRecorder>() : nullptr;
    arrow->onTriggerEnter(*other->getComponent<BoxCollider>());

    EXPECT_EQ(arrow->hasLanded, c.landed);
    EXPECT_EQ(arrow->path.get() == nullptr, c.landed);
    // Ground and climber freeze the arrow where it hit. Metal and lava leave it to the physics,
    // and an untagged object does not interrupt the flight.
    EXPECT_EQ(arrow->rb->isKinematic(), c.kinematic);
    EXPECT_EQ(arrow->coll->isTrigger(), c.trigger);
    EXPECT_EQ(arrow->gameObject()->layer() == Constants::IgnorePlayerLayer, c.ignorePlayerLayer);
    // Only the climber takes the arrow as a child, so the arrow then moves along with the body.
    EXPECT_EQ(arrow->gameObject()->parent() == other, c.childOfTarget);
    EXPECT_EQ(cracksMade(), 0) << "no crack off the wall";
    EXPECT_EQ(arrow->particles[0]->playCount(), 0);
    if (lava) {
        ASSERT_EQ(lava->splashes.size(), 1u);
        EXPECT_EQ(lava->splashes[0],
                  other->getComponent<BoxCollider>()->closestPointOnBounds(arrow->transform()->position()));
    }
    // On metal the arrow also turns solid, as its trigger flag is expected to be off, and with
    // gravity on and no constraints it can drop away.
    if (c.tag == Constants::MetalTag) {
        EXPECT_TRUE(arrow->rb->useGravity());
        EXPECT_EQ(arrow->rb->constraints(), RigidbodyConstraints::None);
        // Never a hold: its grip is no longer tagged as one.
        EXPECT_FALSE(arrow->gameObject()->findChild("Hold")->compareTag(Constants::ArrowTag));
    }
    // A second contact after landing changes nothing.
    if (c.landed) {
        // The rig's wall is still ahead of the arrow, so a wall contact handled now could leave a
        // crack; having landed must stop it first.
        SceneObject* wallAgain = target("Wall2", Constants::WallTag, {0, 0, 5});
        arrow->onTriggerEnter(*wallAgain->getComponent<BoxCollider>());
        EXPECT_EQ(cracksMade(), 0);
    }
    // Landed (even bounced off metal) lets the crossbow reload; the rest flies on.
    rt.runFrame();
    EXPECT_EQ(arbalet->canShoot(), c.landed);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, ArrowImpactTest,
    ::testing::Values(
        ImpactCase{"metal", Constants::MetalTag, false, true, false, false, true, false, false},
        ImpactCase{"ground", Constants::GroundTag, false, true, true, true, false, false, false},
        ImpactCase{"climber", Constants::PlayerTag, false, true, true, true, false, true, false},
        ImpactCase{"lava", Constants::LavaTag, true, true, false, true, false, false, true},
        ImpactCase{"untagged", Constants::UntaggedTag, false, false, false, true, false, false, false}));

TEST_F(ArrowTest, ArrowShortOfTheWallHangsAtThePathEndUntilItsLifetimeEnds) {
    // Depth 0 builds no wall, so nothing stops the arrow before the path's end.
    buildRig(/*wallZ=*/0);
    Arrow* arrow = fire();
    // The arrow is destroyed during this test, after which the raw pointer must not be used. The
    // reference turns false instead.
    const Ref<Arrow> ref = arrow;
    // The 10 unit path takes 20 frames at speed 30, so the arrow has been waiting at its end for a
    // while.
    rt.runFrames(60);
    ASSERT_TRUE(ref);
    EXPECT_EQ(arrow->transform()->position(), path->pointAtDistance(path->length()));
    EXPECT_FALSE(arbalet->canShoot());
    rt.runFrames(62);  // two seconds after the shot
    EXPECT_FALSE(ref) << "destroyed after its lifetime";
    // The crossbow needs a further frame to find its arrow gone and load the next one.
    rt.runFrame();
    EXPECT_TRUE(arbalet->canShoot());
    EXPECT_EQ(arrowsOnPivot().size(), 1u) << "the crossbow reloaded";
}

TEST_F(ArrowTest, CrackOfATiltedArrowStepsAlongItsOwnAxisByTheDepthGap) {
    buildRig();
    Arrow* arrow = arbalet->currentArrow();
    ASSERT_NE(arrow, nullptr);
    // Places the loaded arrow by hand and cracks without a shot, so the tilt and the distance are
    // known exactly.
    arrow->transform()->setPositionAndRotation({1, 3, 2}, Quaternion::Euler(0, 30, 0));
    arrow->CreateCrack();
    ASSERT_EQ(cracksMade(), 1);
    // The gap is 5.95, measured in depth but walked along the tilted axis. The crack therefore
    // lands at x 1 + 0.5 * 5.95 = 3.975 and z 2 + 0.866 * 5.95, about 7.15, and not at 7.95.
    const float gap = 8 - 0.05f - 2;
    const Vector3 c = cracks->children()[0]->transform().position();
    EXPECT_NEAR(c.z, 2 + std::cos(30 * 3.14159265f / 180) * gap, 1e-3);
    EXPECT_NEAR(c.x, 1 + 0.5f * gap, 1e-3);
    // The crack takes its position from the arrow but not its tilt.
    EXPECT_EQ(cracks->children()[0]->transform().rotation(), Quaternion::identity());

    // The wall is on another layer, so the search finds no surface and the count must stay at one.
    arrow->layersToCrack = 1 << Constants::Groundlayer;  // nothing of that layer behind it
    arrow->CreateCrack();
    EXPECT_EQ(cracksMade(), 1);
}

TEST_F(ArrowTest, HoldPointLiesOnTheAxisAtTheGivenDepth) {
    buildRig();
    Arrow* arrow = arbalet->currentArrow();
    arrow->transform()->setPositionAndRotation({0, 2, 8}, Quaternion::Euler(0, 45, 0));
    // The step is 6 - 8 = -2 along an axis turned 45 degrees, which moves x and z by -1.414 each.
    // The point ends at depth 6.586.
    const Vector3 p = arrow->holdPoint(6);
    // Stepped along the axis by the depth difference, so it only reaches depth 6 for a straight arrow.
    EXPECT_NEAR(p.z, 8 - 2 * std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(p.x, -2 * std::sqrt(0.5f), 1e-4);
}

}  // namespace
}  // namespace testgame
