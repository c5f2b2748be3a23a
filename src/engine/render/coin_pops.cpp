#include "engine/render/coin_pops.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

using platform::Rect;
using platform::Vector2;

namespace {

// Overshoots a little and settles: a pop.
float easeOutBack(float t) {
    const float c = 1.70158f, u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The glyphs of `text` at `pixels`, centred on `centre`: digits and "+" are a little over half as wide
// as they are tall.
Rect glyphBox(Vector2 centre, int pixels, std::size_t characters) {
    const float w = 0.62f * float(pixels) * float(characters), h = float(pixels);
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

}  // namespace

std::vector<CoinPopLabel> layoutCoinPops(std::vector<CoinPop>& pops, float now,
                                         std::optional<Vector2> climber, Vector2 coinBox, Vector2 screen,
                                         float canvasScale) {
    std::erase_if(pops, [&](const CoinPop& p) {
        return now - p.start >= CoinPopRiseTime + CoinPopFlightTime || now < p.start;
    });
    // A pop rises from where the climber is, even when the climber or the camera moves meanwhile, and
    // never from outside the screen or from under the top bar.
    const float margin = 120.0f * canvasScale;
    const Vector2 lo{margin, margin};
    const Vector2 hi{std::max(lo.x, screen.x - margin), std::max(lo.y, screen.y - 420.0f * canvasScale)};
    std::vector<CoinPopLabel> labels;
    labels.reserve(pops.size());
    for (CoinPop& p : pops) {
        const float age = now - p.start;
        if (age < CoinPopRiseTime && climber) p.from = *climber;
        p.from = {std::clamp(p.from.x, lo.x, hi.x), std::clamp(p.from.y, lo.y, hi.y)};
        const Vector2 top = p.from + Vector2{0, 90.0f * canvasScale};
        CoinPopLabel l;
        l.text = fmt::format("+{}", p.amount);
        float size = 1.0f;
        if (age < CoinPopRiseTime) {
            const float t = age / CoinPopRiseTime;
            l.centre = p.from + (top - p.from) * (1.0f - (1.0f - t) * (1.0f - t));
            size = 0.6f + 0.4f * easeOutBack(t);
        } else {
            const float t = (age - CoinPopRiseTime) / CoinPopFlightTime;
            l.centre = top + (coinBox - top) * (t * t);
            size = 1.0f - 0.45f * t;
            l.alpha = t > 0.8f ? (1.0f - t) / 0.2f : 1.0f;
        }
        l.pixels = std::max(8, int(std::lround(72.0f * canvasScale * size)));
        l.glyphs = glyphBox(l.centre, l.pixels, l.text.size());
        // An earlier pop keeps its place; this one goes just below whatever it would cover.
        for (std::size_t tries = 0; tries <= labels.size(); ++tries) {
            const auto covered = std::find_if(labels.begin(), labels.end(),
                                              [&](const auto& e) { return overlap(l.glyphs, e.glyphs); });
            if (covered == labels.end()) break;
            l.centre.y = covered->glyphs.y - 8.0f * canvasScale - l.glyphs.height * 0.5f;
            l.glyphs = glyphBox(l.centre, l.pixels, l.text.size());
        }
        labels.push_back(std::move(l));
    }
    return labels;
}

}  // namespace engine
