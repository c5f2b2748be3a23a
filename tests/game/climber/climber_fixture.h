// The session scene with a real climber skin: body, hands, controller, a small animation controller whose
// clips raise the climber's events, and helpers to stick landed arrows into the wall.
#pragma once

#include <memory>
#include <string>

#include "engine/motion/animation_system.h"
#include "game/climber/character.h"
#include "game/climber/character_animation_callbacks.h"
#include "game/climber/character_collision_callback.h"
#include "game/climber/character_observer.h"
#include "game/crossbow/arbalet.h"
#include "game/crossbow/arrow.h"
#include "game/session/constants.h"
#include "game/session/session_fixture.h"
#include "platform/animation.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace testgame {

// Clip lengths of the test controller, in seconds.
constexpr float PullUpAt = 0.2f;      // into the jump clip
// The victory clip raises this event before the one for standing up, and both fall within its one
// second.
constexpr float ClimbEndedAt = 0.3f;  // into the victory clip
constexpr float StandUpAt = 0.6f;     // into the victory clip

// Builds a state and a clip that share one name. Each event is a pair of seconds into the clip and
// the operation to call; the remaining event arguments stay empty or zero.
inline AnimatorState clipState(std::string name, float duration, bool loop,
                               std::vector<std::pair<float, std::string>> events = {}) {
    AnimatorState s;
    // Copied before the next line moves the string away.
    s.name = name;
    s.clip.name = std::move(name);
    s.clip.duration = duration;
    s.clip.loop = loop;
    for (auto& [t, op] : events) s.clip.events.push_back({t, op, "", 0, 0});
    return s;
}

// Builds a controller with six states, each entered by its own trigger. The tests rely on its
// event times: a climb waits for PullUpDone, 0.2 s into the 0.4 s jump clip.
inline std::shared_ptr<AnimatorController> testClimberController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "TestClimber";
    for (const char* trigger : {"Run", "Fall", "Climb", "Jump", "Victory", "Reset"})
        c->parameters.push_back({trigger, AnimatorParameterType::Trigger});
    // Starts out true, and none of the transitions below test it.
    c->parameters.push_back({"OnGround", AnimatorParameterType::Bool, true});
    c->states = {clipState("Idle", 1, true),
                 clipState("Run", 0.5f, true),
                 clipState("Hang", 1, true),
                 clipState("Jump", 0.4f, false, {{PullUpAt, "PullUpDone"}}),
                 clipState("Victory", 1, false, {{ClimbEndedAt, "ClimbEnded"}, {StandUpAt, "StandUpEnded"}}),
                 clipState("Fall", 1, false)};
    // Makes a transition that names no source state and fires on one trigger. Allowing a
    // transition to itself lets a repeated trigger restart its clip, so a second jump can raise
    // its event again.
    auto any = [](std::string to, std::string trigger) {
        AnimatorTransition t;
        t.to = std::move(to);
        t.conditions.push_back({std::move(trigger), true});
        t.canTransitionToSelf = true;
        return t;
    };
    // The arguments are state first, then trigger. They differ in one case: the Climb trigger
    // leads to the Hang state.
    c->transitions = {any("Idle", "Reset"), any("Fall", "Fall"), any("Run", "Run"),
                      any("Hang", "Climb"), any("Jump", "Jump"), any("Victory", "Victory")};
    return c;
}

