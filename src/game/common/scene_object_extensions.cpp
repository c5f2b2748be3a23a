/*
 * Walks down the scene tree to set layers or tags, and up it to find a destroy request.
 */
#include "game/common/scene_object_extensions.h"

namespace game {

void SetLayerRecursively(platform::SceneObject* object, int layer) {
    if (!object) return;
    object->setLayer(layer);
    for (platform::SceneObject* child : object->children()) SetLayerRecursively(child, layer);
}

void SetTagRecursively(platform::SceneObject* object, const std::string& tag) {
    if (!object) return;
    object->setTag(tag);
    // The next-hold search tests the tag on an arrow's child, so retagging the root alone would
    // leave it findable.
    for (platform::SceneObject* child : object->children()) SetTagRecursively(child, tag);
}

bool IsLeavingScene(const platform::SceneObject& object) {
    // The root's null parent ends the walk.
    for (const platform::SceneObject* o = &object; o; o = o->parent())
        if (o->isDestroyRequested()) return true;
    return false;
}

}  // namespace game
