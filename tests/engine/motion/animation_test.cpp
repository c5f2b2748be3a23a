// Animator: parameters and transitions, exit times, events per pass, keyframes on child objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/motion/animation_system.h"
#include "engine/scene/runtime.h"
#include "platform/animation.h"
#include "platform/time.h"

namespace {

using platform::AnimationClip;
using platform::AnimationEvent;
using platform::Animator;
using platform::AnimatorCondition;
using platform::AnimatorController;
using platform::AnimatorParameter;
using platform::AnimatorParameterType;
using platform::AnimatorState;
using platform::AnimatorTransition;
using platform::Quaternion;
using platform::Vector3;

// Builds small animator controllers in memory, runs them frame by frame in a real runtime and
// checks the state, clock, events and poses that result. A test sets parameters first and then
// runs frames, since transitions are taken while a frame runs, at most one per frame. A frame is
// 1/60 s, and the frame that enters a state already counts towards its time, which is where the
// expected frame numbers come from. Several clip lengths are chosen to fall between two frames, so
// rounding cannot move an event or exit to a neighbouring frame.
AnimatorState state(std::string name, float duration, bool loop) {
    AnimatorState s;
    s.name = name;
    s.clip.name = name;
    s.clip.duration = duration;
    s.clip.loop = loop;
    return s;
}

// An empty from makes the transition start from any state. No exit time is set, so the trigger
// alone decides when it is taken.
AnimatorTransition onTrigger(std::string from, std::string to, std::string trigger) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions.push_back({std::move(trigger), true});
    return t;
}

// The climber's parameters and a small state machine in the shape the game uses.
std::shared_ptr<AnimatorController> climberController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "climber";
    for (const char* trigger : {"Run", "Fall", "Climb", "Jump", "Victory", "Reset"})
        c->parameters.push_back({trigger, AnimatorParameterType::Trigger});
    // OnGround starts true, so a fall lands at once unless the test first sets it to false.
    c->parameters.push_back({"OnGround", AnimatorParameterType::Bool, true});
    // Idle comes first and is the state the animator starts in. Tests also patch states[0] and
    // transitions[0] by index, so reordering these lists would change what they edit.
    c->states = {state("Idle", 1, true),     state("Run", 0.5f, true), state("Hang", 1, true),
                 state("Jump", 0.5f, false), state("Fall", 1, false),  state("Landed", 1, false)};
    c->transitions = {onTrigger("", "Fall", "Fall"), onTrigger("", "Idle", "Reset"),
                      onTrigger("Idle", "Run", "Run"), onTrigger("Run", "Jump", "Climb"),
                      onTrigger("Hang", "Jump", "Jump")};
    // These two test a bool instead of a trigger: taking the transition leaves the value as it
    // was, so Landed holds while OnGround is true and gives way to Hang when it turns false.
    AnimatorTransition landed{"Fall", "Landed", {{"OnGround", true}}};
    AnimatorTransition leftGround{"Landed", "Hang", {{"OnGround", false}}};
    c->transitions.push_back(landed);
    c->transitions.push_back(leftGround);
    return c;
}

// The initialisers depend on each other in declaration order: the runtime supplies the scene, the
// scene the root object, and the root its animator. Each test gets a fresh set.
class AnimationTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    platform::SceneObject* root = rt.scene().createObject("Climber");
    Animator* animator = root->addComponent<Animator>();
};

TEST_F(AnimationTest, TriggerFiresItsTransitionOnceAndIsConsumed) {
    auto c = climberController();
    c->transitions[0].canTransitionToSelf = true;  // an unconsumed trigger would restart Fall every frame
    animator->setController(c);
    animator->setBool("OnGround", false);  // keeps the fall from landing
    EXPECT_EQ(animator->currentStateName(), "Idle");

    animator->setTrigger("Fall");
    rt.runFrame();
    EXPECT_EQ(animator->currentStateName(), "Fall");
    EXPECT_FALSE(animator->isTriggerSet("Fall"));
    rt.runFrames(9);
    EXPECT_EQ(animator->currentStateName(), "Fall");
    // One entering frame plus nine more make 10/60 = 0.1667 s. Had the trigger survived, Fall
    // would restart each frame and the clock would stay near 1/60.
    EXPECT_NEAR(animator->stateTime(), 10.0f / 60.0f, 1e-4f) << "Fall was entered again";

    // A trigger no transition of the current state tests stays set until a state that uses it.
    animator->setTrigger("Reset");
    rt.runFrame();
    ASSERT_EQ(animator->currentStateName(), "Idle");
    // Only Run has a transition that tests Climb, so in Idle it has to wait.
    animator->setTrigger("Climb");
    rt.runFrames(3);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_TRUE(animator->isTriggerSet("Climb"));
    animator->setTrigger("Run");
    rt.runFrame();
    EXPECT_EQ(animator->currentStateName(), "Run");
    rt.runFrame();  // one transition per frame: Run is played before the waiting Climb takes it on
    EXPECT_EQ(animator->currentStateName(), "Jump");
    EXPECT_FALSE(animator->isTriggerSet("Climb"));

    // A reset trigger never fires.
    animator->setTrigger("Fall");
    // Jump has no outgoing transition of its own in this controller, so only an any-state trigger
    // that was still set could move it.
    animator->resetTrigger("Fall");
    rt.runFrame();
    EXPECT_EQ(animator->currentStateName(), "Jump");
}

