/*
 * Judges what a landed arrow or a touched collider means for the climber and leaves the outcome in
 * flags and small records. `ShotLanded` has `judgeLanding` measure the hold against the midpoint
 * of the hands, then stores the accepted hold for the climb; `HandleTrigger` turns object tags
 * into death, fall, finish and pick-up results. `isClimbing` links separate landings, since while
 * it is set each further arrow is refused. The registration at the end exposes the settings to
 * design data and the flags as readable state.
 */
#include "game/climber/character.h"

#include "game/climber/character_observer.h"
#include "game/common/haptic_pulse.h"
#include "game/common/scene_object_extensions.h"
#include "game/common/splashable.h"
#include "game/hazards/lava.h"
#include "game/powerups/power_up.h"
#include "game/session/constants.h"
#include "game/session/game_manager.h"
#include "platform/registry.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace game {

// The midpoint of the two hands: with the left at x = 4 and the right at x = 2, the walk goes half
// of 2 from the right hand and ends at 3. Both hands are used without a null test, which is why
// they are registered as required.
platform::Vector3 Character::handsPivot() const {
    const platform::Vector3 l = leftHand->transform().position();
    const platform::Vector3 r = rightHand->transform().position();
    const platform::Vector3 d = l - r;
    // Written as a walk from the right hand so that coincident hands give that hand, not NaN.
    const float len = d.magnitude();
    return len > 0.0f ? r + d / len * len * 0.5f : r;
}

// The vector from the climber's position to the hands, with z dropped so that placing the body by
// it leaves its depth alone.
platform::Vector3 Character::offset() const {
    platform::Vector3 o = handsPivot() - transform()->position();
    o.z = 0;
    return o;
}

// A wrong jump counts as accepted because the climber does leap for the hold, so true here does
// not mean that the climb succeeds.
bool LandingJudgement::accepted() const {
    return verdict == LandingVerdict::FirstClimb || verdict == LandingVerdict::Climb ||
           verdict == LandingVerdict::WrongJump;
}

// The results are string literals, so the view stays valid however long it is kept.
std::string_view LandingJudgement::reason() const {
    switch (verdict) {
        case LandingVerdict::Busy:
            return "refused: a climb is under way";
        case LandingVerdict::NotAbove:
            return "refused: not above the hands";
        case LandingVerdict::TooClose:
            return "refused: too close";
        case LandingVerdict::OutOfReachFromGround:
            return "refused: out of reach from the ground";
        case LandingVerdict::FirstClimb:
            return "first climb";
        case LandingVerdict::Climb:
            return "climb";
        case LandingVerdict::WrongJump:
            return "wrong jump";
    }
    // Reached by a verdict that has no case above.
    return "";
}

// Changes nothing and only classifies the hold. With hands at (0, 2), a hold at (3, 6) and equal
// depth, the distance is 4 from the ground and 5 when hanging; with a maximum of 4.5 that is a
// first climb in the one case and a wrong jump in the other.
LandingJudgement Character::judgeLanding(platform::Vector3 p) const {
    if (isClimbing) return {LandingVerdict::Busy, 0.0f};
    const float c = transform()->position().z;
    const platform::Vector3 h = handsPivot();
    // The first climb runs under the hold before jumping: on the ground only the height counts.
    const float d = isOnGround ? platform::Vector3::Distance({p.x, h.y, c}, p)
                               : platform::Vector3::Distance({h.x, h.y, c}, p);
    // A hold level with the hands is refused, and the negated form also refuses a NaN height,
    // which `p.y <= h.y` would let through.
    if (!(p.y > h.y)) return {LandingVerdict::NotAbove, d};
    if (d <= minJumpDistance) return {LandingVerdict::TooClose, d};
    // The limits differ at the edge: a distance exactly equal to `maxJumpDistance` is out of reach
    // from the ground but a normal climb when hanging. Exactly `minJumpDistance` is too close in
    // both cases.
    if (isOnGround)
        return {d < maxJumpDistance ? LandingVerdict::FirstClimb : LandingVerdict::OutOfReachFromGround, d};
    // Hanging, a hold beyond reach is still taken: the climber leaps for it and falls.
    return {d > maxJumpDistance ? LandingVerdict::WrongJump : LandingVerdict::Climb, d};
}

