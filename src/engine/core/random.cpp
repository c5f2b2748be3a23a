// platform::Random: one std::mt19937_64 (its output is fixed by the C++ standard) with our own
// mapping of bits to ranges, since the standard distributions differ between libraries.
#include <cstdint>
#include <limits>
#include <random>

#include "platform/random.h"

namespace platform {

namespace {

std::mt19937_64& generator() {
    static std::mt19937_64 engine;
    return engine;
}

// Uniform in [0, span) without modulo bias; span > 0.
std::uint64_t below(std::uint64_t span) {
    // Largest multiple of span that fits in 2^64; draws at or past it are redrawn.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / span * span;
    std::uint64_t x;
    do x = generator()();
    while (x >= limit);
    return x % span;
}

// 2^24 steps: every t = k / 2^24 is an exact float, and both 0 and 1 are drawn.
constexpr std::uint64_t FloatSteps = std::uint64_t{1} << 24;

}  // namespace

void Random::setSeed(std::uint64_t seed) {
    generator().seed(seed);
}

int Random::rangeInt(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(below(span)));
}

float Random::rangeFloat(float minInclusive, float maxInclusive) {
    const double t = static_cast<double>(below(FloatSteps + 1)) / static_cast<double>(FloatSteps);
    // The weighted form gives exactly min at t = 0 and exactly max at t = 1, and cannot overflow.
    const double v = static_cast<double>(minInclusive) * (1.0 - t) + static_cast<double>(maxInclusive) * t;
    return static_cast<float>(v);
}

float Random::value() {
    return rangeFloat(0.0f, 1.0f);
}

Vector3 Random::insideUnitSphere() {
    // Rejection from the enclosing cube keeps the distribution uniform in volume.
    for (;;) {
        const Vector3 p{rangeFloat(-1.0f, 1.0f), rangeFloat(-1.0f, 1.0f), rangeFloat(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace platform
