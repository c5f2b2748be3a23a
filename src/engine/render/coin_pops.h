// The "+N" pops of coins earned: where each one is drawn while it rises from the climber and flies to
// the coin box. Pure layout, no GL, so it can be checked without drawing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui_rect.h"

namespace engine {

/// One amount earned: how much, when (real seconds) and where on the screen it rises from.
struct CoinPop {
    long long amount = 0;
    float start = 0;
    platform::Vector2 from;
};

/// One pop as it is drawn now: its text, the box its glyphs take, their pixel size and opacity.
struct CoinPopLabel {
    std::string text;
    platform::Vector2 centre;
    platform::Rect glyphs;
    int pixels = 0;
    float alpha = 1;
};

/// Seconds a pop rises, then seconds it flies to the coin box.
inline constexpr float CoinPopRiseTime = 0.35f;
inline constexpr float CoinPopFlightTime = 0.65f;

/// Drops the pops that are over, keeps each rising one on the climber (`climber`: where its head shows
/// now, when it is on the screen) and inside the screen, and lays out every live pop at `now`: none
/// covers another (a later pop is pushed below an earlier one it would cover).
std::vector<CoinPopLabel> layoutCoinPops(std::vector<CoinPop>& pops, float now,
                                         std::optional<platform::Vector2> climber, platform::Vector2 coinBox,
                                         platform::Vector2 screen, float canvasScale);

}  // namespace engine
