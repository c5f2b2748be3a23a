// Screenshots: the current frame read back from GL and written as a PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// An RGBA8 picture, rows from the top down (as image files store them).
struct Picture {
    int width = 0;                   ///< pixels
    int height = 0;                  ///< pixels
    std::vector<std::uint8_t> rgba;  ///< width × height × 4 bytes
};

/// Reads the frame being drawn (the current GL context's framebuffer) before it is presented.
Picture readFramebuffer(int width, int height);

/// Writes a PNG; empty on success, else the reason with the file name (also logged with "[screenshot]").
std::string writePng(const Picture& picture, const std::filesystem::path& file);

/// A fresh name in a folder for a screenshot taken now: holdfast-YYYYMMDD-HHMMSS[-N].png.
std::filesystem::path screenshotName(const std::filesystem::path& folder);

}  // namespace engine