TEST_F(AnimationTest, BoolTransitionsFollowTheValue) {
    animator->setController(climberController());
    EXPECT_TRUE(animator->getBool("OnGround")) << "start value from the controller";
    animator->setBool("OnGround", false);
    animator->setTrigger("Fall");
    rt.runFrames(3);
    EXPECT_EQ(animator->currentStateName(), "Fall") << "OnGround is false: no landing";
    animator->setBool("OnGround", true);
    rt.runFrame();
    EXPECT_EQ(animator->currentStateName(), "Landed");
    // Landed is left only when OnGround is false, so further frames with it true must change
    // nothing.
    rt.runFrames(3);
    EXPECT_EQ(animator->currentStateName(), "Landed");
    animator->setBool("OnGround", false);
    rt.runFrame();
    EXPECT_EQ(animator->currentStateName(), "Hang");
    // Unlike a trigger, a bool is not used up or flipped by the transition that tested it.
    EXPECT_FALSE(animator->getBool("OnGround"));
}

TEST_F(AnimationTest, AnyStateTransitionLeavesEveryStateButNotItself) {
    for (const char* from : {"Idle", "Run", "Hang", "Jump", "Landed"}) {
        SCOPED_TRACE(from);
        // Setting a new controller on each pass starts from known parameters, OnGround true among
        // them. That is also why Landed survives the frame between play and the trigger.
        animator->setController(climberController());
        ASSERT_TRUE(animator->play(from));
        rt.runFrame();
        animator->setTrigger("Fall");
        rt.runFrame();
        EXPECT_EQ(animator->currentStateName(), "Fall");
    }
    // The death step sets Fall every frame: without "to self" the fall is not restarted.
    animator->setBool("OnGround", false);
    rt.runFrames(5);
    for (int i = 0; i < 5; ++i) {
        animator->setTrigger("Fall");
        rt.runFrame();
    }
    // The last pass of the loop spent one frame in Fall, and 5 + 5 more follow: 11/60 = 0.1833 s.
    // A restart on the repeated trigger would leave it near 1/60.
    EXPECT_NEAR(animator->stateTime(), 11.0f / 60.0f, 1e-4f);
}

TEST_F(AnimationTest, ExitTimeIsNormalizedTimeOfTheSourceClip) {
    auto c = std::make_shared<AnimatorController>();
    c->parameters.push_back({"Go", AnimatorParameterType::Bool});
    // At 60 frames a second, 0.51 s is 30.6 frames and 1.01 s is 60.6, so neither end falls
    // exactly on a frame.
    c->states = {state("Once", 0.51f, false), state("Loop", 1.01f, true), state("End", 1, true)};
    // The last two values switch the exit time on and give it as a fraction of the clip: 1.0 is
    // the end of Once, 0.5 is 0.505 s into Loop. With an exit time set, the empty condition list
    // is valid.
    AnimatorTransition afterOnce{"Once", "Loop", {}, true, 1.0f};
    AnimatorTransition midLoop{"Loop", "End", {{"Go", true}}, true, 0.5f};
    c->transitions = {afterOnce, midLoop};
    animator->setController(c);

    rt.runFrames(31);  // 31 frames reach 0.5167 s, past the end of "Once"
    EXPECT_EQ(animator->currentStateName(), "Once");
    EXPECT_GE(animator->normalizedTime(), 1.0f);
    // The exit point was passed during frame 31, and the transition is taken on the frame after
    // it.
    rt.runFrame();
    ASSERT_EQ(animator->currentStateName(), "Loop");

    // Go turns true after the first pass's exit point: the transition waits for the next pass.
    rt.runFrames(40);  // 0.6833 s into the loop
    animator->setBool("Go", true);
    // Counts from 41 frames already spent in Loop: the one that entered it plus the 40 above. The
    // limit of 200 ends the wait if the transition is never taken, and the state check below then
    // fails.
    int frames = 0;
    while (animator->isInState("Loop") && frames < 200) {
        rt.runFrame();
        ++frames;
    }
    EXPECT_EQ(animator->currentStateName(), "End");
    // The next exit point is 1.515 s (frame 91 of the state); the move happens on the frame after it.
    EXPECT_EQ(41 + frames, 92);
}

