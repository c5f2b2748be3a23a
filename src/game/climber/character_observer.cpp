#include "game/climber/character_observer.h"

#include <limits>

#include "game/climber/character.h"
#include "game/common/scene_object_extensions.h"
#include "game/crossbow/arbalet.h"
#include "game/crossbow/arrow.h"
#include "game/feedback/sound_controller.h"
#include "game/session/constants.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace game {

namespace {

bool gameIsActive() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->gameActive;
}

const std::string Untagged{Constants::UntaggedTag};

}  // namespace

void CharacterObserver::onUpdate() {
    Character& c = *character;

    if (c.GameFinished.flag) {
        c.LastSequence = true;
        startRoutine(FinalClimb(c.GameFinished.position));
        c.GameFinished = {};
    }

    // Never cleared: the death step repeats every frame, stopping whatever a late landing starts.
    if (c.die) Die();

    if (c.shotLanded.flag) {
        if (!ClimbRoutine.valid()) {
            const platform::Vector3 p = c.shotLanded.holdPoint;
            if (c.isOnGround)
                ClimbRoutine = startRoutine(FirstClimb(p));
            else if (c.WrongJump)
                ClimbRoutine = startRoutine(WrongJump(p));
            else
                ClimbRoutine = startRoutine(Climb(p));
            // The used hold is never found again and no longer counts as a flying arrow.
            if (Arrow* arrow = c.shotLanded.arrow.get()) SetTagRecursively(arrow->gameObject(), Untagged);
        }
        c.shotLanded = {};
    }

    if (c.FellOnGround) {
        c.animator->setBool(Constants::OnGroundCharacterAnimBool, true);
        c.FellOnGround = false;
    }

    if (outOfArrows()) GameManager::Instance->GameOver();
}

bool CharacterObserver::outOfArrows() const {
    const Character& c = *character;
    // Anything still under way may yet end the attempt otherwise: a climb or a landing about to start
    // one, the final climb, a death.
    if (c.isClimbing || c.shotLanded.flag || c.GameFinished.flag || c.LastSequence || c.die ||
        ClimbRoutine.running())
        return false;
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->gameActive) return false;
    const LevelInfo* level = gm->currentLevel();
    const Arbalet* crossbow = gm->arbalet.get();
    // The crossbow lets go of its last arrow once it stuck, bounced, fell or expired, and loads no other.
    return level && crossbow && crossbow->ArrowsShot() >= level->arrowCount && !crossbow->currentArrow();
}

void CharacterObserver::Die() {
    Character& c = *character;
    // ClimbRoutine keeps its handle: that keeps the frame update from starting another sequence.
    stopAllRoutines();
    if (gameIsActive())
        if (SoundController* sound = SoundController::Instance.get()) sound->PlaySound(sound->fallSound);
    c.animator->setTrigger(Constants::FallCharacterAnimTrigger);
    // Dying hanging falls; dying on the ground (or in the lava) freezes where it is.
    c.rb->setUseGravity(!c.isOnGround);
    c.rb->setKinematic(c.isOnGround);
    if (GameManager* gm = GameManager::Instance.get()) gm->GameOver();
}

void CharacterObserver::SearchFroNextArrow() {
    Character& c = *character;
    ClimbRoutine = {};
    if (c.LastSequence || !gameIsActive()) return;

    const platform::Vector3 h = c.handsPivot();
    const float controllerZ = transform()->position().z;
    const float bodyZ = c.rb->position().z;
    const platform::Vector3 from{h.x, h.y, bodyZ};

    float best = std::numeric_limits<float>::infinity();
    Arrow* chosen = nullptr;
    for (platform::Collider* col : platform::Physics::overlapSphere(h, c.maxJumpDistance * 100.0f)) {
        platform::SceneObject& o = *col->gameObject();
        if (!o.compareTag(Constants::ArrowTag)) continue;
        platform::SceneObject* parent = o.parent();
        Arrow* arrow = parent ? parent->getComponent<Arrow>() : nullptr;
        if (!arrow || !arrow->hasLanded) continue;
        // Measured on the far side of the arrow's root from the hold point, at the same distance.
        const platform::Vector3 a = arrow->transform()->position();
        const platform::Vector3 q = a + arrow->transform()->forward().normalized() * (a.z - controllerZ);
        if (!(q.y > h.y)) continue;
        const float d = platform::Vector3::Distance(from, q);
        if (d > c.minJumpDistance && d < best) {
            best = d;
            chosen = arrow;
        }
    }

    if (chosen) {
        const platform::Vector3 p = chosen->holdPoint(controllerZ);
        SetTagRecursively(chosen->gameObject(), Untagged);
        // The nearest hold is taken even when it is out of reach: that is a leap into the void.
        if (platform::Vector3::Distance(from, p) <= c.maxJumpDistance)
            ClimbRoutine = startRoutine(Climb(p));
        else
            ClimbRoutine = startRoutine(WrongJump(p));
        return;
    }

    c.isClimbing = false;
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    LevelInfo* level = gm->currentLevel();
    Arbalet* crossbow = gm->arbalet.get();
    if (level && crossbow && level->arrowCount == crossbow->ArrowsShot()) gm->GameOver();
}

void CharacterObserver::FixLookDirection(platform::Vector3 dest) {
    Character& c = *character;
    const float dx = transform()->position().x - dest.x;
    if ((dx < 0 && !c.looksRight) || (dx > 0 && c.looksRight)) {
        transform()->rotate({0, 180, 0});
        c.looksRight = !c.looksRight;
    }
}

void CharacterObserver::OnReset() {
    Character& c = *character;
    stopAllRoutines();
    ClimbRoutine = {};

    platform::Animator& anim = *c.animator;
    for (std::string_view trigger :
         {Constants::ClimbCharacterAnimTrigger, Constants::FallCharacterAnimTrigger,
          Constants::JumpCharacterAnimTrigger, Constants::RunCharacterAnimTrigger,
          Constants::VictoryCharacterAnimTrigger})
        anim.resetTrigger(trigger);
    anim.setTrigger(Constants::ResetCharacterAnimTrigger);
    anim.setBool(Constants::OnGroundCharacterAnimBool, true);

    c.isOnGround = true;
    c.FellOnGround = false;
    c.isClimbing = false;
    c.looksRight = true;  // the figure is not turned back: only the flag
    c.die = false;
    c.WrongJump = false;
    c.pullUpDone = false;
    c.finalClimbDone = false;
    c.finalStandUpDone = false;
    c.GameFinished = {};
    c.shotLanded = {};
    c.LastSequence = false;

    c.rb->setUseGravity(false);
    c.rb->setKinematic(true);
    c.rb->setDrag(0);
}

bool CharacterObserver::keepsMoving(platform::Vector3 dir, platform::Vector3 initDir) const {
    // The second test ends a phase that overshot and now points straight back along its start.
    return dir.magnitude() > character->SequenceStopEpsilon && dir.normalized() != -initDir.normalized();
}

void CharacterObserver::playJumpSound() const {
    if (SoundController* sound = SoundController::Instance.get()) sound->PlaySound(sound->jumpSounds);
}

struct CharacterObserverFields {
    static constexpr platform::Ref<Character> CharacterObserver::*character = &CharacterObserver::character;
};

HF_REGISTER_COMPONENT(CharacterObserver, [](auto& t) {
    t.field("character", CharacterObserverFields::character).required();
    t.state("ClimbRoutine", &CharacterObserver::ClimbRoutine);
    t.op("OnReset", &CharacterObserver::OnReset);
});

}  // namespace game
