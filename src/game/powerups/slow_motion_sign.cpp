#include "game/powerups/slow_motion_sign.h"

#include <cmath>

#include "game/session/game_manager.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace game {

namespace {

// The sign tells a player that the climb runs slowed: only while one runs. A won or lost climb's
// panel (or the start screen) is never covered by it, though the slowing may outlast the climb.
bool showSign() {
    const GameManager* gm = GameManager::Instance.get();
    return platform::Time::timeScale() < 1.0f && gm && gm->gameActive;
}

}  // namespace

void SlowMotionSign::onStart() {
    if (platform::SceneObject* p = pulse.get()) m_pulseScale = p->transform().localScale();
    show(showSign());
}

void SlowMotionSign::onUpdate() {
    const bool slowedNow = showSign();
    if (slowedNow != m_slowed) show(slowedNow);
    if (!m_slowed) return;
    if (platform::SceneObject* p = pulse.get()) {
        // Real time: the sign must keep its beat while everything else is slowed.
        const float beat = 0.5f + 0.5f * std::sin(platform::Time::unscaledTime() * 2.0f * 3.14159265f);
        p->transform().setLocalScale(m_pulseScale * (1.0f + pulseAmount * beat));
    }
}

void SlowMotionSign::show(bool on) {
    m_slowed = on;
    if (platform::SceneObject* s = sign.get()) s->setActive(on);
    if (platform::SceneObject* p = pulse.get(); p && !on) p->transform().setLocalScale(m_pulseScale);
}

HF_REGISTER_COMPONENT(SlowMotionSign, [](auto& t) {
    t.field("sign", &SlowMotionSign::sign).required();
    t.field("pulse", &SlowMotionSign::pulse);
    t.field("pulseAmount", &SlowMotionSign::pulseAmount);
    t.state("slowed", [](const SlowMotionSign& s) { return s.slowed(); });
});

}  // namespace game
