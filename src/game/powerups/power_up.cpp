/*
 * Takes a used pick-up out of the scene, after cutting its particle effect loose to finish alone.
 */
#include "game/powerups/power_up.h"

#include "game/powerups/self_destruct.h"
#include "platform/registry.h"

namespace game {

void PowerUp::UsePowerUp() {
    platform::SceneObject* self = gameObject();
    if (!self) return;  // already gone (a reset or the shrink-out removed it first)
    platform::SceneObject* target = DestroyParent ? self->parent() : self;
    // With DestroyParent set on an object that has no parent, nothing is removed.
    if (target) scene()->destroy(target);
}

void PowerUp::PlayPickParticle(platform::ParticleSystem* particle) {
    if (!particle) return;
    platform::SceneObject* fx = particle->gameObject();
    // Must happen before the pick-up is destroyed, since a child effect would go with it.
    fx->transform().setParent(nullptr, true);
    particle->play();
    SelfDestruct* timer = fx->getComponent<SelfDestruct>();
    if (!timer) timer = fx->addComponent<SelfDestruct>();
    timer->DestroySelf(particle->duration());
}

HF_REGISTER_BASE(PowerUp, [](auto& t) {
    t.field("Name", &PowerUp::Name);
    t.field("DestroyParent", &PowerUp::DestroyParent);
    t.op("UsePowerUp", &PowerUp::UsePowerUp);
});

}  // namespace game
