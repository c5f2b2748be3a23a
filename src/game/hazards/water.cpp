#include "game/hazards/water.h"

#include "platform/registry.h"
#include "platform/time.h"

namespace game {

void Water::onAwake() {
    // Normalised in place; a zero direction stays zero, so the surface keeps still.
    const float len = direction.magnitude();
    direction = len > 1e-5f ? direction / len : platform::Vector2{0, 0};
}

void Water::onUpdate() {
    if (!WaterMaterial) return;
    WaterMaterial->setMainTextureOffset(WaterMaterial->mainTextureOffset() +
                                        direction * (speed * platform::Time::deltaTime()));
}

void Water::onDestroy() {
    // The material is shared: leave it as it was found.
    if (WaterMaterial) WaterMaterial->setMainTextureOffset({0, 0});
}

HF_REGISTER_COMPONENT(Water, [](auto& t) {
    t.field("WaterMaterial", &Water::WaterMaterial).required();
    t.field("direction", &Water::direction);
    t.field("speed", &Water::speed);
});

}  // namespace game
