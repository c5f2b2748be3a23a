/*
 * Turns the scene's widget tree into textured and procedural quads and sends them to OpenGL in
 * instanced batches. drawCanvases() lays out the UI, then walk() visits each canvas depth first,
 * so children are painted over their parents. Images and labels end up in quad(), which applies
 * the current panel animation in m_appear and queues the result. flush() draws the queue, and must
 * run before a texture or clip change that queued quads do not share. init() has to succeed before
 * any drawing, and beginDrawing() sets the GL state each picture relies on. Coordinates are pixels
 * with y growing upwards.
 */
#include "engine/render/ui_draw.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/render/shaders.h"
#include "engine/scene/runtime.h"
#include "engine/ui/ui_system.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace engine {

using platform::Color;
using platform::Rect;

namespace {

constexpr float Pi = 3.14159265f;
// Tints of a button's image, as a UI toolkit's default colour block gives them.
constexpr Color PressedTint{0.78f, 0.78f, 0.78f, 1.0f};
constexpr Color DisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

// Works per channel, alpha included: an image at alpha 0.8 under DisabledTint ends at 0.4.
Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Corner radius of a procedural sprite: round ones are discs, other named sprites rounded boxes.
float spriteRadius(const std::string& sprite, const Rect& r, float canvasScale) {
    // An image without a sprite name is a plain rectangle with square corners.
    if (sprite.empty()) return 0;
    const std::string s = lower(sprite);
    const float half = std::min(r.width, r.height) * 0.5f;
    // Matching is by substring and the round words are tried first, so "knob_fill" becomes a disc
    // although it also contains "fill".
    for (const char* w : {"circle", "dot", "knob", "disc"})
        if (s.find(w) != std::string::npos) return half;
    for (const char* w : {"bar", "fill", "line", "white", "square", "background", "bg"})
        if (s.find(w) != std::string::npos) return 0;
    // The cap at half the shorter side keeps opposite corners from overlapping: a 100 x 30 box at
    // scale 1 gets 15, not 24.
    return std::min(24.0f * canvasScale, half);
}

}  // namespace

UiDrawer::~UiDrawer() {
    // The GL entry points are function pointers. When they were never loaded there is nothing to
    // delete and calling them would crash.
    if (!gl.DeleteProgram) return;
    if (m_program) gl.DeleteProgram(m_program);
    if (m_vbo) gl.DeleteBuffers(1, &m_vbo);
    if (m_instanceVbo) gl.DeleteBuffers(1, &m_instanceVbo);
    if (m_vao) gl.DeleteVertexArrays(1, &m_vao);
}