TEST_F(AnimationTest, EventsFireOncePerPassAndAgainOnEveryLoop) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {state("Hang", 0.51f, true), state("Climb", 0.51f, false)};
    // Listed out of time order on purpose: the calls must follow the clip's clock, not the order
    // of this list.
    c->states[0].clip.events = {{0.26f, "PullUpDone"}, {0.0f, "Start"}};
    c->states[1].clip.events = {{0.2f, "ClimbEnded"}};
    c->parameters.push_back({"Climb", AnimatorParameterType::Trigger});
    c->transitions = {onTrigger("Hang", "Climb", "Climb")};
    animator->setController(c);

    std::vector<std::pair<std::string, int>> calls;
    // Notes the frame of each call, so the test can check when an event fired as well as how
    // often. The handlers keep a reference to calls, so no frame may run after that vector is
    // gone.
    auto record = [&](const platform::AnimationEventArg& arg) {
        EXPECT_EQ(&arg.object, root);
        calls.emplace_back(arg.event.operation, platform::Time::frameCount());
    };
    animator->setEventHandler("PullUpDone", record);
    animator->setEventHandler("Start", record);
    animator->setEventHandler("ClimbEnded", record);

    // Fifty frames stop short of the third pass, which would begin at 1.02 s, on frame 62, and add
    // another Start.
    rt.runFrames(50);
    // Time 0 counts on the first frame; 0.26 s is first passed on frame 16, the second pass starts at
    // 0.51 s (frame 31) and passes 0.77 s on frame 47.
    const std::vector<std::pair<std::string, int>> loop = {
        {"Start", 1}, {"PullUpDone", 16}, {"Start", 31}, {"PullUpDone", 47}};
    EXPECT_EQ(calls, loop);

    calls.clear();
    animator->setTrigger("Climb");
    // 120 frames are 2 s, almost four lengths of the 0.51 s clip. If it wrapped round, ClimbEnded
    // at 0.2 s would be recorded four times instead of once.
    rt.runFrames(120);  // the clip ends and the state stays on its last frame
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "ClimbEnded");
}

TEST_F(AnimationTest, EventsGoToTheNamedHandlerThenTheDispatchersElseAWarning) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {state("A", 1, false)};
    // The four events at time 0 fall in the first frame and try each kind of receiver in turn. The
    // second Nobody, at 0.1 s, still falls within the ten frames and tests that the warning is not
    // repeated.
    c->states[0].clip.events = {
        {0, "Named"}, {0, "Routed"}, {0, "Registry"}, {0, "Nobody"}, {0.1f, "Nobody"}};
    animator->setController(c);
    std::vector<std::string> seen;
    animator->setEventHandler("Named",
                              [&](const platform::AnimationEventArg&) { seen.push_back("handler"); });
    // The return value says whether the event was taken; false passes it on to the default
    // dispatcher. The Named branch records a call that must not happen, since a named handler ends
    // the search.
    animator->setEventDispatcher([&](std::string_view op, const platform::AnimationEventArg&) {
        if (op == "Named") seen.push_back("dispatcher took Named");
        if (op != "Routed") return false;
        seen.push_back("dispatcher");
        return true;
    });
    // This last fallback is set on the scene's animation system, not on the animator. Nobody is
    // turned down here too, which leads to the warning.
    engine::AnimationSystem::of(rt.scene())
        .setDefaultDispatcher([&](std::string_view op, const platform::AnimationEventArg& arg) {
            if (op != "Registry") return false;
            seen.push_back("registry on " + arg.object.name());
            return true;
        });

    engine::LogCapture log;
    rt.runFrames(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"handler", "dispatcher", "registry on Climber"}));
    int warnings = 0;
    // The comparison adds 1 for each matching line, so warnings is the number of lines that name
    // the operation.
    for (const auto& line : log.lines()) warnings += line.text.find("'Nobody'") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "no receiver is reported once, not on every event";
}

