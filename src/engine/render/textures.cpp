/*
 * Paints 64 by 64 RGBA images by evaluating a formula at each texel, with the name as sole input,
 * so a name gives the same picture on each call. makeProceduralTexture picks a kind from the name
 * and a seed from its hash, then asks pattern() for a colour per texel; pattern() branches by kind
 * and hands the crack and most marker signs to functions of their own. Repeating kinds use whole
 * counts per tile, which keeps opposite edges matching.
 */
#include "engine/render/textures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace engine {

namespace {

constexpr int Size = 64;
constexpr float Tau = 6.2831853f;

// FNV-1a over the bytes. The unsigned cast keeps characters above 127 from being sign-extended,
// which would make the hash depend on whether char is signed.
std::uint32_t hashName(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ std::uint8_t(c)) * 16777619u;
    return h;
}

// Tileable value noise on a small lattice.
float latticeValue(std::uint32_t seed, int x, int y, int period) {
    // The double remainder brings negative indices into range, as -1 with period 8 becomes 7;
    // index 8 becomes 0, so the last cell blends into the first. period must not be 0.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint32_t h = seed ^ (std::uint32_t(x) * 374761393u) ^ (std::uint32_t(y) * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xffff) / 65535.0f;
}

float noise(std::uint32_t seed, float u, float v, int period) {
    const float x = u * float(period), y = v * float(period);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    // Smoothstep weights have zero slope at the lattice points, so cell borders show no creases.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = latticeValue(seed, x0, y0, period), b = latticeValue(seed, x0 + 1, y0, period);
    const float c = latticeValue(seed, x0, y0 + 1, period), d = latticeValue(seed, x0 + 1, y0 + 1, period);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

struct Rgb {
    float r, g, b;
    float a = 1;  // the crack, shadow and ring patterns have see-through parts
};

Rgb grey(float v) {
    return {v, v, v};
}

// A burst of jagged dark lines from the middle, clear elsewhere: where an arrow broke the wall.
Rgb crack(std::uint32_t seed, float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float r = std::sqrt(x * x + y * y);
    if (r < 0.07f) return grey(0.25f);
    const float angle = std::atan2(y, x);
    constexpr int Rays = 7;
    for (int i = 0; i < Rays; ++i) {
        const float jitter = latticeValue(seed, i, 0, 64);
        const float length = 0.25f + 0.22f * latticeValue(seed, i, 1, 64);
        if (r > length) continue;
        // Each ray zigzags as it runs out and thins towards its end.
        const float ray =
            Tau * (float(i) + 0.6f * jitter) / Rays + 0.35f * std::sin(r * 40.0f + float(i) * 2.1f) * r;
        // Angles wrap, so the shorter way round is taken: 3.0 and -3.0 differ by 6.0 directly but
        // by 0.283 across the seam.
        float d = std::fmod(std::abs(angle - ray), Tau);
        d = std::min(d, Tau - d);
        const float width = 0.035f * (1.0f - r / length) + 0.008f;
        if (d * r < width) return grey(0.3f + 0.2f * (r / length));
    }
    return {1, 1, 1, 0};
}

// The marker signs: bright strokes with a dark rim, like the ring, so they read on any wall.
enum class Sign { Dashed, Cross, ChevronUp, ChevronDown, Diamond, Hourglass };

std::optional<Sign> signOf(std::string_view kind) {
    if (kind == "dashed ring") return Sign::Dashed;
    if (kind == "cross") return Sign::Cross;
    if (kind == "chevron up") return Sign::ChevronUp;
    if (kind == "chevron down") return Sign::ChevronDown;
    if (kind == "diamond") return Sign::Diamond;
    if (kind == "hourglass") return Sign::Hourglass;
    return std::nullopt;
}

// Distance from p to the segment a-b.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // Clamping t makes points beyond an end measure to that end, which rounds the strokes. The two
    // ends must differ, or this divides by zero.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = px - ax - t * dx, ey = py - ay - t * dy;
    return std::sqrt(ex * ex + ey * ey);
}

