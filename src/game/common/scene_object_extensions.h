// Helpers on scene objects shared by several parts of the game.
#pragma once

#include <string>

#include "platform/scene.h"

namespace game {

/// Sets the layer of an object and then, depth first in child order, of every descendant.
void SetLayerRecursively(platform::SceneObject* object, int layer);

/// Sets the tag of an object and then, depth first in child order, of every descendant.
void SetTagRecursively(platform::SceneObject* object, const std::string& tag);

/// True when the object or one of its ancestors is to be destroyed at the end of this frame: it is
/// still in the scene (and may still touch things) but is already gone for the game.
bool IsLeavingScene(const platform::SceneObject& object);

}  // namespace game
