#include "game/feedback/arrow_effects.h"

#include "game/crossbow/arrow.h"
#include "game/session/constants.h"
#include "platform/physics.h"

namespace game {

void ArrowEffects::onStart() {
    if (platform::SceneObject* s = shadow.get()) {
        m_shadowScale = s->transform().localScale();
        s->transform().setLocalScale({0, 0, 0});
    }
    // Only a shot ends the stuck state (it gives the arrow a path and frees its body).
    if (Arrow* a = arrow.get())
        a->shot.addBinding(
            this, [](platform::Component& c) { static_cast<ArrowEffects&>(c).setNeedsUpdate(true); });
}

bool ArrowEffects::showShadow() {
    platform::SceneObject* s = shadow.get();
    const Arrow* a = arrow.get();
    if (!s || !a) return false;
    // Stuck: landed and held still (an arrow that glanced off tumbles on its own body).
    const platform::Rigidbody* body = a->rb.get();
    const bool stuck = a->hasLanded && (!body || body->isKinematic()) && !a->path.get();
    s->transform().setLocalScale(stuck ? m_shadowScale : platform::Vector3{0, 0, 0});
    return stuck;
}

void ArrowEffects::onUpdate() {
    if (const Arrow* a = arrow.get()) m_landed = a->hasLanded;
    // Stuck, the arrow stays as it is until its next shot, which wakes this again.
    if (showShadow()) setNeedsUpdate(false);
}

void ArrowEffects::onTriggerEnter(platform::Collider& other) {
    // Only the touch that turns a flying arrow away: not one after it already landed.
    if (m_landed || !other.gameObject()->compareTag(Constants::MetalTag)) return;
    if (platform::ParticleSystem* fx = sparks.get()) fx->playAsDecoration();
}

HF_REGISTER_COMPONENT(ArrowEffects, [](auto& t) {
    t.field("arrow", &ArrowEffects::arrow);
    t.field("sparks", &ArrowEffects::sparks);
    t.field("shadow", &ArrowEffects::shadow);
});

}  // namespace game
