// Textures made from their names: each texture name of the materials gets a small tiling pattern, so
// the look needs no image files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

/// An RGBA8 image, rows from the bottom up (GL order).
struct TextureImage {
    int width = 0;                   ///< pixels
    int height = 0;                  ///< pixels
    std::vector<std::uint8_t> rgba;  ///< width × height × 4 bytes
};

/// The pattern of a texture name: "bricks", "stone", "stripes", "water", "wood", "checker", "lava",
/// "grid", "dots", "crack", "shadow", "grass", "noise" (a name containing one of these words gets it);
/// any other name gets a soft noise seeded by the name, so two names never look alike by accident.
/// Patterns are white-based and tile seamlessly; the material colour tints them. Signs for markers,
/// bright strokes with a dark rim on a clear ground: "ring" (with a dot in the middle), "dashed ring",
/// "cross", "chevron up" (a double chevron), "chevron down", "diamond", "hourglass". The crack, the
/// shadow and the signs have transparent pixels (seen on materials drawn in the transparent pass, whose
/// colour alpha is below 1).
TextureImage makeProceduralTexture(std::string_view name);

}  // namespace engine