// Sets up one vertex array fed by two buffers: a static unit square and a per-quad instance buffer
// that flush() refills. A failed program returns before any buffer exists, which the destructor
// handles through the zero ids.
bool UiDrawer::init() {
    m_program = buildProgram(UiVertexShader, UiFragmentShader, "ui");
    if (!m_program) return false;
    m_uScreen = gl.GetUniformLocation(m_program, "uScreen");
    m_uTexture = gl.GetUniformLocation(m_program, "uTexture");
    // Two triangles covering the unit square, six corners in all. This is the vertex count flush()
    // passes to each instanced draw.
    const float unit[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    gl.GenVertexArrays(1, &m_vao);
    gl.GenBuffers(1, &m_vbo);
    gl.GenBuffers(1, &m_instanceVbo);
    gl.BindVertexArray(m_vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof unit, unit, GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(AttrPosition);
    gl.VertexAttribPointer(AttrPosition, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // Each quad's own values, from the queue uploaded at every draw.
    gl.BindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    // Attribute pointers remember the buffer bound when they are set, so the instance buffer must
    // be bound before this loop. The offsets follow the order of the shader's consecutive instance
    // attributes; a new QuadInstance field needs an entry here and a matching loop count.
    const GLsizei stride = sizeof(QuadInstance);
    const std::size_t offsets[] = {offsetof(QuadInstance, rect), offsetof(QuadInstance, uvRect),
                                   offsetof(QuadInstance, color), offsetof(QuadInstance, shape),
                                   offsetof(QuadInstance, textured)};
    for (GLuint k = 0; k < 5; ++k) {
        gl.EnableVertexAttribArray(AttrInstance + k);
        // The first four attributes are four floats each; the last, the textured flag, is a single
        // float.
        gl.VertexAttribPointer(AttrInstance + k, k < 4 ? 4 : 1, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsets[k]));
        // A divisor of 1 advances the attribute once per quad instead of once per corner, so all
        // six corners read the same values.
        gl.VertexAttribDivisor(AttrInstance + k, 1);
    }
    gl.BindVertexArray(0);
    m_textReady = m_text.open();  // without fonts the UI still draws its panels
    return true;
}

// Applies the panel animation to a copy, then queues it. Alpha is tested after the fade is
// multiplied in, so a panel at the very start of its fade queues nothing.
void UiDrawer::quad(const Quad& source) {
    Quad q = source;
    q.rect = transformed(q.rect);
    q.color.a *= m_appear.alpha;
    q.radius *= m_appear.scale;
    if (q.rect.width <= 0 || q.rect.height <= 0 || q.color.a <= 0) return;
    // A batch holds at most one texture. Untextured quads fit into any batch because their flag is
    // 0, so panel, glyph, panel with one texture stay in one draw, while a second texture forces a
    // flush first. Queue order is kept, which blending depends on.
    if (q.texture && m_queuedTexture && q.texture != m_queuedTexture) flush();
    if (q.texture) m_queuedTexture = q.texture;
    m_queued.push_back({{q.rect.x, q.rect.y, q.rect.width, q.rect.height},
                        {q.u0, q.v0, q.u1, q.v1},
                        {q.color.r, q.color.g, q.color.b, q.color.a},
                        {q.radius, q.radial ? 1.0f : 0.0f, q.radialAmount, q.radialStart},
                        q.texture ? 1.0f : 0.0f});
}

// Uploads the whole queue and draws it with the clip and program then in force. Clearing the
// texture as well lets the next batch choose its own; an empty queue makes no GL calls.
void UiDrawer::flush() {
    if (!m_queued.empty()) {
        gl.BindVertexArray(m_vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_queued.size() * sizeof(QuadInstance)), m_queued.data(),
                      GL_STREAM_DRAW);
        if (m_queuedTexture) gl.BindTexture(GL_TEXTURE_2D, m_queuedTexture);
        gl.DrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(m_queued.size()));
    }
    m_queued.clear();
    m_queuedTexture = 0;
}

