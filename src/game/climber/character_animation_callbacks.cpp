/*
 * Turns clip events into completion flags on the registered climber, or into
 * GameManager::GameOver; an event is dropped when no manager or climber is registered.
 */
#include "game/climber/character_animation_callbacks.h"

#include "game/climber/character.h"
#include "game/session/game_manager.h"
#include "platform/registry.h"

namespace game {

namespace {

// The climber registered with the session manager, not a parent: the model may be re-parented.
Character* registeredClimber() {
    // Looked up anew at each event, so no pointer to an earlier climber is kept here.
    GameManager* gm = GameManager::Instance.get();
    return gm ? gm->character.get() : nullptr;
}

}  // namespace

void CharacterAnimationCallbacks::PullUpDone() {
    if (Character* c = registeredClimber()) c->pullUpDone = true;
}

void CharacterAnimationCallbacks::GameOver() {
    if (GameManager* gm = GameManager::Instance.get()) gm->GameOver();
}

void CharacterAnimationCallbacks::ClimbEnded() {
    if (Character* c = registeredClimber()) c->finalClimbDone = true;
}

void CharacterAnimationCallbacks::StandUpEnded() {
    if (Character* c = registeredClimber()) {
        c->finalStandUpDone = true;
        // Sets an absolute rotation, so the result is the same whichever way the climb left the
        // figure facing; looksRight stays as it was.
        c->transform()->setEulerAngles({0, -90, 0});
    }
}

HF_REGISTER_COMPONENT(CharacterAnimationCallbacks, [](auto& t) {
    t.op("PullUpDone", &CharacterAnimationCallbacks::PullUpDone);
    t.op("GameOver", &CharacterAnimationCallbacks::GameOver);
    t.op("ClimbEnded", &CharacterAnimationCallbacks::ClimbEnded);
    t.op("StandUpEnded", &CharacterAnimationCallbacks::StandUpEnded);
});

}  // namespace game
