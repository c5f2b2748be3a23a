// Writes clip samples as a WAV file (16-bit PCM, mono), so a synthesized sound can be listened to and
// measured outside the game.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// Loudest absolute sample value (0 for silence).
float peakLevel(const std::vector<float>& samples);

/// Writes `samples` (in [-1, 1], clamped) at `sampleRate`; returns "" or what went wrong, naming the file.
std::string writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate);

}  // namespace engine