void Character::ShotLanded(Arrow& arrow) {
    // Filled in before judging, so refused shots leave a record too, with the limits that applied
    // at that moment.
    lastLanding = {platform::Time::frameCount(), &arrow, 0.0f, minJumpDistance, maxJumpDistance, false, ""};
    const platform::Vector3 p = arrow.holdPoint(transform()->position().z);
    const LandingJudgement j = judgeLanding(p);
    lastLanding.distance = j.distance;
    lastLanding.reason = j.reason();
    if (!j.accepted()) return;
    if (j.verdict == LandingVerdict::WrongJump) WrongJump = true;
    // Set at once, so a second arrow that lands before the climb has begun is judged Busy and
    // cannot replace the stored hold.
    isClimbing = true;
    shotLanded = {true, p, &arrow};
    lastLanding.accepted = true;
}

// The tag checks are independent, so one object can trigger several: lava that is also splashable
// splashes first and then kills. The splash must stay ahead of the lava branch, which sets
// `isOnGround` and would suppress it.
void Character::HandleTrigger(platform::Collider& other) {
    platform::SceneObject& o = *other.gameObject();
    // A restart clicked before the physics step leaves the old level (its risen lava, its arrows and
    // pick-ups) in the scene until the frame ends; the new climber must not die in it.
    if (IsLeavingScene(o)) return;

    if (ISplashable* splash = splashableOn(o); splash && !isOnGround) {
        if (auto* first = o.getComponent<platform::Collider>())
            splash->MakeSplash(first->closestPointOnBounds(transform()->position()));
        hapticPulse(2);
    }
    if (o.compareTag(Constants::ArrowTag)) {
        die = true;
        hapticPulse(2);
    }
    // Touching the ground while already standing on it is not a fall.
    if (o.compareTag(Constants::GroundTag) && !isOnGround) FellOnGround = true;
    if (o.compareTag(Constants::FinishTag)) {
        GameFinished = {true, o.transform().position()};
        other.setEnabled(false);  // the finish reports itself once; a level reset enables it again
    }
    // The `enabled` test makes a repeated trigger from a collected pick-up do nothing, so the
    // bonus is not used twice.
    if (o.compareTag(Constants::BonusTag) && other.enabled()) {
        if (PowerUp* bonus = o.getComponent<PowerUp>()) bonus->UsePowerUp();
        other.setEnabled(false);  // a pick-up is collected once, even while it stays in the scene
        hapticPulse(1);
    }
    if (o.compareTag(Constants::LavaTag)) {
        die = true;
        if (platform::Rigidbody* body = rb.get()) {
            // The tween runs on after this call returns, so its lambdas hold a Ref and test it
            // each time in case the body is destroyed meanwhile.
            platform::Ref<platform::Rigidbody> ref = body;
            platform::Tween::to([ref] { return ref ? ref->drag() : 0.0f; },
                                [ref](float v) {
                                    if (ref) ref->setDrag(v);
                                },
                                10.0f, 1.0f, body);
        }
        if (Lava* lava = o.getComponent<Lava>())
            if (Shark* shark = lava->shark.get()) shark->MoveToTarget(*gameObject());
        // Marked on the ground as well, so the death step freezes the body where it is.
        isOnGround = true;
        // Raised here because the ground check above no longer raises it once `isOnGround` is
        // true.
        FellOnGround = true;
    }
}

void Character::PlayHangParticle(platform::Vector3 pos) {
    if (platform::ParticleSystem* fx = HangParticle.get()) {
        fx->setPosition(pos);
        fx->play();
    }
}

