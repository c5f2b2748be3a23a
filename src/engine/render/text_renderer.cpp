/*
 * Turns strings into GL textures through SDL_ttf and keeps them in a map keyed by font, size,
 * wrap, alignment and string. text() and icon() look there first and call render() on a miss;
 * endFrame() advances the frame counter their use stamps are measured against and drops stale
 * entries. open() comes first, since a font asked for before it is remembered as null.
 */
#include "engine/render/text_renderer.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/core/utf8.h"

#include "engine/render/shaders.h"
#include "engine/sdl/sdl_library.h"
#include "platform/log.h"

namespace engine {

namespace {
constexpr int TextFont = 0, IconFont = 1;
constexpr int KeepFrames = 120;  // textures unused this many frames are freed
constexpr int MaxPixelSize = 512;

std::string utf8Of(std::uint32_t cp) {
    std::string s;
    appendUtf8(s, cp);
    return s;
}
}  // namespace

// Fonts are closed before Quit, which ends the library they belong to. Without a start, m_fonts
// can hold only null entries, so the early return leaves no font open.
TextRenderer::~TextRenderer() {
    if (gl.DeleteTextures)
        for (auto& [key, e] : m_cache)
            if (e.tex.texture) gl.DeleteTextures(1, &e.tex.texture);
    if (!m_started) return;
    for (auto& [key, f] : m_fonts)
        if (f) sdl::ttf().api->CloseFont(f);
    sdl::ttf().api->Quit();
}

bool TextRenderer::open() {
    if (!m_started) {
        const sdl::Ttf* ttfApi = sdl::ttf().api;
        if (!ttfApi) {
            platform::Log::error("[text] no text: " + sdl::ttf().error);
            return false;
        }
        if (ttfApi->Init() != 0) {
            platform::Log::error(
                fmt::format("[text] SDL_ttf did not start: {}", sdl::sdl2().api->GetError()));
            return false;
        }
        m_started = true;
    }
    // Opening size 16 probes the font file; the handle stays in m_fonts for later use.
    if (!font(TextFont, 16)) return false;
    if (!font(IconFont, 16))
        platform::Log::warning(fmt::format("[text] no icon font at {}; icons are left out", IconFontPath));
    return true;
}

TTF_Font* TextRenderer::font(int which, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, MaxPixelSize);
    auto it = m_fonts.find({which, pixelSize});
    if (it != m_fonts.end()) return it->second;
    const char* path = which == TextFont ? TextFontPath : IconFontPath;
    TTF_Font* f = m_started ? sdl::ttf().api->OpenFont(path, pixelSize) : nullptr;
    if (!f && which == TextFont && m_started)
        platform::Log::error(fmt::format("[text] cannot open {}: {}", path, sdl::sdl2().api->GetError()));
    // A failed open is stored as null too, so the file is not tried, nor the error logged, again
    // on each frame.
    m_fonts.emplace(std::make_pair(which, pixelSize), f);
    return f;
}

TextTexture TextRenderer::render(const Key& key) {
    const auto& [which, size, wrap, align, str] = key;
    TTF_Font* f = font(which, size);
    if (!f || str.empty()) return {};
    // A font opened, so both libraries are loaded.
    const sdl::Sdl2& sdlApi = *sdl::sdl2().api;
    const sdl::Ttf& ttfApi = *sdl::ttf().api;
    // Alignment is a setting of the font, which texts of different alignment share, so it is set
    // before each rendering.
    ttfApi.SetFontWrappedAlign(f, align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                               : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = ttfApi.RenderUTF8_Blended_Wrapped(f, str.c_str(), white, Uint32(wrap));
    if (!s) return {};
    SDL_Surface* rgba = sdlApi.ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R G B A
    sdlApi.FreeSurface(s);
    if (!rgba) return {};
    // GL rows run bottom up.
    std::vector<std::uint8_t> pixels(std::size_t(rgba->w) * std::size_t(rgba->h) * 4);
    sdlApi.LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // The pitch can exceed width × 4 because of padding, so rows are copied one at a time; in
        // a block 3 rows high, row 0 lands in row 2.
        const auto* row =
            static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch);
        std::copy(row, row + std::size_t(rgba->w) * 4,
                  &pixels[std::size_t(rgba->h - 1 - y) * std::size_t(rgba->w) * 4]);
    }
    sdlApi.UnlockSurface(rgba);
    TextTexture t{makeTexture(rgba->w, rgba->h, pixels.data(), false), rgba->w, rgba->h};
    sdlApi.FreeSurface(rgba);
    return t;
}

// Clamping before the lookup lets equal results share an entry: sizes 600 and 512 both become 512.
// The cache keeps ownership of the texture, so ask again each frame instead of holding the name.
TextTexture TextRenderer::text(const std::string& utf8, int pixelSize, int wrapWidth, int lineAlign) {
    const Key key{TextFont, std::clamp(pixelSize, 1, MaxPixelSize), std::max(wrapWidth, 0),
                  std::clamp(lineAlign, 0, 2), utf8};
    auto it = m_cache.find(key);
    if (it == m_cache.end()) it = m_cache.emplace(key, Entry{render(key), m_frame}).first;
    it->second.lastUsed = m_frame;
    return it->second.tex;
}

TextTexture TextRenderer::icon(std::uint32_t codePoint, int pixelSize) {
    const Key key{IconFont, std::clamp(pixelSize, 1, MaxPixelSize), 0, 1, utf8Of(codePoint)};
    auto it = m_cache.find(key);
    if (it == m_cache.end()) it = m_cache.emplace(key, Entry{render(key), m_frame}).first;
    it->second.lastUsed = m_frame;
    return it->second.tex;
}

void TextRenderer::endFrame() {
    ++m_frame;
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // An entry last used at frame 10 survives frame 130 and goes at 131. erase returns the
        // next iterator, so the loop advances only in the other branch.
        if (m_frame - it->second.lastUsed > KeepFrames) {
            if (it->second.tex.texture) gl.DeleteTextures(1, &it->second.tex.texture);
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
