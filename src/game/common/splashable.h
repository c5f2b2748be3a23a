// Something an arrow or the climber can splash into (the lava).
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace game {

/// A surface that reacts to things falling into it.
class ISplashable {
  public:
    virtual ~ISplashable() = default;
    /// Plays a splash at a world point on the surface.
    virtual void MakeSplash(platform::Vector3 point) = 0;
};

/// The first component of `object` that can be splashed into, or null.
ISplashable* splashableOn(platform::SceneObject& object);

}  // namespace game
