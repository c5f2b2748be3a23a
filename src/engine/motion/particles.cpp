// Headless particle effects and tracers: the state a renderer would draw from, and a "particles"
// event per play of an effect (decoration plays and tracers are not recorded).
#include "platform/particles.h"

#include <cmath>

#include "engine/scene/runtime.h"
#include "platform/time.h"

namespace platform {

void ParticleSystem::playAsDecoration() {
    m_playing = true;
    m_time = 0.0f;
    ++m_playCount;
    setNeedsUpdate(true);
}

void ParticleSystem::play() {
    playAsDecoration();
    const SceneObject* o = gameObject();
    const Vector3 p = o ? o->transform().position() : Vector3{};
    if (engine::Runtime* runtime = engine::Runtime::current())
        runtime->recorder().recordWith("particles", [&](engine::EventWriter& w) {
            w.field("op", "play").field("object", o ? std::string_view(o->name()) : std::string_view());
            w.key("position").beginArray().value(p.x).value(p.y).value(p.z).end();
        });
}

void ParticleSystem::stop() {
    m_playing = false;
}

void ParticleSystem::setPosition(Vector3 worldPosition) {
    if (Transform* t = transform()) t->setPosition(worldPosition);
}

void ParticleSystem::setDuration(float seconds) {
    m_duration = seconds > 0.0f ? seconds : 0.0f;
}

void ParticleSystem::setEmissionRateOverTime(float perSecond) {
    m_emissionRate = perSecond > 0.0f ? perSecond : 0.0f;
}

void ParticleSystem::onAwake() {
    if (m_playOnAwake) play();
}

void ParticleSystem::onUpdate() {
    if (!m_playing) {
        setNeedsUpdate(false);  // until it plays again: a stopped effect has nothing to advance
        return;
    }
    m_time += Time::deltaTime();
    if (m_time + 1e-5f < m_duration) return;  // float steps of 1/60 s must end a 0.5 s cycle on frame 30
    if (m_loop && m_duration > 0.0f) {
        m_time = std::fmod(m_time, m_duration);
    } else {
        m_time = m_duration;
        m_playing = false;
    }
}

void Tracer::launch(Vector3 from, Vector3 direction) {
    m_origin = from;
    m_direction = direction.sqrMagnitude() > 1e-12f ? direction.normalized() : Vector3{0, 1, 0};
    m_age = 0.0f;
    m_flying = true;
    ++m_launches;
    setNeedsUpdate(true);
}

Vector3 Tracer::pointAt(float seconds) const {
    return m_origin + m_direction * (speed * seconds) + Vector3{0, 0.5f * gravity * seconds * seconds, 0};
}

void Tracer::onUpdate() {
    if (!m_flying) {
        setNeedsUpdate(false);  // until the next launch
        return;
    }
    m_age += Time::deltaTime();
    if (m_age + 1e-5f >= life) {
        m_age = life;
        m_flying = false;
    }
}

}  // namespace platform
