// Decoration of the UI: panels fade and pop in as they show, and coins earned rise from the climber
// as "+N" and fly to the coin box. Only the picture changes: widgets keep their rectangles and
// nothing here touches the scene.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/coin_pops.h"
#include "engine/render/ui_draw.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace engine {

using platform::Rect;
using platform::Vector2;

namespace {

constexpr float AppearTime = 0.2f;  // seconds a panel takes to fade in
constexpr float PopFrom = 0.86f;    // scale a result panel pops from

bool endsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Overshoots a little and settles: a pop.
float easeOutBack(float t) {
    const float c = 1.70158f, u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}

const platform::SceneObject* findClimber(const platform::SceneObject& o) {
    if (o.activeInHierarchy() && o.compareTag("Player") && o.name().rfind("Climber", 0) == 0) return &o;
    for (const platform::SceneObject* c : o.children())
        if (const platform::SceneObject* found = findClimber(*c)) return found;
    return nullptr;
}

}  // namespace

Rect UiDrawer::transformed(Rect r) const {
    if (m_appear.scale == 1.0f) return r;
    const Vector2 c = m_appear.centre;
    return {c.x + (r.x - c.x) * m_appear.scale, c.y + (r.y - c.y) * m_appear.scale, r.width * m_appear.scale,
            r.height * m_appear.scale};
}

std::optional<UiDrawer::Appear> UiDrawer::appearing(const platform::SceneObject& o) {
    if (!endsWith(o.name(), "Panel")) return std::nullopt;
    const auto* rt = o.getComponent<platform::RectTransform>();
    if (!rt) return std::nullopt;
    const float now = platform::Time::unscaledTime();
    m_seenNow[&o] = now;
    // What the very first picture shows is simply there; later a panel that was hidden fades in.
    const float since =
        m_shownSince.try_emplace(&o, m_canvasFrames > 0 ? now : now - AppearTime).first->second;
    const float t = (now - since) / AppearTime;
    if (t >= 1.0f) return std::nullopt;
    Appear a;
    a.alpha = std::clamp(t, 0.0f, 1.0f);
    // The end-of-level panels pop; the others only fade.
    const bool pops = o.name().find("Won") != std::string::npos || o.name().find("Over") != std::string::npos;
    a.scale = pops ? PopFrom + (1.0f - PopFrom) * easeOutBack(std::clamp(t, 0.0f, 1.0f)) : 1.0f;
    a.centre = rt->worldRect().center();
    return a;
}

std::optional<Vector2> UiDrawer::climberOnScreen(const platform::Scene& scene) const {
    if (!m_worldToScreen) return std::nullopt;
    for (const platform::SceneObject* root : scene.rootObjects())
        if (const platform::SceneObject* climber = findClimber(*root))
            return m_worldToScreen(climber->transform().position() + platform::Vector3{0, 1.9f, 0});
    return std::nullopt;
}

void UiDrawer::watchCoins(platform::Scene& scene, const platform::Text& text) {
    const platform::SceneObject* o = text.gameObject();
    const platform::SceneObject* box = o ? o->parent() : nullptr;
    if (!o || !box || o->name() != "Coins Text" || box->name() != "Coins") return;
    if (const auto* rt = text.rectTransform()) m_coinBox = rt->worldRect();
    const std::string& s = text.text();
    const std::size_t digit = s.find_first_of("0123456789");
    if (digit == std::string::npos) return;
    const long long value = std::atoll(s.c_str() + digit);
    if (m_coins && value > *m_coins) {
        CoinPop p;
        p.amount = value - *m_coins;
        p.start = platform::Time::unscaledTime();
        p.from = climberOnScreen(scene).value_or(Vector2{float(m_width) * 0.5f, float(m_height) * 0.45f});
        m_pops.push_back(p);
    }
    m_coins = value;
}

void UiDrawer::drawCoinPops(const platform::Scene& scene, float canvasScale) {
    if (m_pops.empty()) return;
    const std::vector<CoinPopLabel> labels =
        layoutCoinPops(m_pops, platform::Time::unscaledTime(), climberOnScreen(scene),
                       m_coinBox ? m_coinBox->center() : Vector2{float(m_width), float(m_height)},
                       {float(m_width), float(m_height)}, canvasScale);
    if (labels.empty() || !m_coinBox || !m_textReady) return;
    const Appear outer = m_appear;
    m_appear = {};
    for (const CoinPopLabel& l : labels) {
        const Rect r{l.centre.x - 200.0f * canvasScale, l.centre.y - float(l.pixels), 400.0f * canvasScale,
                     float(l.pixels) * 2.0f};
        drawLabel(l.text, r, l.pixels, {1.0f, 0.86f, 0.3f, l.alpha}, platform::Alignment::MiddleCenter,
                  false);
    }
    m_appear = outer;
}

}  // namespace engine
