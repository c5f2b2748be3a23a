/*
 * Hands each contact to the same HandleTrigger that the climber's own trigger callback uses, and
 * drops it when no climber is registered.
 */
#include "game/climber/character_collision_callback.h"

#include "game/climber/character.h"
#include "game/session/game_manager.h"
#include "platform/registry.h"

namespace game {

void CharacterCollisionCallback::onTriggerEnter(platform::Collider& other) {
    GameManager* gm = GameManager::Instance.get();
    if (Character* climber = gm ? gm->character.get() : nullptr) climber->HandleTrigger(other);
}

HF_REGISTER_COMPONENT(CharacterCollisionCallback, [](auto&) {});

}  // namespace game
