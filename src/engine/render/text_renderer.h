// Text and icon glyphs rendered with SDL2_ttf (DejaVu Sans for text, Fork Awesome for icons) into GL
// textures, cached while they keep being drawn.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/render/gl.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// A rendered line or block: white glyphs in the alpha channel, tinted when drawn.
struct TextTexture {
    GLuint texture = 0;  ///< 0 when nothing was rendered (empty text, no font)
    int width = 0;       ///< pixels
    int height = 0;      ///< pixels
};

/// Renders and caches texts; needs a current GL context from open() to the destructor.
class TextRenderer {
  public:
    static constexpr const char* TextFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* IconFontPath =
        "/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf";

    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    /// Starts SDL2_ttf and opens both fonts; false with a "[text]" log line when the text font is
    /// missing (a missing icon font only loses the icons).
    bool open();
    /// A text at a pixel size, wrapped at `wrapWidth` pixels (0: one line per line break), its lines
    /// aligned left (0), centred (1) or right (2).
    TextTexture text(const std::string& utf8, int pixelSize, int wrapWidth = 0, int lineAlign = 0);
    /// One icon glyph (a Unicode code point of the icon font) at a pixel size.
    TextTexture icon(std::uint32_t codePoint, int pixelSize);
    /// Frees what was not drawn for a while; call once per frame.
    void endFrame();
    /// Cached textures.
    std::size_t cached() const { return m_cache.size(); }

  private:
    struct Entry {
        TextTexture tex;
        int lastUsed = 0;
    };
    using Key = std::tuple<int, int, int, int, std::string>;  // font, size, wrap, line alignment, text
    TTF_Font* font(int which, int pixelSize);
    TextTexture render(const Key& key);

    bool m_started = false;
    std::map<std::pair<int, int>, TTF_Font*> m_fonts;  // (font, size)
    std::map<Key, Entry> m_cache;
    int m_frame = 0;
};

}  // namespace engine
