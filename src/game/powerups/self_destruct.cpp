/*
 * Leaves the delay to the scene's timed destroy, so the component needs no update or routine.
 */
#include "game/powerups/self_destruct.h"

#include "platform/registry.h"

namespace game {

void SelfDestruct::DestroySelf(float time) {
    if (platform::SceneObject* self = gameObject()) scene()->destroy(self, time);
}

HF_REGISTER_COMPONENT(SelfDestruct, [](auto& t) { t.op("DestroySelf", &SelfDestruct::DestroySelf); });

}  // namespace game
