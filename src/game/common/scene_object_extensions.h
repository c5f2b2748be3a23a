// Helpers on scene objects shared by several parts of the game.
#pragma once

#include <string>

#include "platform/scene.h"

namespace game {

/// Sets the layer of an object and then, depth first in child order, of every descendant.
void SetLayerRecursively(platform::SceneObject* object, int layer);

/// Sets the tag of an object and then, depth first in child order, of every descendant.
void SetTagRecursively(platform::SceneObject* object, const std::string& tag);

}  // namespace game