// Makes this climber and its observer the ones the game manager refers to; without a manager that
// step is skipped.
void Character::onAwake() {
    if (GameManager* gm = GameManager::Instance.get()) {
        gm->character = this;
        gm->characterObserver = observer.get();
    }
    // Detached so the effect stays where it was played while the climber moves on.
    if (platform::ParticleSystem* fx = HangParticle.get()) fx->transform()->setParent(nullptr, true);
}

// The effect was detached in `onAwake`, so it no longer goes away with the climber's own hierarchy
// and has to be destroyed explicitly.
void Character::onDestroy() {
    if (platform::ParticleSystem* fx = HangParticle.get()) scene()->destroy(fx->gameObject());
}

HF_REGISTER_COMPONENT(Character, [](auto& t) {
    t.field("leftHand", &Character::leftHand).required();
    t.field("rightHand", &Character::rightHand).required();
    t.field("minJumpDistance", &Character::minJumpDistance);
    t.field("maxJumpDistance", &Character::maxJumpDistance);
    t.field("rb", &Character::rb).required();
    t.field("animator", &Character::animator).required();
    // Left optional, unlike the hands, body, animator and observer, so each use of the effect
    // tests for null first.
    t.field("HangParticle", &Character::HangParticle);
    t.field("CoinsAddValueForOneClimb", &Character::CoinsAddValueForOneClimb);
    t.field("CoinsAddValueForClimbDone", &Character::CoinsAddValueForClimbDone);
    t.field("runSpeed", &Character::runSpeed);
    t.field("jumpDelay", &Character::jumpDelay);
    t.field("wrongJumpDelay", &Character::wrongJumpDelay);
    t.field("jumpEndDelay", &Character::jumpEndDelay);
    t.field("initJumpSpeed", &Character::initJumpSpeed);
    t.field("wrongJumpSpeed", &Character::wrongJumpSpeed);
    t.field("JumpSpeed", &Character::JumpSpeed);
    t.field("finalTurnDuration", &Character::finalTurnDuration);
    t.field("SequenceStopEpsilon", &Character::SequenceStopEpsilon);
    t.field("observer", &Character::observer).required();
    t.state("isOnGround", &Character::isOnGround);
    t.state("FellOnGround", &Character::FellOnGround);
    t.state("isClimbing", &Character::isClimbing);
    t.state("looksRight", &Character::looksRight);
    t.state("die", &Character::die);
    t.state("WrongJump", &Character::WrongJump);
    t.state("pullUpDone", &Character::pullUpDone);
    t.state("finalClimbDone", &Character::finalClimbDone);
    t.state("finalStandUpDone", &Character::finalStandUpDone);
    t.state("LastSequence", &Character::LastSequence);
    // Lambdas are used from here on because a member pointer cannot reach inside a nested struct.
    t.state("GameFinishedFlag", [](const Character& c) { return c.GameFinished.flag; });
    t.state("GameFinishedPosition", [](const Character& c) { return c.GameFinished.position; });
    t.state("shotLandedFlag", [](const Character& c) { return c.shotLanded.flag; });
    t.state("shotLandedPoint", [](const Character& c) { return c.shotLanded.holdPoint; });
    t.state("shotLandedArrow", [](const Character& c) { return c.shotLanded.arrow; });
    // Computed from the hands at each read, not stored, so it follows them as they move.
    t.state("handsPivot", [](const Character& c) { return c.handsPivot(); });
    t.state("lastLandingFrame", [](const Character& c) { return c.lastLanding.frame; });
    t.state("lastLandingArrow", [](const Character& c) { return c.lastLanding.arrow; });
    t.state("lastLandingDistance", [](const Character& c) { return c.lastLanding.distance; });
    t.state("lastLandingMin", [](const Character& c) { return c.lastLanding.minDistance; });
    t.state("lastLandingMax", [](const Character& c) { return c.lastLanding.maxDistance; });
    t.state("lastLandingAccepted", [](const Character& c) { return c.lastLanding.accepted; });
    t.state("lastLandingReason", [](const Character& c) { return c.lastLanding.reason; });
});

}  // namespace game
