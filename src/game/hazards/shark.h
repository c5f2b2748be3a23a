// The shark that swims back and forth in the lava and lunges at a climber who falls in.
#pragma once

#include "platform/handle.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace game {

/// Patrols between two points along x; one lunge at a target ends the patrol for good.
class Shark : public platform::ComponentOf<Shark> {
  public:
    static constexpr std::string_view TypeName = "Shark";

    platform::Ref<platform::SceneObject> firstPoint;   ///< one end of the patrol (its world x)
    platform::Ref<platform::SceneObject> SecondPoint;  ///< the other end (its world x)
    float moveDuration = 0;                            ///< seconds per patrol leg
    float moveToTargetDuration = 2;                    ///< seconds of the lunge
    platform::Tween tween;                             ///< the move in progress

    /// Stops the patrol and swims to where the target is now, facing it.
    void MoveToTarget(platform::SceneObject& target);

    void onAwake() override;

  private:
    platform::Routine Patrol();
};

}  // namespace game
