// The timed climb sequences of the climb controller. They move the kinematic body in per-frame steps,
// wait for the animation events the clips raise, and award coins on arrival.
#include "game/climber/character.h"
#include "game/climber/character_observer.h"
#include "game/common/saturating.h"
#include "game/feedback/haptic_feedback_controller.h"
#include "game/session/app_data.h"
#include "game/session/constants.h"
#include "game/session/finish.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "game/ui/camera_controller.h"
#include "game/ui/ui_manager.h"
#include "platform/time.h"

namespace game {

namespace {

// A reward that would pass the top of the 64-bit range leaves the stored balance at that top.
void addCoins(int coins) {
    AppData::setCurrentMoney(saturatingAdd(AppData::currentMoney(), coins));
}

// Manager and UI are both optional here, as the camera is in moveCamera(): without them the
// sequence goes on and just shows nothing.
void refreshProgress(bool finalClimb) {
    if (GameManager* gm = GameManager::Instance.get())
        if (Ui_Manager* ui = gm->ui_Manager.get()) ui->RefreshProgressUI(finalClimb);
}

void moveCamera() {
    if (GameManager* gm = GameManager::Instance.get())
        if (CameraController* cam = gm->cameraController.get()) cam->MoveCmaera();
}

// Scales the step by the frame time, so the pace does not depend on the frame rate: at speed 5 and
// a frame of 0.02 s one step covers at most 0.1 units. MoveTowards stops at the target instead of
// overshooting it.
platform::Vector3 stepToward(platform::Vector3 from, platform::Vector3 to, float speed) {
    return platform::Vector3::MoveTowards(from, to, speed * platform::Time::deltaTime());
}

}  // namespace

// Has no end of its own, so whoever starts it must keep the handle and stop it before moving the
// body, or both would write positions to the same body. offset() is read again each frame, so when
// it changes the body shifts and the hands stay on the point.
platform::Routine CharacterObserver::FixHandsPosition(platform::Vector3 point) {
    for (;;) {
        co_await platform::EndOfFrame{};
        Character& c = *character;
        c.rb->movePosition(point - c.offset());
    }
}

// Two movement loops with a wait between them: a level run, then the jump. The closing search
// hands over to whatever comes next.
platform::Routine CharacterObserver::FirstClimb(platform::Vector3 pos) {
    Character& c = *character;
    platform::Animator& anim = *c.animator;
    platform::Rigidbody& rb = *c.rb;

    // Keeps the climber's own height, so the run stays level: from (0, 0, 0) to a hold at (3, 5,
    // 0) it goes to (3, 0, 0).
    const platform::Vector3 dest{pos.x, transform()->position().y, pos.z};
    anim.setBool(Constants::OnGroundCharacterAnimBool, false);
    anim.setTrigger(Constants::RunCharacterAnimTrigger);
    c.isOnGround = false;

    // initDir stays as measured at the start while dir is refreshed after each step; keepsMoving()
    // needs both to notice that a step went past the target.
    platform::Vector3 initDir = dest - transform()->position();
    platform::Vector3 dir = initDir;
    FixLookDirection(pos);
    while (keepsMoving(dir, initDir)) {
        co_await platform::EndOfFrame{};
        rb.movePosition(stepToward(rb.position(), dest, c.runSpeed));
        dir = dest - transform()->position();
    }

    co_await platform::EndOfFrame{};
    anim.setTrigger(Constants::ClimbCharacterAnimTrigger);
    co_await platform::WaitSeconds{c.jumpDelay};

    playJumpSound();
    // The body's goal is the hold less the offset, so that the hands and not the body's origin
    // arrive there: a hold at height 5 with an offset of 1.5 puts the body at 3.5. Both directions
    // are measured anew because the old initDir still points along the ground.
    initDir = dir = (pos - c.offset()) - transform()->position();
    while (keepsMoving(dir, initDir)) {
        co_await platform::EndOfFrame{};
        // The goal is worked out again in each step, so it follows an offset that changes during
        // the clip.
        rb.movePosition(stepToward(rb.position(), pos - c.offset(), c.initJumpSpeed));
        dir = (pos - c.offset()) - transform()->position();
    }

    // Coins are stored now, before the hang time: a death while hanging keeps them.
    c.PlayHangParticle(pos);
    addCoins(c.CoinsAddValueForOneClimb);

    co_await platform::EndOfFrame{};
    const platform::RoutineHandle fixHands = startRoutine(FixHandsPosition(pos));
    refreshProgress(false);

    co_await platform::WaitSeconds{c.jumpEndDelay};
    // The pin must be gone before the search, which can start a sequence that pins or moves the
    // body itself.
    stopRoutine(fixHands);
    anim.setBool(Constants::OnGroundCharacterAnimBool, false);
    SearchFroNextArrow();
}

// Pins the body during the pull-up, flies to the hold, pins it again there and then searches on.
// Unlike the first climb it has no run and waits for a flag instead of a fixed delay.
platform::Routine CharacterObserver::Climb(platform::Vector3 pos) {
    Character& c = *character;
    platform::Animator& anim = *c.animator;
    platform::Rigidbody& rb = *c.rb;

    moveCamera();
    anim.setTrigger(Constants::JumpCharacterAnimTrigger);
    platform::Vector3 initDir = (pos - c.offset()) - transform()->position();
    platform::Vector3 dir = initDir;

    // The body stays put while the pull-up plays.
    platform::RoutineHandle fixHands = startRoutine(FixHandsPosition(transform()->position() + c.offset()));
    co_await platform::WaitUntil{[&c] { return c.pullUpDone; }};

    FixLookDirection(pos);
    stopRoutine(fixHands);
    // The flag is used up here. Left set, it would let the next sequence's wait pass at once, and
    // the body would leave before its pull-up had played.
    c.pullUpDone = false;
    playJumpSound();

    while (keepsMoving(dir, initDir)) {
        co_await platform::EndOfFrame{};
        rb.movePosition(stepToward(rb.position(), pos - c.offset(), c.JumpSpeed));
        dir = (pos - c.offset()) - rb.position();
    }

    anim.setTrigger(Constants::ClimbCharacterAnimTrigger);
    refreshProgress(false);
    // From here the hold itself is the pinned point, no longer the place where the pull-up took
    // place.
    fixHands = startRoutine(FixHandsPosition(pos));
    c.PlayHangParticle(pos);
    addCoins(c.CoinsAddValueForOneClimb);

    co_await platform::WaitSeconds{c.jumpEndDelay};
    stopRoutine(fixHands);
    SearchFroNextArrow();
}

// Flies by physics instead of stepped moves, so it has no arrival test and ends after a fixed
// time.
platform::Routine CharacterObserver::WrongJump(platform::Vector3 pos) {
    Character& c = *character;
    platform::Animator& anim = *c.animator;
    platform::Rigidbody& rb = *c.rb;

    // Only as far as the reach goes, on the way to the hold.
    const platform::Vector3 target = rb.position() + (pos - rb.position()).normalized() * c.maxJumpDistance;
    anim.setTrigger(Constants::JumpCharacterAnimTrigger);
    const platform::Vector3 initDir = (target - c.offset()) - transform()->position();
    anim.setBool(Constants::OnGroundCharacterAnimBool, false);

    const platform::RoutineHandle fixHands =
        startRoutine(FixHandsPosition(transform()->position() + c.offset()));
    // A kinematic body ignores forces, so it has to become dynamic before the push below.
    rb.setKinematic(false);
    co_await platform::WaitUntil{[&c] { return c.pullUpDone; }};

    FixLookDirection(target);
    stopRoutine(fixHands);
    playJumpSound();
    c.pullUpDone = false;

    // Gravity is still off: a straight flight for a moment, then the death step turns it on.
    rb.addForce(initDir.normalized() * c.wrongJumpSpeed, platform::ForceMode::VelocityChange);
    // VelocityChange leaves mass out and the direction is normalized, so the launch adds exactly
    // wrongJumpSpeed. At 10 units per second the flight covers about 2 units in this time.
    co_await platform::WaitSeconds{0.2f};

    // Cleared before Die(), because the death step stops the running sequences and nothing placed
    // after it could be relied on.
    c.isClimbing = false;
    Die();
}

// Lets a running climb finish first, so that two sequences never move the body together, then goes
// through pull-up, flight, victory clip and standing up before it reports the win.
platform::Routine CharacterObserver::FinalClimb(platform::Vector3 pos) {
    Character& c = *character;
    platform::Animator& anim = *c.animator;
    platform::Rigidbody& rb = *c.rb;

    // The x is the one the climber had when the finish was reported, not after the running climb.
    const platform::Vector3 target{transform()->position().x, pos.y, pos.z};
    rb.setFreezeRotation(true);
    if (rb.useGravity()) {
        // Already falling after a death: no win. LastSequence stays set, so nothing else starts.
        c.GameFinished = {};
        co_return;
    }
    if (ClimbRoutine.valid()) co_await platform::WaitRoutine{ClimbRoutine};

    moveCamera();
    anim.setTrigger(Constants::JumpCharacterAnimTrigger);
    // Measured after the wait above, since the climb that just ended has moved the body.
    const platform::Vector3 initDir = (target - c.offset()) - transform()->position();
    platform::Vector3 dir = initDir;

    platform::RoutineHandle fixHands = startRoutine(FixHandsPosition(transform()->position() + c.offset()));
    co_await platform::WaitUntil{[&c] { return c.pullUpDone; }};

    transform()->setEulerAngles({0, 90, 0});
    stopRoutine(fixHands);
    c.pullUpDone = false;
    // No further shot, search or fall sound from here on.
    if (GameManager* gm = GameManager::Instance.get()) gm->gameActive = false;
    playJumpSound();

    while (keepsMoving(dir, initDir)) {
        co_await platform::EndOfFrame{};
        rb.movePosition(stepToward(rb.position(), target - c.offset(), c.JumpSpeed));
        dir = (target - c.offset()) - rb.position();
    }

    c.PlayHangParticle(target);
    if (HapticFeedbackController* haptics = HapticFeedbackController::Instance.get())
        haptics->MakeHapticFeedback(1);
    addCoins(c.CoinsAddValueForClimbDone);
    anim.setTrigger(Constants::VictoryCharacterAnimTrigger);
    // Pins the body where it actually stopped, as the loop ends near the target and not
    // necessarily on it.
    fixHands = startRoutine(FixHandsPosition(transform()->position() + c.offset()));
    // Raised now, so a reset during the win animations still moves on to the next level.
    AppData::setCurrentLevel(nextLevelNumber(AppData::currentLevel()));
    refreshProgress(true);

    co_await platform::WaitUntil{[&c] { return c.finalClimbDone; }};
    // No wait lies between this lift and stopping the pin, so the pin gets no further turn to pull
    // the body back down.
    transform()->translate({0, 0.25f, 0});
    transform()->setEulerAngles({0, 90, 0});
    stopRoutine(fixHands);

    co_await platform::WaitUntil{[&c] { return c.finalStandUpDone; }};
    // Half a turn from the yaw of 90 held during the climb.
    transform()->setEulerAngles({0, -90, 0});

    // Looked up only now, after the long waits; without a manager there is neither a win to report
    // nor a level whose finish could play its particles.
    GameManager* gm = GameManager::Instance.get();
    if (!gm) co_return;
    gm->Won();
    if (LevelInfo* level = gm->currentLevel())
        if (Finish* finish = level->finish.get()) finish->PlayWinParticles();
}

}  // namespace game
