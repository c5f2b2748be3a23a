/*
 * Tests each component with dynamic_cast in stored order; the first match wins.
 */
#include "game/common/splashable.h"

namespace game {

ISplashable* splashableOn(platform::SceneObject& object) {
    for (const auto& c : object.components())
        if (auto* s = dynamic_cast<ISplashable*>(c.get())) return s;
    return nullptr;
}

}  // namespace game
