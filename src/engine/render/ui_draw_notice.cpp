// A notice across the top of the screen, over everything else: what the player must know now (progress
// that could not be saved).
#include <algorithm>
#include <string>

#include "engine/render/ui_draw.h"

namespace engine {

void UiDrawer::drawNotice(const std::string& text, int width, int height) {
    if (!m_textReady || text.empty()) return;
    beginDrawing(width, height);
    const int px = std::max(12, height / 48);
    const float margin = float(px) * 0.6f;
    const float textWidth = float(width) - 4 * margin;
    // The band grows with the wrapped text, from the top edge down.
    const TextTexture measured = m_text.text(text, px, std::max(1, int(textWidth)), 1);
    const float textHeight = measured.texture ? float(measured.height) : float(px);
    const platform::Rect box{margin, float(height) - textHeight - 3 * margin, float(width) - 2 * margin,
                             textHeight + 2 * margin};
    Quad back;
    back.rect = box;
    back.color = {0.55f, 0.05f, 0.05f, 0.92f};
    back.radius = float(px) * 0.4f;
    quad(back);
    drawLabel(text, {box.x + margin, box.y + margin, textWidth, textHeight}, px, {1, 1, 1, 1},
              platform::Alignment::MiddleCenter, true);
    flush();
}

}  // namespace engine