void UiDrawer::beginDrawing(int width, int height) {
    // Quads left from an earlier picture must go out before the viewport, clip and screen size
    // change under them.
    flush();
    gl.Viewport(0, 0, width, height);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    // Keeps the record in step with GL. With a stale value, setClip() could take its early return
    // and leave the scissor off.
    m_scissor.reset();
    gl.Enable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a source of 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.UseProgram(m_program);
    gl.Uniform2f(m_uScreen, float(width), float(height));
    gl.Uniform1i(m_uTexture, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindVertexArray(m_vao);
}

// Rounds the clip outwards to whole pixels so no partly covered edge is cut: x 10.4 with width
// 20.2 becomes 10 to 31, a width of 21. Sizes are held at zero or above because GL rejects
// negative ones.
void UiDrawer::setClip(std::optional<Rect> clip) {
    std::optional<std::array<int, 4>> scissor;
    if (clip) {
        const int x = int(std::floor(clip->x)), y = int(std::floor(clip->y));
        scissor = std::array<int, 4>{x, y, std::max(0, int(std::ceil(clip->x + clip->width)) - x),
                                     std::max(0, int(std::ceil(clip->y + clip->height)) - y)};
    }
    // Objects under the same clip keep sharing a batch. A real change flushes first, since the
    // queued quads belong to the old clip.
    if (scissor == m_scissor) return;
    flush();
    m_scissor = scissor;
    if (!scissor) {
        gl.Disable(GL_SCISSOR_TEST);
        return;
    }
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor((*scissor)[0], (*scissor)[1], (*scissor)[2], (*scissor)[3]);
}

void UiDrawer::drawCanvases(platform::Scene& scene, int width, int height) {
    m_width = width;
    m_height = height;
    m_drawn = 0;
    beginDrawing(width, height);

    UiSystem& ui = UiSystem::of(scene);
    // Layout comes before the walk, which reads the widgets' rectangles.
    ui.layout();
    // Both are refilled during the walk: appearing() records the panels it meets and watchCoins()
    // finds the coin box. Resetting them drops whatever is no longer shown.
    m_seenNow.clear();
    m_coinBox.reset();
    for (platform::Canvas* canvas : ui.canvasesInDrawOrder()) {
        m_canvasScale = canvas->scaleFactor();
        walk(*canvas->gameObject(), canvas->scaleFactor(), std::nullopt);
    }
    setClip(std::nullopt);
    // A panel that was hidden appears afresh the next time it shows.
    std::erase_if(m_shownSince, [&](const auto& entry) { return !m_seenNow.contains(entry.first); });
    // Runs after the walk so the coin box is this frame's, and after the clip is lifted so no
    // scroll view cuts the flying labels. The scale is that of the last canvas walked.
    drawCoinPops(scene, m_canvasScale);
    flush();
    // Counted at the end, so appearing() sees 0 throughout the first picture and shows its panels
    // without a fade.
    ++m_canvasFrames;
}

// Draws the object's own components in order, then its children. An inactive object hides its
// whole subtree and returns before any state is touched.
void UiDrawer::walk(platform::SceneObject& o, float canvasScale, std::optional<Rect> clip) {
    if (!o.activeInHierarchy()) return;
    const Appear outer = m_appear;
    // An appearing panel replaces the animation of an enclosing one, it does not combine with it.
    // The outer state is put back at the end so siblings are unaffected.
    if (std::optional<Appear> a = appearing(o)) m_appear = *a;
    setClip(clip);
    // The image a selectable tints: the one on its own object.
    Color tint{};
    if (const auto* sel = o.getComponent<platform::Selectable>(); sel && sel->isActiveAndEnabled()) {
        if (!sel->interactable()) {
            tint = DisabledTint;
        } else if (Runtime* rt = Runtime::current()) {
            const UiSystem& ui = UiSystem::of(o.scene());
            const platform::RectTransform* r = sel->rectTransform();
            // The pressed tint needs the pointer both held and still inside the rectangle, so
            // dragging off the button removes it.
            if (ui.pressed() == sel && rt->pointer().held && r &&
                r->worldRect().contains(rt->pointer().position))
                tint = PressedTint;
        }
    }
    for (const std::shared_ptr<platform::Component>& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (const auto* image = platform::SceneObject::componentAs<const platform::Image>(*c))
            drawImage(*image, canvasScale, tint);
        else if (const auto* text = platform::SceneObject::componentAs<const platform::Text>(*c)) {
            watchCoins(o.scene(), *text);
            drawText(*text, canvasScale);
        } else if (const auto* effect =
                       platform::SceneObject::componentAs<const platform::ParticleSystem>(*c))
            drawParticles(*effect, canvasScale);
    }
    // The narrowed clip applies to the children only, as the object's own components are already
    // queued. Nested views intersect, so an inner one cannot draw outside the outer.
    if (const auto* sv = o.getComponent<platform::ScrollView>(); sv && sv->isActiveAndEnabled()) {
        const Rect view = sv->viewRect();
        clip = clip ? Rect::Intersection(*clip, view) : view;
    }
    const platform::ObjectList children = o.children();
    for (platform::SceneObject* child : children) walk(*child, canvasScale, clip);
    setClip(clip);
    m_appear = outer;
}

void UiDrawer::drawImage(const platform::Image& image, float canvasScale, Color tint) {
    const platform::RectTransform* rt = image.rectTransform();
    if (!rt) return;
    Rect r = rt->worldRect();
    if (const float share = sizeForSprite(image.sprite()); share < 1.0f)
        r = {r.x + r.width * (1 - share) * 0.5f, r.y + r.height * (1 - share) * 0.5f, r.width * share,
             r.height * share};
    Quad q;
    q.color = multiply(image.color(), tint);
    const float amount = image.type() == platform::ImageType::Filled ? image.fillAmount() : 1.0f;
    // An empty fill draws nothing and is not counted as a widget.
    if (amount <= 0) return;

    const std::optional<std::uint32_t> icon =
        image.sprite().empty() ? std::nullopt : iconForSprite(image.sprite());
    // Without fonts an icon sprite falls back to the procedural shape below.
    if (icon && m_textReady) {
        const int px = std::max(1, int(std::lround(std::min(r.width, r.height) * 0.9f)));
        const TextTexture t = m_text.icon(*icon, px);
        if (!t.texture) return;
        // The glyph keeps its shape, centred in the rectangle.
        const float s = std::min(r.width / float(t.width), r.height / float(t.height));
        const float w = float(t.width) * s, h = float(t.height) * s;
        r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
        q.texture = t.texture;
        q.color = multiply(q.color, tintForSprite(image.sprite()));
    } else {
        q.radius = spriteRadius(image.sprite(), r, canvasScale);
    }

    if (amount < 1.0f) {
        switch (image.fillMethod()) {
            case platform::FillMethod::Horizontal:
                if (image.fillOrigin() == 1) {
                    // Cropping the texture range with the rectangle keeps the picture unstretched.
                    // At amount 0.25 and width 200, origin 1 gives u0 = 0.75, moves x by 150 and
                    // leaves the right-hand 50 pixels.
                    q.u0 = 1 - amount;
                    r.x += r.width * (1 - amount);
                } else {
                    q.u1 = amount;
                }
                r.width *= amount;
                // The radius is limited again because the filled part may be narrower than the
                // corners of the whole: a 10 pixel wide remainder allows at most 5.
                q.radius = std::min(q.radius, std::min(r.width, r.height) * 0.5f);
                break;
            case platform::FillMethod::Vertical:
                if (image.fillOrigin() == 1) {
                    q.v0 = 1 - amount;
                    r.y += r.height * (1 - amount);
                } else {
                    q.v1 = amount;
                }
                r.height *= amount;
                q.radius = std::min(q.radius, std::min(r.width, r.height) * 0.5f);
                break;
            case platform::FillMethod::Radial360: {
                static constexpr float Starts[] = {-Pi / 2, 0, Pi / 2, Pi};  // bottom, right, top, left
                // The rectangle stays whole here; the shader receives the amount and start angle
                // instead. Clamping the origin keeps the table index in range.
                q.radial = true;
                q.radialAmount = amount;
                q.radialStart = Starts[std::clamp(image.fillOrigin(), 0, 3)];
                break;
            }
        }
    }
    q.rect = r;
    quad(q);
    ++m_drawn;
}

void UiDrawer::drawText(const platform::Text& text, float canvasScale) {
    const platform::RectTransform* rt = text.rectTransform();
    if (!rt || text.text().empty() || !m_textReady) return;
    const Rect r = rt->worldRect();
    // Font size follows the rectangle's on-screen scale, so a punched or tweened label grows with it.
    const Rect own = rt->rect();
    // A font size of 40 in a rectangle 50 high that shows 100 pixels high gives 80. A rectangle
    // without height has no ratio, so the canvas scale stands in.
    const float scale = own.height > 0 ? r.height / own.height : canvasScale;
    const int px = int(std::lround(float(text.fontSize()) * scale));
    if (px < 1) return;
    drawLabel(text.text(), r, px, text.color(), text.alignment(), true);
    ++m_drawn;
}

void UiDrawer::drawLabel(const std::string& s, Rect r, int pixelSize, Color color,
                         platform::Alignment alignment, bool wrap) {
    const int a = int(alignment);
    // Relies on the enum running row by row, three columns each: value 5 is column 2, row 1, so
    // right and middle.
    const int column = a % 3, row = a / 3;  // 0 left / upper, 1 centre / middle, 2 right / lower
    const TextTexture t = m_text.text(s, pixelSize, wrap ? std::max(1, int(r.width)) : 0, column);
    if (!t.texture) return;
    const float w = float(t.width), h = float(t.height);
    const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    // Since y grows upwards, upper text is pushed to the top of the rectangle and lower text
    // starts at r.y.
    const float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    Quad q;
    q.rect = {std::round(x), std::round(y), w, h};  // whole pixels keep glyphs sharp
    q.texture = t.texture;
    if (pixelSize >= 18) {
        // Big texts get a soft drop shadow, so they read over the bright scene too.
        const float drop = std::max(1.0f, std::round(float(pixelSize) / 16.0f));
        // Queued before the text so it lies beneath it, and from the same texture so both share a
        // draw. Its alpha follows the text's, so fading labels fade their shadow too.
        Quad shadow = q;
        shadow.rect.x += drop;
        shadow.rect.y -= drop;
        shadow.color = {0, 0, 0, 0.4f * color.a};
        quad(shadow);
    }
    q.color = color;
    quad(q);
}

void UiDrawer::drawFrameTime(double milliseconds, int width, int height) {
    if (!m_textReady) return;
    beginDrawing(width, height);
    const int px = std::max(10, height / 60);
    // Both parts come from the same rounded count of tenths, so the carry is right: 9.96 becomes
    // 100 tenths and prints "10.0".
    const std::string label = std::to_string(int(milliseconds * 10 + 0.5) / 10) + "." +
                              std::to_string(int(milliseconds * 10 + 0.5) % 10) + " ms";
    const Rect box{4, float(height) - float(px) * 1.6f - 4, float(px) * 5.5f, float(px) * 1.6f};
    Quad back;
    back.rect = box;
    back.color = {0, 0, 0, 0.55f};
    back.radius = float(px) * 0.3f;
    quad(back);
    drawLabel(label, {box.x + float(px) * 0.3f, box.y, box.width, box.height}, px, {1, 1, 0.6f, 1},
              platform::Alignment::MiddleLeft, false);
    flush();
}

}  // namespace engine