TEST_F(AnimationTest, KeyframesMoveChildObjectsFoundByPath) {
    platform::SceneObject* arm = rt.scene().createObject("Arm", root);
    platform::SceneObject* left = rt.scene().createObject("leftHand", arm);
    platform::SceneObject* right = rt.scene().createObject("rightHand", root);
    // A position no key mentions, so any write to it by the rotation-only track would show.
    right->transform().setLocalPosition({7, 7, 7});

    auto c = std::make_shared<AnimatorController>();
    c->states = {state("Reach", 1, false)};
    // Track paths start below the animator's object: Arm/leftHand is found under Climber without
    // naming Climber itself.
    platform::AnimationTrack leftTrack{
        "Arm/leftHand",
        {{0, {0, 0, 0}}, {1, {2, 4, 0}}},
        {{0, Quaternion::identity()}, {1, Quaternion::AngleAxis(90, {0, 0, 1})}}};
    platform::AnimationTrack rightTrack{"rightHand", {}, {{0.5f, Quaternion::AngleAxis(30, {0, 1, 0})}}};
    c->states[0].clip.tracks = {leftTrack, rightTrack};
    animator->setController(c);

    rt.runFrames(30);  // 0.5 s
    // Halfway between the keys at 0 and 1 s: (2, 4, 0) gives (1, 2, 0), and 90 degrees gives 45.
    const Vector3 p = left->transform().localPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p.y, 2.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(left->transform().localRotation(), Quaternion::identity()), 45.0f, 0.1f);
    EXPECT_TRUE(right->transform().localPosition() == (Vector3{7, 7, 7})) << "a track without position keys";
    EXPECT_NEAR(Quaternion::Angle(right->transform().localRotation(), Quaternion::identity()), 30.0f, 0.1f);

    // Slow motion slows the clip; past its end the last keys hold.
    platform::Time::setTimeScale(0.5f);
    // At half speed 30 frames add 0.25 s, so the clip stands at 0.75 s and x is 0.75 * 2 = 1.5.
    rt.runFrames(30);
    EXPECT_NEAR(left->transform().localPosition().x, 1.5f, 1e-3f);
    platform::Time::setTimeScale(1.0f);
    // Back at full speed, 60 frames carry the clock to 1.75 s, well past the 1 s clip, so the
    // final keys must hold. The time scale is a static setting, hence the reset before these
    // frames.
    rt.runFrames(60);
    EXPECT_TRUE(left->transform().localPosition() == (Vector3{2, 4, 0}));
}

// Every channel is written before the objects are marked moved, each once: world poses, and the
// versions that tell observers (physics, layout) something moved, must still follow every key, also
// for a bound object moved out from under another bound object.
TEST_F(AnimationTest, EveryAnimatedObjectIsSeenMovedOnceItsKeysAreWritten) {
    platform::SceneObject* arm = rt.scene().createObject("Arm", root);
    platform::SceneObject* hand = rt.scene().createObject("Hand", arm);
    platform::SceneObject* finger = rt.scene().createObject("Finger", hand);  // not animated itself
    // Outside the animator's tree and far off on x, so the later move under it is plain in the
    // hand's world position.
    platform::SceneObject* elsewhere = rt.scene().createObject("Elsewhere");
    elsewhere->transform().setPosition({100, 0, 0});

    auto c = std::make_shared<AnimatorController>();
    c->states = {state("Swing", 2, false)};
    // Both tracks change steadily for 2 s, while the loop below ends at 1 s. The keyed values
    // therefore differ on every checked frame and a version that stays the same is an error.
    c->states[0].clip.tracks = {{"Arm",
                                 {{0, {0, 0, 0}}, {2, {0, 2, 0}}},
                                 {{0, Quaternion::identity()}, {2, Quaternion::AngleAxis(90, {0, 0, 1})}}},
                                {"Arm/Hand", {{0, {1, 0, 0}}, {2, {3, 0, 0}}}, {}}};
    animator->setController(c);

    // The first frame applies the opening keys, so the versions read next are a baseline for the
    // animated pose rather than for object creation.
    rt.runFrames(1);
    std::uint64_t seen[3] = {arm->transform().worldVersion(), hand->transform().worldVersion(),
                             finger->transform().worldVersion()};
    for (int frame = 2; frame <= 60; ++frame) {
        rt.runFrames(1);
        const platform::SceneObject* objects[3] = {arm, hand, finger};
        // The finger has no track, so its version can change only because a parent moved.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(objects[i]->transform().worldVersion(), seen[i])
                << objects[i]->name() << " frame " << frame;
            seen[i] = objects[i]->transform().worldVersion();
        }
        // The hand's world point is the arm's new pose applied to the hand's new keyed offset.
        EXPECT_GT(hand->transform().localPosition().x, 1.0f);
        // Worked out from the arm's pose independently of the hand's own world position. At frame
        // 60, relative to the root, the arm is at (0, 1) turned 45 degrees and the hand's offset
        // is 2, giving about (1.414, 2.414).
        const Vector3 expected = arm->transform().transformPoint(hand->transform().localPosition());
        const Vector3 got = hand->transform().position();
        EXPECT_NEAR(got.x, expected.x, 1e-4f);
        EXPECT_NEAR(got.y, expected.y, 1e-4f);
        EXPECT_NEAR(finger->transform().position().y, got.y, 1e-5f) << "the finger follows the hand";
    }

    // The hand moves under another parent: its own keys must still mark it.
    hand->transform().setParent(elsewhere, false);
    // This frame absorbs the version change caused by the new parent. Only then can a difference
    // on the next frame be credited to the keys.
    rt.runFrames(1);
    const std::uint64_t version = hand->transform().worldVersion();
    rt.runFrames(1);
    EXPECT_NE(hand->transform().worldVersion(), version);
    EXPECT_NEAR(hand->transform().position().x, 100 + hand->transform().localPosition().x, 1e-4f);
}

