// The hash that scatters particle effects, shared by the world's effects and the UI's: each particle of
// a play flies its own way, the next play differently, and every run draws them the same.
#pragma once

#include <cstdint>

namespace engine {

/// A number in [0, 1) made from `n` (24 bits of an integer hash); the same `n` always gives the same one.
inline float particleJitter(std::uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return float(n & 0xffffffu) / float(0x1000000);
}

}  // namespace engine
