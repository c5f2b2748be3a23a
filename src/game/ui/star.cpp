/*
 * Plays a star's life as one coroutine: grow from zero, ramp the particle emission, shrink, then
 * destroy the object. The member tween is replaced at each phase, so onDestroy finds the current
 * one there. The coroutine handle and the begun flag let onEnable restart an interrupted life from
 * its first phase.
 */
#include "game/ui/star.h"

#include "platform/registry.h"

namespace game {

void Star::onStart() {
    m_begun = true;
    m_life = startRoutine(Life());
}

void Star::onEnable() {
    // Before onStart has run there is nothing to resume, and starting here as well would run two
    // lives at once.
    if (!m_begun || m_life.running()) return;
    platform::Tween::killAll(gameObject());
    m_life = startRoutine(Life());
}

platform::Routine Star::Life() {
    platform::SceneObject& object = *gameObject();
    object.transform().setLocalScale(platform::Vector3::zero());
    tween = platform::Tween::scale(object, maxScale, BornDuration);
    co_await platform::waitForTween(tween);

    // The ramp begins at the effect's own rate, read after the pop, so with a rate of 5 and a
    // maximum of 20 it climbs from 5.
    emition = particle ? particle->emissionRateOverTime() : 0.0f;
    platform::Ref<platform::ParticleSystem> effect = particle;
    tween = platform::Tween::to([this] { return emition; }, [this](float v) { emition = v; },
                                particleMaxEmitionCount, Lifetime, this)
                .onUpdate([this, effect] {
                    if (platform::ParticleSystem* p = effect.get()) p->setEmissionRateOverTime(emition);
                });
    co_await platform::waitForTween(tween);

    tween = platform::Tween::scale(object, 0.0f, DeathDuration);
    co_await platform::waitForTween(tween);

    scene()->destroy(&object);
}

void Star::onDestroy() {
    // Routines stop first, so Life cannot move on to another phase while its tween is being
    // killed.
    stopAllRoutines();
    if (tween.valid())
        if (platform::Tracked* target = tween.target()) platform::Tween::killAll(target);
}

HF_REGISTER_COMPONENT(Star, [](auto& t) {
    t.field("maxScale", &Star::maxScale);
    t.field("BornDuration", &Star::BornDuration);
    t.field("Lifetime", &Star::Lifetime);
    t.field("DeathDuration", &Star::DeathDuration);
    t.field("particle", &Star::particle);
    t.field("particleMaxEmitionCount", &Star::particleMaxEmitionCount);
    t.state("tween", &Star::tween);
    t.state("emition", &Star::emition);
    t.invariant("BornDuration", "must not be negative", [](const Star& s) { return s.BornDuration >= 0; });
    t.invariant("Lifetime", "must not be negative", [](const Star& s) { return s.Lifetime >= 0; });
    t.invariant("DeathDuration", "must not be negative", [](const Star& s) { return s.DeathDuration >= 0; });
});

}  // namespace game
