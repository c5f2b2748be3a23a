// The root component of every level template: the arrow allowance, the climber's start point, the wall
// and the finish.
#pragma once

#include <vector>

#include "game/session/finish.h"
#include "platform/handle.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace game {

/// What a level tells the rest of the game.
class LevelInfo : public platform::ComponentOf<LevelInfo> {
  public:
    static constexpr std::string_view TypeName = "LevelInfo";

    int arrowCount = 0;  ///< arrow allowance; a pick-up may raise it for the attempt
    platform::Ref<platform::SceneObject> playerStartPos;             ///< where the climber is spawned
    platform::Ref<platform::BoxCollider> wallCollider;               ///< the climbing wall
    platform::Ref<Finish> finish;                                    ///< the finish at the top
    std::vector<platform::Ref<platform::SceneObject>> coinPatterns;  ///< design data, not read by the game

    /// Places the session manager's castle 1 unit above the finish, keeping its x and z.
    void Initialise();
};

}  // namespace game
