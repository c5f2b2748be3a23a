// The climbing figure's body: where its hands are, which freshly stuck arrows it will jump to, and what
// its trigger colliders touch. It starts no movement itself: physics callbacks only write the flags and
// the two hand-off records below, and the climb controller acts on them in its next frame update.
#pragma once

#include <string>
#include <string_view>

#include "game/crossbow/arrow.h"
#include "platform/animation.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace game {

class CharacterObserver;

/// The finish was touched: where the final climb goes.
struct GameFinishedRecord {
    bool flag = false;           ///< set by the finish contact, emptied by the controller
    platform::Vector3 position;  ///< world position of the finish object
};

/// An accepted landing waiting for the controller.
struct ShotLandedRecord {
    bool flag = false;            ///< set by an accepted landing, emptied by the controller
    platform::Vector3 holdPoint;  ///< where the hands' pivot goes
    platform::Ref<Arrow> arrow;   ///< the arrow that became the hold
};

/// What the landing rule made of the last arrow that stuck in the wall (kept for the state dump).
struct LandingDecision {
    int frame = 0;               ///< frame of the decision; 0 before the first landing
    platform::Ref<Arrow> arrow;  ///< the arrow that landed
    float distance = 0;          ///< the distance the rule measured (0 when refused before measuring)
    float minDistance = 0;       ///< the lower limit it was compared with
    float maxDistance = 0;       ///< the upper limit (the reach)
    bool accepted = false;       ///< taken as the next hold
    std::string reason;          ///< "first climb", "climb", "wrong jump", or why it was refused
};

/// What the landing rule makes of a hold point.
enum class LandingVerdict {
    Busy,                  ///< refused: a climb is under way
    NotAbove,              ///< refused: the hold is not above the hands
    TooClose,              ///< refused: within the smallest jump of the hands
    OutOfReachFromGround,  ///< refused: on the ground, higher than the reach
    FirstClimb,            ///< taken: run under it and jump up from the ground
    Climb,                 ///< taken: jump to it from the hold the hands are on
    WrongJump,             ///< taken while hanging although beyond reach: the climber leaps and falls
};

/// A verdict with the distance the rule measured (0 when it refused before measuring).
struct LandingJudgement {
    LandingVerdict verdict = LandingVerdict::Busy;
    float distance = 0;

    /// Taken as the next hold (a wrong jump is taken too).
    bool accepted() const;
    /// The words the state dump shows: "first climb", "climb", "wrong jump", or why it was refused.
    std::string_view reason() const;
};

/// The climber's body and landing rules.
class Character : public platform::ComponentOf<Character> {
  public:
    static constexpr std::string_view TypeName = "Character";

    // Design-time settings (template data).
    platform::Ref<platform::SceneObject> leftHand;
    platform::Ref<platform::SceneObject> rightHand;
    float minJumpDistance = 0;  ///< a hold must lie farther than this from the hands
    float maxJumpDistance = 0;  ///< the reach
    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::ParticleSystem> HangParticle;  ///< played at every hold reached
    int CoinsAddValueForOneClimb = 0;
    int CoinsAddValueForClimbDone = 0;
    float runSpeed = 0;
    float jumpDelay = 0;
    float wrongJumpDelay = 0;  // kept for the data; nothing reads it
    float jumpEndDelay = 0;
    float initJumpSpeed = 0;
    float wrongJumpSpeed = 0;
    float JumpSpeed = 0;
    float finalTurnDuration = 0;  // kept for the data; nothing reads it
    float SequenceStopEpsilon = 0;
    platform::Ref<CharacterObserver> observer;

    // Run-time flags.
    bool isOnGround = true;
    bool FellOnGround = false;
    bool isClimbing = false;
    bool looksRight = true;
    bool die = false;
    bool WrongJump = false;
    bool pullUpDone = false;
    bool finalClimbDone = false;
    bool finalStandUpDone = false;
    bool LastSequence = false;

    // Hand-off records, read and emptied by the controller's frame update.
    GameFinishedRecord GameFinished;
    ShotLandedRecord shotLanded;

    /// The last decision of ShotLanded.
    LandingDecision lastLanding;

    /// Midpoint of the two hands in world space.
    platform::Vector3 handsPivot() const;
    /// handsPivot minus the climber's position, with z = 0.
    platform::Vector3 offset() const;

    /// The landing rule for a hold at `holdPoint` as the climber is now, changing nothing: ShotLanded acts
    /// on it, and the aim's landing marker shows it before the shot.
    LandingJudgement judgeLanding(platform::Vector3 holdPoint) const;
    /// An arrow has just stuck in a wall (its hasLanded is already set): maybe take it as the next hold.
    void ShotLanded(Arrow& arrow);
    /// Reacts to a trigger contact of the root or (through CharacterCollisionCallback) a child collider.
    void HandleTrigger(platform::Collider& other);
    /// Moves the hang effect to `pos` and plays it.
    void PlayHangParticle(platform::Vector3 pos);

    void onAwake() override;
    void onTriggerEnter(platform::Collider& other) override { HandleTrigger(other); }
    void onDestroy() override;
};

}  // namespace game
