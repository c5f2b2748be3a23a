// Relays the climber clips' animation events to the registered climber.
#pragma once

#include <string_view>

#include "platform/scene.h"

namespace game {

/// Sits on the animated model; its operations are bound to the clips' events by name.
class CharacterAnimationCallbacks : public platform::ComponentOf<CharacterAnimationCallbacks> {
  public:
    static constexpr std::string_view TypeName = "CharacterAnimationCallbacks";

    /// The pull-up part of a jump has played.
    void PullUpDone();
    /// A clip ended in a fall: the attempt is lost.
    void GameOver();
    /// The climb over the top has played.
    void ClimbEnded();
    /// The stand-up on top has played; the figure turns to face the camera.
    void StandUpEnded();
};

}  // namespace game