// Works in coordinates from -1 to 1 with y upward. The distance to the nearest stroke is found
// first and turned into colour once at the end, so crossing strokes merge under one rim.
Rgb drawSign(Sign sign, float u, float v) {
    const float x = u * 2 - 1, y = v * 2 - 1, r = std::sqrt(x * x + y * y);
    float d = 1;  // distance to the nearest stroke's middle line
    auto line = [&](float ax, float ay, float bx, float by) {
        d = std::min(d, segmentDistance(x, y, ax, ay, bx, by));
    };
    switch (sign) {
        case Sign::Dashed: {
            // Five dashes on the ring's circle, with gaps wide enough to stay clear inside the rim.
            const float a = std::atan2(y, x) / Tau * 5.0f + 0.25f;
            // At radius 0.68, a point with fromGap 0.1 is 0.2 × 1.257 × 0.68 = 0.171 from the
            // dash's end: past the bright 0.12 but inside the 0.2 rim. A gap's middle is 0.256
            // away and stays clear.
            const float fromGap = std::abs(a - std::round(a));  // 0 in a gap's middle, 0.5 in a dash's
            const float along = std::max(0.0f, 0.3f - fromGap) * (Tau / 5.0f) * r;  // to the dash's end
            d = std::sqrt(along * along + (r - 0.68f) * (r - 0.68f));
            break;
        }
        case Sign::Cross:
            line(-0.6f, -0.6f, 0.6f, 0.6f);
            line(-0.6f, 0.6f, 0.6f, -0.6f);
            break;
        case Sign::ChevronUp:
            line(-0.55f, 0.0f, 0.0f, 0.55f);
            line(0.0f, 0.55f, 0.55f, 0.0f);
            line(-0.55f, -0.75f, 0.0f, -0.2f);
            line(0.0f, -0.2f, 0.55f, -0.75f);
            break;
        case Sign::ChevronDown:
            line(-0.62f, 0.2f, 0.0f, -0.42f);
            line(0.0f, -0.42f, 0.62f, 0.2f);
            break;
        case Sign::Diamond:
            line(0.0f, 0.7f, 0.7f, 0.0f);
            line(0.7f, 0.0f, 0.0f, -0.7f);
            line(0.0f, -0.7f, -0.7f, 0.0f);
            line(-0.7f, 0.0f, 0.0f, 0.7f);
            break;
        case Sign::Hourglass:
            line(-0.5f, 0.6f, 0.5f, 0.6f);
            line(-0.5f, -0.6f, 0.5f, -0.6f);
            line(-0.5f, 0.6f, 0.5f, -0.6f);
            line(0.5f, 0.6f, -0.5f, -0.6f);
            break;
    }
    // Edges ramp over 1/40 = 0.025, a little under one texel (2/64 = 0.031). The bright part ends
    // at 0.12 and the rim at 0.2; the rim is black with alpha 0.85.
    const float light = std::clamp((0.12f - d) * 40.0f, 0.0f, 1.0f);
    const float dark = std::clamp((0.2f - d) * 40.0f, 0.0f, 1.0f);
    return {light, light, light, std::max(light, dark * 0.85f)};
}

