// Draws the scene's UI over the 3D frame: canvases in draw order, panels and images (procedural
// sprites or icon glyphs, fill amounts), texts, button states, scroll views clipped to their view,
// then the house ads and, in debug builds, the frame time in a corner.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/coin_pops.h"
#include "engine/render/gl.h"
#include "engine/render/text_renderer.h"
#include "engine/services/desktop/ads_desktop.h"
#include "engine/services/desktop/ads_layout.h"
#include "platform/math.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"

namespace platform {
class Scene;
class SceneObject;
class Image;
class Text;
}  // namespace platform

namespace platform {
class ParticleSystem;
}

namespace engine {

/// The icon-font code point of a sprite name ("coin", "star", "icon_lock", ...), if it names an icon.
std::optional<std::uint32_t> iconForSprite(std::string_view sprite);

/// The colour a sprite name's material word gives its glyph ("arrow_gold" is gold); white otherwise.
platform::Color tintForSprite(std::string_view sprite);

/// Share of its rectangle a sprite name fills: "small" sprites ("dot_small") are drawn at 60 %, others whole.
float sizeForSprite(std::string_view sprite);

/// The UI half of a frame; needs a current GL context from init() to the destructor.
class UiDrawer {
  public:
    UiDrawer() = default;
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    /// Builds the program and opens the fonts; false with a log line on failure.
    bool init();
    /// Draws every canvas of the scene on a screen of that size in pixels.
    void drawCanvases(platform::Scene& scene, int width, int height);
    /// Draws the house ads the view asks for.
    void drawHouseAds(const HouseAdsView& view, int width, int height);
    /// Draws the frame time (milliseconds) in the top-left corner.
    void drawFrameTime(double milliseconds, int width, int height);
    /// Draws a notice (wrapped text on a red band) across the top of the screen.
    void drawNotice(const std::string& text, int width, int height);
    /// Call once per frame after drawing (frees unused text textures).
    void endFrame() {
        flush();
        m_text.endFrame();
    }
    /// Widgets (images and texts) drawn by the last drawCanvases().
    int drawnWidgets() const { return m_drawn; }
    /// Where a world point shows on the screen (pixels, origin bottom left); set by the frame.
    void setWorldToScreen(std::function<std::optional<platform::Vector2>(platform::Vector3)> project) {
        m_worldToScreen = std::move(project);
    }

  private:
    struct Quad {
        platform::Rect rect;
        platform::Color color;
        GLuint texture = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        float radius = 0;
        bool radial = false;
        float radialAmount = 1, radialStart = 0;
    };
    // One quad of a draw, as the UI program reads it.
    struct QuadInstance {
        float rect[4], uvRect[4], color[4];
        float shape[4];  // corner radius, radial on, amount, start angle
        float textured;
    };
    // What every picture of the UI starts with: the whole screen, no depth test or clip, blended
    // over what is there, the UI program and its quad.
    void beginDrawing(int width, int height);
    // Queues a quad; neighbours that need no other texture or clip go out in one draw.
    void quad(const Quad& q);
    // Draws the queued quads.
    void flush();
    void walk(platform::SceneObject& object, float canvasScale, std::optional<platform::Rect> clip);
    void drawImage(const platform::Image& image, float canvasScale, platform::Color tint);
    void drawText(const platform::Text& text, float canvasScale);
    void drawParticles(const platform::ParticleSystem& effect, float canvasScale);
    void drawLabel(const std::string& s, platform::Rect rect, int pixelSize, platform::Color color,
                   platform::Alignment alignment, bool wrap);
    void setClip(std::optional<platform::Rect> clip);
    // Decoration of the UI (ui_draw_effects.cpp): panels that fade and pop in, "+N" coins that rise
    // from the climber and fly to the coin box. Drawing only; the widgets keep their rectangles.
    struct Appear {
        float alpha = 1, scale = 1;
        platform::Vector2 centre;
    };
    std::optional<Appear> appearing(const platform::SceneObject& object);
    // Where the climber's head shows now, when there is a climber and a camera.
    std::optional<platform::Vector2> climberOnScreen(const platform::Scene& scene) const;
    void watchCoins(platform::Scene& scene, const platform::Text& text);
    void drawCoinPops(const platform::Scene& scene, float canvasScale);
    platform::Rect transformed(platform::Rect r) const;

    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_instanceVbo = 0;
    GLint m_uScreen = -1, m_uTexture = -1;
    std::vector<QuadInstance> m_queued;
    GLuint m_queuedTexture = 0;                   // the texture the queued quads need (0: none yet)
    std::optional<std::array<int, 4>> m_scissor;  // the clip in force (none: the whole screen)
    TextRenderer m_text;
    bool m_textReady = false;
    int m_width = 0, m_height = 0;
    int m_drawn = 0;
    Appear m_appear;  // applied to every quad while a panel appears
    std::map<const platform::SceneObject*, float> m_shownSince, m_seenNow;
    std::optional<long long> m_coins;
    std::optional<platform::Rect> m_coinBox;
    std::vector<CoinPop> m_pops;
    float m_canvasScale = 1;
    int m_canvasFrames = 0;  // drawCanvases() calls so far
    std::function<std::optional<platform::Vector2>(platform::Vector3)> m_worldToScreen;
};

}  // namespace engine