// Tests call buildClimber() first, since the pointers at the end of the class are null until it
// has run. The helpers then land arrows directly on the character and step the runtime frame by
// frame, so no shot has to be aimed or flown.
class ClimberFixture : public SessionFixture {
  protected:
    /// Builds the session scene with the climber as every character skin, then runs the first frame.
    void buildClimber(int arrowAllowance = 10) {
        build();
        sound->fallSound = clip("Fall");
        sound->jumpSounds = {clip("Jump")};
        // Landed arrows sit on a layer the climber's colliders never meet.
        Physics::ignoreLayerCollision(Constants::IgnorePlayerLayer, Constants::PlayerBody);
        installEventDispatcher();
        SceneObject* tmpl = climberTemplate();
        // All character skins share one template, so the same climber spawns whichever skin is
        // selected.
        for (ShopItemData& item : data->shopItems[shopTabsTypes::Charactetr].TabData)
            item.itemTemplate = TemplateRef{tmpl->name(), tmpl};
        for (const TemplateRef& level : data->Levels)
            level.get()->getComponent<LevelInfo>()->arrowCount = arrowAllowance;

        // This crossbow has no anchor, pivot or preview path, because these tests place landed
        // arrows themselves.
        SceneObject* crossbowObject = scene.createObject("Crossbow");
        crossbow = crossbowObject->addComponent<Arbalet>();
        gm->arbalet = crossbow;
        rt.runFrame();  // builds the level and spawns the climber
        // The climber exists only after the frame above has run. A failed assertion here leaves
        // this function, and when that happens during SetUp, googletest skips the test body, so no
        // test runs with null pointers.
        c = dynamic_cast<Character*>(gm->character.get());
        ASSERT_NE(c, nullptr);
        obs = dynamic_cast<CharacterObserver*>(gm->characterObserver.get());
        ASSERT_NE(obs, nullptr);
        // Set directly, without going through the session's start.
        gm->gameActive = true;
    }

    /// Animation events call the registered operations by name, as the data loader sets it up.
    void installEventDispatcher() {
        // Routes each event to the object it names, looking the operation up by its name. The
        // operation receives an empty argument, so the event's own string and numbers are not
        // passed on.
        engine::AnimationSystem::of(scene).setDefaultDispatcher(
            [](std::string_view operation, const AnimationEventArg& arg) {
                return Registry::instance().callOnObject(arg.object, operation, OpArg{});
            });
    }

    // Builds the skin as a template with its references wired by hand. Collider sizes, distances
    // and delays are chosen to fit the constants at the end of the class, which the tests also
    // compute with.
    SceneObject* climberTemplate() {
        SceneObject* root = scene.createTemplate("Climber");
        root->setTag(std::string(Constants::PlayerTag));
        root->setLayer(Constants::PlayerBody);
        auto* ch = root->addComponent<Character>();
        auto* ob = root->addComponent<CharacterObserver>();
        auto* body = root->addComponent<Rigidbody>();
        // Kinematic and without gravity, the body stays where the climb puts it; tests read
        // gravity being switched on as the start of a fall.
        body->setKinematic(true);
        body->setUseGravity(false);
        auto* trigger = root->addComponent<CapsuleCollider>();
        trigger->setIsTrigger(true);
        trigger->setRadius(0.3f);
        trigger->setHeight(1.8f);
        trigger->setCenter({0, 0.9f, 0});
        SceneObject* left = scene.createTemplateChild("LeftHand", *root);
        // The hands mirror each other, so the point midway between them lies on the body's axis,
        // HandsHeight above the root.
        left->transform().setLocalPosition({-0.2f, HandsHeight, 0});
        SceneObject* right = scene.createTemplateChild("RightHand", *root);
        right->transform().setLocalPosition({0.2f, HandsHeight, 0});
        SceneObject* model = scene.createTemplateChild("Model", *root);
        auto* anim = model->addComponent<Animator>();
        anim->setController(testClimberController());
        model->addComponent<CharacterAnimationCallbacks>();
        SceneObject* feet = scene.createTemplateChild("Feet", *root);
        feet->setLayer(Constants::PlayerBody);
        // The capsule spans 0 to 1.8 in height and this sphere -0.5 to -0.3, which leaves a gap of
        // 0.3 between them.
        feet->transform().setLocalPosition({0, -0.4f, 0});  // below the body's own trigger
        auto* feetTrigger = feet->addComponent<SphereCollider>();
        feetTrigger->setIsTrigger(true);
        feetTrigger->setRadius(0.1f);
        feet->addComponent<CharacterCollisionCallback>();
        SceneObject* fx = scene.createTemplateChild("HangParticle", *root);
        auto* hang = fx->addComponent<ParticleSystem>();
        // Keeps the play count at zero until the climber's code plays the effect, so tests can
        // count arrivals by it.
        hang->setPlayOnAwake(false);

        ch->leftHand = left;
        ch->rightHand = right;
        ch->minJumpDistance = MinJumpDistance;
        ch->maxJumpDistance = MaxJumpDistance;
        ch->rb = body;
        ch->animator = anim;
        ch->HangParticle = hang;
        ch->CoinsAddValueForOneClimb = ClimbCoins;
        ch->CoinsAddValueForClimbDone = FinishCoins;
        ch->runSpeed = 4;
        ch->jumpDelay = 0.1f;
        // The hang time after arrival is 0.25 s, or 15 frames, and tests time deaths and finishes
        // against it.
        ch->jumpEndDelay = HangTime;
        ch->initJumpSpeed = 8;
        // The wrong jump test compares the flight with a literal 5, so change both together.
        ch->wrongJumpSpeed = 5;
        ch->JumpSpeed = 8;
        ch->SequenceStopEpsilon = 0.01f;
        ch->observer = ob;
        ob->setCharacter(ch);
        return root;
    }

