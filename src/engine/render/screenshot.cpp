/*
 * Copies the current framebuffer into a Picture, writes a Picture as a PNG and picks an unused
 * file name from the local time. The three functions share no state, so the caller passes the
 * picture and path from one to the next. Reading has to happen while the finished frame is still
 * in the bound framebuffer.
 */
#include "engine/render/screenshot.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "engine/render/gl.h"
#include "platform/log.h"

namespace engine {

Picture readFramebuffer(int width, int height) {
    Picture p;
    // Returns the default Picture, which writePng() reports as an error if its size is zero.
    if (width <= 0 || height <= 0 || !gl.ReadPixels) return p;
    p.width = width;
    p.height = height;
    std::vector<std::uint8_t> bottomUp(std::size_t(width) * std::size_t(height) * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    p.rgba.resize(bottomUp.size());
    const std::size_t row = std::size_t(width) * 4;
    // GL delivers the bottom row first while PNG starts at the top, so with height 3, output row 0
    // comes from input row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[std::size_t(height - 1 - y) * row], row, &p.rgba[std::size_t(y) * row]);
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;  // the frame is opaque
    return p;
}

// Returns an empty string on success, otherwise the message it also logged.
std::string writePng(const Picture& picture, const std::filesystem::path& file) {
    std::string error;
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4) {
        error = fmt::format("{}: no picture to write", file.string());
    } else if (!stbi_write_png(file.string().c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                               picture.width * 4)) {
        error = fmt::format("{}: cannot write the PNG file", file.string());
    }
    if (!error.empty()) platform::Log::error("[screenshot] " + error);
    return error;
}

std::filesystem::path screenshotName(const std::filesystem::path& folder) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = folder / fmt::format("holdfast-{}.png", stamp);
    std::error_code ec;
    // Tries -2, -3 and so on after a clash within the same second. If the check itself fails,
    // exists() returns false and the loop ends.
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
        file = folder / fmt::format("holdfast-{}-{}.png", stamp, n);
    return file;
}

}  // namespace engine
