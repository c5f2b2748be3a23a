/*
 * Plays dust when the climber lands hard or is lost. Falling speed comes from the change in height
 * between frames, and both effects compare this frame with the last.
 */
#include "game/feedback/climber_effects.h"

#include <algorithm>

#include "game/climber/character.h"
#include "game/climber/character_observer.h"
#include "platform/time.h"

namespace game {

void ClimberEffects::onUpdate() {
    const Character* c = character.get();
    if (!c) return;
    const float y = transform()->position().y;
    const float dt = platform::Time::deltaTime();
    if (!m_started) {
        // The first frame has no earlier height, so it starts from the current one and measures no
        // speed.
        m_started = true;
        m_lastY = y;
    }
    const float speed = dt > 0 ? (m_lastY - y) / dt : 0.0f;  // positive while falling
    // Falling fast, then stopped: it hit the ground.
    if (m_fallSpeed > hardLandingSpeed && speed < 0.5f && y < 0.6f)
        if (platform::ParticleSystem* fx = landDust.get()) fx->playAsDecoration();
    // A frame of zero length yields no speed, so the last measured one is kept.
    m_fallSpeed = dt > 0 ? speed : m_fallSpeed;
    m_lastY = y;

    const bool lost = c->WrongJump || c->die;
    if (lost && !m_lost)
        if (platform::ParticleSystem* fx = fallDust.get()) fx->playAsDecoration();
    // Remembered so the dust plays once per loss, not every frame.
    m_lost = lost;
}

HF_REGISTER_COMPONENT(ClimberEffects, [](auto& t) {
    t.field("character", &ClimberEffects::character);
    t.field("landDust", &ClimberEffects::landDust);
    t.field("fallDust", &ClimberEffects::fallDust);
    t.field("hardLandingSpeed", &ClimberEffects::hardLandingSpeed);
});

}  // namespace game