TEST_F(AnimationTest, CopiesOfATemplateAnimateTheirOwnHands) {
    platform::SceneObject* tmpl = rt.scene().createTemplate("ClimberTemplate");
    platform::SceneObject* hand = rt.scene().createTemplateChild("leftHand", *tmpl);
    // The animator sits on the template, and its track names the hand by path, so each copy has to
    // find its own leftHand.
    auto* a = tmpl->addComponent<Animator>();
    auto c = std::make_shared<AnimatorController>();
    c->states = {state("Reach", 1, false)};
    c->states[0].clip.tracks = {{"leftHand", {{0, {0, 0, 0}}, {1, {0, 10, 0}}}, {}}};
    a->setController(c);

    platform::SceneObject* first = rt.scene().instantiate(*tmpl);
    rt.runFrames(30);
    platform::SceneObject* second = rt.scene().instantiate(*tmpl);
    rt.runFrames(30);
    // The first copy has played 60 frames, the full 1 s, and reaches 10. The second joined 30
    // frames later, so at 0.5 s it stands at 5: the copies share neither clock nor hand.
    EXPECT_NEAR(first->findChild("leftHand")->transform().localPosition().y, 10.0f, 1e-3f);
    EXPECT_NEAR(second->findChild("leftHand")->transform().localPosition().y, 5.0f, 1e-3f);
    // Sixty frames have run, yet the template's own hand has not moved: a template is not
    // animated.
    EXPECT_TRUE(hand->transform().localPosition() == Vector3::zero());
}

TEST_F(AnimationTest, BadDefinitionsAreReportedAndTheirTransitionsIgnored) {
    auto c = climberController();
    // Four separate mistakes, matching the count from validate: a target state that does not
    // exist, a parameter that was never declared, a transition with neither condition nor exit
    // time, and an event at 5 s in a 1 s clip.
    c->transitions.push_back(onTrigger("Idle", "Nowhere", "Run"));
    c->transitions.push_back(onTrigger("Idle", "Run", "Sprint"));
    c->transitions.push_back(AnimatorTransition{"Idle", "Jump"});
    c->states[0].clip.events = {{5.0f, "Late"}};
    EXPECT_EQ(c->validate().size(), 4u);

    // The capture must begin before setController, which is where the bad definitions are logged.
    engine::LogCapture log;
    animator->setController(c);
    EXPECT_TRUE(log.contains("'Nowhere' does not exist", platform::LogLevel::Warning));
    EXPECT_TRUE(log.contains("'Sprint' does not exist"));
    rt.runFrame();
    EXPECT_EQ(animator->currentStateName(), "Idle") << "the transition without conditions was ignored";

    // Sprint is set twice to show that an unknown trigger is reported once. OnGround does exist
    // but is a bool, so it gets a message of its own.
    animator->setTrigger("Sprint");
    animator->setTrigger("Sprint");
    animator->setTrigger("OnGround");
    EXPECT_FALSE(animator->getBool("Sprint"));
    int sprint = 0;
    for (const auto& line : log.lines()) sprint += line.text.find("no such trigger") != std::string::npos;
    EXPECT_EQ(sprint, 1);
    EXPECT_TRUE(log.contains("'OnGround': it is not a trigger"));
    // Setting Sprint must not bring its ignored transition back to life, so the animator is still
    // in Idle after another frame.
    rt.runFrame();
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

}  // namespace
