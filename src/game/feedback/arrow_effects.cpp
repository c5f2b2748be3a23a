#include "game/feedback/arrow_effects.h"

#include <cmath>

#include "game/crossbow/arrow.h"
#include "game/feedback/decoration_sounds.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace game {

void ArrowEffects::onStart() {
    if (platform::SceneObject* s = shadow.get()) {
        m_shadowScale = s->transform().localScale();
        s->transform().setLocalScale({0, 0, 0});
    }
    if (Arrow* a = arrow.get()) {
        // Only a shot ends the stuck state (it gives the arrow a path and frees its body).
        a->shot.addBinding(
            this, [](platform::Component& c) { static_cast<ArrowEffects&>(c).setNeedsUpdate(true); });
        // The arrow itself says when it glances off, so a brush with a plate after it stuck shows nothing.
        a->glanced.addBinding(this,
                              [](platform::Component& c) { static_cast<ArrowEffects&>(c).showGlance(); });
    }
}

platform::Vector3 ArrowEffects::ricochetDirection(platform::Vector3 flight, platform::Vector3 hit,
                                                  platform::Vector3 metal) {
    using platform::Vector3;
    // A glance keeps its way along the plate and turns back off its face (plates face the crossbow,
    // -z). Seen from the crossbow the face part hardly shows, so the way along the plate leads.
    Vector3 along{flight.x, flight.y, 0};
    along = along.sqrMagnitude() > 1e-8f ? along.normalized() : Vector3::up();
    // A little out past the nearer edge, away from the plate's centre.
    Vector3 out{hit.x - metal.x, hit.y - metal.y, 0};
    out = out.sqrMagnitude() > 1e-6f ? out.normalized() : Vector3::zero();
    return (along * 0.8f + out * 0.3f + Vector3::back() * 0.45f).normalized();
}

void ArrowEffects::showGlance() {
    const Arrow* a = arrow.get();
    // A copy of a live arrow also carries the original's binding: show each glance once.
    if (!a || m_glanceFrame == platform::Time::frameCount()) return;
    m_glanceFrame = platform::Time::frameCount();
    if (platform::ParticleSystem* fx = sparks.get()) fx->playAsDecoration();
    if (platform::Tracer* streak = ricochet.get()) {
        const platform::Vector3 hit = streak->transform()->position();
        const platform::SceneObject* metal = a->glancedOff.get();
        const platform::Vector3 centre = metal ? metal->transform().position() : hit;
        streak->launch(hit, ricochetDirection(a->transform()->forward(), hit, centre));
    }
    if (DecorationSounds* sounds = DecorationSounds::Instance.get()) sounds->PlayMetalHit();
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
    // Stuck, the arrow stays as it is until its next shot, which wakes this again.
    if (showShadow()) setNeedsUpdate(false);
}

HF_REGISTER_COMPONENT(ArrowEffects, [](auto& t) {
    t.field("arrow", &ArrowEffects::arrow);
    t.field("sparks", &ArrowEffects::sparks);
    t.field("ricochet", &ArrowEffects::ricochet);
    t.field("shadow", &ArrowEffects::shadow);
});

}  // namespace game
