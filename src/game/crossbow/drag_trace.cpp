/*
 * Glides its object along the active dots by turning real time into a position between two
 * neighbouring dots, collecting the dots afresh each frame.
 */
#include "game/crossbow/drag_trace.h"

#include <cmath>
#include <vector>

#include "platform/registry.h"
#include "platform/time.h"

namespace game {

void DragTrace::onUpdate() {
    platform::SceneObject* holder = dots.get();
    if (!holder || period <= 0.0f) return;
    std::vector<platform::Vector3> points;
    for (const platform::SceneObject* dot : holder->children())
        if (dot->activeInHierarchy()) points.push_back(dot->transform().position());
    if (points.empty()) return;
    // Real time: the glide keeps its pace under slow motion, like the finger it stands for.
    const float along = std::fmod(platform::Time::unscaledTime(), period) / period;
    // Five dots make four gaps: a quarter and an eighth of the period (0.375) gives 1.5, halfway
    // between dots 1 and 2. A single dot gives 0, and the clamp below keeps both ends on it.
    const float at = along * static_cast<float>(points.size() - 1);
    const std::size_t i = static_cast<std::size_t>(at);
    const platform::Vector3 from = points[i];
    const platform::Vector3 to = points[std::min(i + 1, points.size() - 1)];
    transform()->setPosition(from + (to - from) * (at - static_cast<float>(i)));
}

HF_REGISTER_COMPONENT(DragTrace, [](auto& t) {
    t.field("dots", &DragTrace::dots).required();
    t.field("period", &DragTrace::period);
});

}  // namespace game
