// Particle effects on UI objects (sparkles round a star on a panel): drawn on the canvas in screen
// pixels from the effect's state, the way the scene renderer draws world effects.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/particle_jitter.h"
#include "engine/render/ui_draw.h"
#include "platform/particles.h"
#include "platform/ui.h"

namespace engine {

namespace {

constexpr int Burst = 6;
constexpr int MaxParticles = 120;
constexpr float Life = 0.9f;     // seconds a sparkle lives
constexpr float Speed = 260.0f;  // canvas units per second
constexpr float Size = 18.0f;    // canvas units

}  // namespace

void UiDrawer::drawParticles(const platform::ParticleSystem& effect, float canvasScale) {
    const platform::RectTransform* rt = effect.getComponent<platform::RectTransform>();
    if (!rt || !effect.isPlaying()) return;
    const platform::Vector2 origin = rt->worldRect().center();
    const float t = effect.time();
    const float rate = effect.emissionRateOverTime();
    const std::uint32_t seed = std::uint32_t(effect.playCount()) * 2654435761u;
    // Sparkles born over the last lifetime only: a looping effect keeps its age within one cycle.
    const int emitted = std::min(MaxParticles, Burst + int(rate * std::min(t, effect.duration())));
    for (int k = 0; k < emitted; ++k) {
        const float born = k < Burst ? 0.0f : float(k - Burst + 1) / std::max(rate, 1e-3f);
        const float age = t - born;
        if (age < 0 || age > Life) continue;
        const std::uint32_t id = seed + std::uint32_t(k) * 97u;
        const float angle = particleJitter(id) * 6.2831853f;
        const float speed = Speed * canvasScale * (0.4f + 0.6f * particleJitter(id + 1));
        const float life = age / Life;
        const float size = Size * canvasScale * (1.0f - 0.6f * life);
        const platform::Vector2 p{origin.x + std::cos(angle) * speed * age,
                                  origin.y + std::sin(angle) * speed * age};
        Quad q;
        q.rect = {p.x - size * 0.5f, p.y - size * 0.5f, size, size};
        const bool white = particleJitter(id + 2) < 0.5f;
        q.color = white ? platform::Color{1, 1, 0.9f, 1 - life} : platform::Color{1, 0.8f, 0.25f, 1 - life};
        q.radius = size * 0.5f;
        quad(q);
    }
}

}  // namespace engine
