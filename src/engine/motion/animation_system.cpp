#include "engine/motion/animation_system.h"

#include <algorithm>
#include <memory>

#include "engine/scene/scene_internal.h"

namespace engine {

AnimationSystem& AnimationSystem::of(platform::Scene& scene) {
    auto& slot = animationSlot(scene);
    if (!slot) slot = std::make_unique<AnimationSystem>();
    return static_cast<AnimationSystem&>(*slot);
}

void AnimationSystem::add(platform::Animator& animator) {
    for (const auto& a : m_animators)
        if (a.get() == &animator) return;
    m_animators.emplace_back(&animator);
}

std::size_t AnimationSystem::animatorCount() const {
    return std::size_t(
        std::count_if(m_animators.begin(), m_animators.end(), [](const auto& a) { return bool(a); }));
}

void AnimationSystem::advance(float dt) {
    // By index: event handlers may create animators, which append to the list.
    const std::size_t count = m_animators.size();
    for (std::size_t i = 0; i < count; ++i) {
        platform::Animator* animator = m_animators[i].get();
        // Advancing is the animator's update: a doomed one stands still and fires no events.
        if (!animator || !animator->isActiveAndEnabled() || SceneAccess::destructionPending(*animator))
            continue;
        // A handler may destroy the animator's object; keep its storage until the advance returns.
        const auto keep = animator->shared_from_this();
        animator->advance(dt);
    }
    std::erase_if(m_animators, [](const auto& a) { return !a; });
}

}  // namespace engine
