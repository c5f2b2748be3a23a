// The easing curves of tweens, in their standard forms.
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/tween.h"

namespace platform {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Four parabolas, each shifted to its own low point and lifted so that neighbours meet at 1. n1 is
// d1 squared, so the first reaches exactly 1 at t = 1 / d1. The second dips to 0.75 at 1.5 / d1
// and is back at 0.75 + 0.25 = 1 at 2 / d1.
float outBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Used for lookups in both directions. A new curve needs an entry here, a larger array size and a
// case in evaluateEase.
constexpr std::array<std::pair<Ease, std::string_view>, 25> Names{{
    {Ease::Linear, "Linear"},           {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},         {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},         {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},   {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},       {Ease::InOutQuart, "InOutQuart"},
    {Ease::InSine, "InSine"},           {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},     {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},         {Ease::InOutExpo, "InOutExpo"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

// Maps progress from 0 to 1 onto the eased fraction. The ends are returned exactly, but in between
// the Back and Elastic curves leave the range 0 to 1, so callers must blend without clamping.
float evaluateEase(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    // c3 is c1 + 1, so that InBack ends at c3 - c1 = 1. A larger c1 gives a deeper overshoot, and
    // c2 enlarges it for the two-sided form, where each half covers half the range.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
    // These set the length of a swing: with 10t inside the sine, c4 gives one full wave per 0.3 of
    // t; with 20t, c5 gives one per 0.225.
    constexpr float c4 = 2.0f * Pi / 3.0f, c5 = 2.0f * Pi / 4.5f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // The two-sided curves run the In form at double speed in the first half and its
            // mirror image in the second: 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
        case Ease::InSine:
            return 1.0f - std::cos(t * Pi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * Pi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(Pi * t) - 1.0f) / 2.0f;
        case Ease::InExpo:
            // This tends to 2^-10, about 0.001, near t = 0 rather than to 0, which is why the
            // exact end values are returned before the switch.
            return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        case Ease::InOutBack:
            // Both halves give 0.5 at the middle: (c2 + 1) - c2 over 2 on the left, and 2 over 2 x
            // 0.5 = 0.5 × 2 / 2 on the right once the squared term is zero.
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) /
                             2.0f;
        case Ease::InElastic:
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        case Ease::InOutElastic:
            // At t = 0.5 the sine is -1 and the power is 1, so both halves meet at 0.5.
            return t < 0.5f
                       ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                       : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f +
                             1.0f;
        case Ease::InBounce:
            // OutBounce run backwards and upside down: outBounce(0.5) is 0.765625, so this gives
            // 0.234375 at 0.5.
            return 1.0f - outBounce(1.0f - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + outBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached for a value outside the enum, which then runs as Linear.
    return t;
}

// A value not in the table reads as "OutQuad", so the result alone does not tell the two apart.
std::string_view easeName(Ease ease) {
    for (const auto& [e, name] : Names)
        if (e == ease) return name;
    return "OutQuad";
}

// The match is exact, including case: "outquad" gives no value, and the caller chooses the
// fallback.
std::optional<Ease> easeFromName(std::string_view name) {
    for (const auto& [e, n] : Names)
        if (n == name) return e;
    return std::nullopt;
}

}  // namespace platform