Rgb pattern(std::string_view kind, std::uint32_t seed, float u, float v) {
    const float n = noise(seed, u, v, 8) * 0.6f + noise(seed + 1, u, v, 16) * 0.4f;
    if (kind == "bricks") {
        const float rows = 4, cols = 2;
        const float row = std::floor(v * rows);
        // Odd rows move half a brick sideways. Four rows is an even count, so the alternation
        // carries on into the next tile. A brick is 32 by 16 texels, with mortar 2 texels wide on
        // both axes.
        const float shifted = u * cols + (int(row) % 2 ? 0.5f : 0.0f);
        const float fu = shifted - std::floor(shifted), fv = v * rows - row;
        const bool mortar = fu < 0.06f || fv < 0.1f;
        return mortar ? grey(0.55f) : grey(0.85f + 0.15f * n);
    }
    if (kind == "stone") {
        const float cell = noise(seed, u, v, 4);
        return grey(0.7f + 0.2f * cell + 0.1f * n);
    }
    if (kind == "crack") return crack(seed, u, v);
    if (kind == "shadow") {
        // Dark in the middle, fading to nothing at the edge: a soft shadow.
        const float x = u * 2 - 1, y = v * 2 - 1, d = std::min(1.0f, std::sqrt(x * x + y * y));
        // A falling smoothstep, squared to weaken the outer part: d = 0.5 gives 0.5, hence alpha
        // 0.25.
        const float a = 1.0f - d * d * (3 - 2 * d);
        return {1, 1, 1, a * a};
    }
    if (kind == "ring") {
        // A bright ring with a dark rim and a dot in the middle: reads on light and dark walls alike.
        const float x = u * 2 - 1, y = v * 2 - 1, d = std::sqrt(x * x + y * y);
        auto band = [&](float centre, float half) {
            return std::clamp((half - std::abs(d - centre)) * 40.0f, 0.0f, 1.0f);
        };
        const float light = std::max(band(0.68f, 0.12f), d < 0.16f ? 1.0f : 0.0f);
        const float dark = std::max(band(0.68f, 0.2f), band(0.0f, 0.24f));
        return {light, light, light, std::max(light, dark * 0.85f)};
    }
    if (const std::optional<Sign> sign = signOf(kind)) return drawSign(*sign, u, v);
    if (kind == "grass") {
        // Mottled turf with short blades, no tiles.
        const float n1 = noise(seed, u, v, 8), n2 = noise(seed + 7, u, v, 32);
        const float blade = std::fmod(u * 48.0f + n1 * 3.0f, 1.0f) < 0.18f ? 0.06f : 0.0f;
        return grey(0.78f + 0.14f * n1 + 0.1f * n2 - blade);
    }
    if (kind == "stripes") return grey(std::fmod(u * 4, 1.0f) < 0.5f ? 1.0f : 0.6f);
    if (kind == "water") {
        // Whole counts, 3 waves along v and 2 along u, return to the same phase at the tile's far
        // edge.
        const float w = 0.5f + 0.5f * std::sin(Tau * (v * 3 + 0.3f * std::sin(Tau * u * 2)));
        return {0.75f + 0.15f * w, 0.85f + 0.1f * w, 1.0f};
    }
    if (kind == "lava") {
        const float w = noise(seed, u, v, 4) * 0.7f + n * 0.3f;
        return {1.0f, 0.5f + 0.5f * w, 0.3f * w};
    }
    if (kind == "wood") {
        const float g = 0.5f + 0.5f * std::sin(Tau * (u * 6 + 0.8f * noise(seed, u, v, 4)));
        return grey(0.7f + 0.3f * g);
    }
    if (kind == "checker") return grey((int(u * 4) + int(v * 4)) % 2 ? 1.0f : 0.65f);
    if (kind == "grid")
        return grey(std::fmod(u * 4, 1.0f) < 0.08f || std::fmod(v * 4, 1.0f) < 0.08f ? 0.5f : 1.0f);
    if (kind == "dots") {
        // Measured from the cell's centre; 0.09 is a squared distance, so a dot's radius is 0.3 of
        // a cell.
        const float du = std::fmod(u * 4, 1.0f) - 0.5f, dv = std::fmod(v * 4, 1.0f) - 0.5f;
        return grey(du * du + dv * dv < 0.09f ? 0.6f : 1.0f);
    }
    return grey(0.8f + 0.2f * n);
}

// tolower is undefined for negative values other than EOF, hence the unsigned parameter.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

}  // namespace

TextureImage makeProceduralTexture(std::string_view name) {
    // A name containing several kinds gets the last of them ("dashed ring" is dashed, not a ring).
    static constexpr std::string_view Kinds[] = {
        "bricks", "stone",      "stripes",      "water",   "lava",     "wood",  "checker",
        "grid",   "dots",       "crack",        "shadow",  "ring",     "grass", "dashed ring",
        "cross",  "chevron up", "chevron down", "diamond", "hourglass"};
    const std::string key = lower(name);
    std::string_view kind = "noise";
    for (std::string_view k : Kinds)
        if (key.find(k) != std::string::npos) kind = k;
    // The seed covers the whole lowercased name, so "old bricks" and "new bricks" share a kind but
    // are hashed separately, while "Bricks" and "bricks" come out the same.
    const std::uint32_t seed = hashName(key);

    TextureImage img;
    img.width = img.height = Size;
    img.rgba.resize(std::size_t(Size) * Size * 4);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // Sampling at texel centres, from 0.5/64 to 63.5/64, keeps u and v strictly between 0
            // and 1. Row 0 is the bottom one.
            const Rgb c = pattern(kind, seed, (float(x) + 0.5f) / Size, (float(y) + 0.5f) / Size);
            std::uint8_t* p = &img.rgba[(std::size_t(y) * Size + std::size_t(x)) * 4];
            // Adding 0.5 rounds to nearest where the cast alone would cut: 0.65 becomes 165.75,
            // then 166. The clamp comes first because a pattern can pass 1, as grass may by 0.02.
            p[0] = std::uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = std::uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = std::uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = std::uint8_t(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return img;
}

}  // namespace engine
