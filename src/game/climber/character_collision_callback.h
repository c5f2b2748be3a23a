// Forwards trigger contacts of the climber's child colliders to the registered climber: physics delivers
// a contact to the collider's own object only.
#pragma once

#include <string_view>

#include "platform/physics.h"
#include "platform/scene.h"

namespace game {

/// Sits on each child collider of the climber.
class CharacterCollisionCallback : public platform::ComponentOf<CharacterCollisionCallback> {
  public:
    static constexpr std::string_view TypeName = "CharacterCollisionCallback";

    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