    /// A landed arrow at `pos` pointing along `forward`, with its tagged child collider, as a wall hit leaves
    /// it.
    Arrow* stuckArrow(Vector3 pos, Vector3 forward = Vector3::forward()) {
        SceneObject* o = scene.createObject("StuckArrow", arrows);
        o->setLayer(Constants::IgnorePlayerLayer);
        o->transform().setPosition(pos);
        o->transform().setRotation(Quaternion::LookRotation(forward));
        auto* a = o->addComponent<Arrow>();
        // Set by hand because this arrow has neither flown nor hit anything.
        a->hasLanded = true;
        SceneObject* hold = scene.createObject("Hold", o);
        // The tag goes on the child that carries the collider, not on the arrow object itself.
        hold->setTag(std::string(Constants::ArrowTag));
        hold->setLayer(Constants::IgnorePlayerLayer);
        hold->addComponent<SphereCollider>()->setRadius(0.05f);
        return a;
    }

    /// A stuck arrow whose hold point is `h` above-and-beside the hands, at the climber's depth.
    Arrow* arrowFromHands(Vector3 delta) { return stuckArrow(c->handsPivot() + delta); }

    /// Lands an arrow on the climber as the wall contact does.
    void land(Arrow* a) { c->ShotLanded(*a); }

    // Checks the condition before each frame and once more at the end, so a condition that already
    // holds runs no frame, and it must be harmless to call repeatedly. The default limit is 15 s
    // at 60 frames a second.
    template <class F>
    bool runUntil(F done, int limit = 900) {
        for (int i = 0; i < limit && !done(); ++i) rt.runFrame();
        return done();
    }
    // Rounds to whole frames at 60 a second: 0.25 s gives 15.5, cut to 15 frames.
    void runSeconds(float s) {
        for (int i = 0; i < int(s * 60.0f + 0.5f); ++i) rt.runFrame();
    }
    // The tolerance of 0.02 is wider than the stop epsilon of 0.01 set on the climber, so a move
    // that ends just short still counts as hanging there.
    bool hangsAt(Vector3 p) const { return (c->handsPivot() - p).magnitude() < 0.02f; }
    // A handle that is still set counts as busy, so this turns true only once the observer has
    // dropped it and the climbing flag is down.
    bool idle() const { return !obs->ClimbRoutine.valid() && !c->isClimbing; }
    static std::int64_t money() { return AppData::currentMoney(); }

    static constexpr float HandsHeight = 1.5f;
    static constexpr float MinJumpDistance = 0.5f;
    // A hold further from the hands than this makes a wrong jump.
    static constexpr float MaxJumpDistance = 3.0f;
    static constexpr float HangTime = 0.25f;
    static constexpr int ClimbCoins = 10;
    static constexpr int FinishCoins = 50;

    // These point at components owned by the scene.
    Arbalet* crossbow = nullptr;
    Character* c = nullptr;
    CharacterObserver* obs = nullptr;
};

}  // namespace testgame
