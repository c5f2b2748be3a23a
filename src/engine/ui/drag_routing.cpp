/*
 * Climbs from the pressed object through its parents once, stopping at the first match and keeping
 * a fallback met on the way.
 */
#include "engine/ui/drag_routing.h"

#include <cmath>

#include "platform/ui.h"

namespace engine {

platform::ScrollView* dragOwner(platform::SceneObject* pressed, platform::Vector2 travel) {
    // A tie counts as sideways: travel (5, -5) asks for horizontal().
    const bool sideways = std::abs(travel.x) >= std::abs(travel.y);
    platform::ScrollView* nearest = nullptr;
    for (platform::SceneObject* o = pressed; o; o = o->parent())
        for (platform::ScrollView* sv : o->getComponents<platform::ScrollView>()) {
            if (!sv->isActiveAndEnabled()) continue;
            if (sideways ? sv->horizontal() : sv->vertical()) return sv;
            if (!nearest) nearest = sv;
        }
    return nearest;
}

}  // namespace engine
