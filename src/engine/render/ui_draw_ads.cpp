// The house ads as the window shows them: a banner strip at the top or bottom, and full-screen
// interstitial and rewarded ads with a close button in the top-right corner.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/ui_draw.h"

namespace engine {

using platform::Rect;

// Draws what layoutHouseAds() gives a positive width, and leaves GL untouched when neither ad
// shows. The full-screen ad is queued after the banner and so covers it where they overlap. Shapes
// are drawn even without fonts; only the labels and the close glyph depend on them.
void UiDrawer::drawHouseAds(const HouseAdsView& view, int width, int height) {
    const HouseAdsLayout l = layoutHouseAds(view, {float(width), float(height)});
    if (l.banner.width <= 0 && l.fullScreen.width <= 0) return;
    beginDrawing(width, height);
    // Sizes are designed for a screen 1080 wide. At 540 the unit is 0.5 and px(34) gives 17; the
    // floor of 1 keeps font sizes valid on tiny windows.
    const float unit = float(width) / 1080.0f;
    auto px = [&](float units) { return std::max(1, int(std::lround(units * unit))); };

    if (l.banner.width > 0) {
        Quad strip;
        strip.rect = l.banner;
        strip.color = {0.11f, 0.12f, 0.16f, 1};
        quad(strip);
        Quad tag;
        // Starting at 0.3 with a height of 0.4 centres the tag vertically in the strip.
        tag.rect = {l.banner.x + 20 * unit, l.banner.y + l.banner.height * 0.3f, 80 * unit,
                    l.banner.height * 0.4f};
        tag.color = {0.95f, 0.75f, 0.2f, 1};
        tag.radius = 8 * unit;
        quad(tag);
        if (m_textReady) {
            drawLabel("AD", tag.rect, px(34), {0.1f, 0.1f, 0.1f, 1}, platform::Alignment::MiddleCenter,
                      false);
            drawLabel("Holdfast Gold: every skin, no waiting",
                      {l.banner.x + 130 * unit, l.banner.y, l.banner.width - 150 * unit, l.banner.height},
                      px(40), {1, 1, 1, 1}, platform::Alignment::MiddleLeft, false);
        }
    }
    if (l.fullScreen.width > 0) {
        Quad back;
        back.rect = l.fullScreen;
        back.color = {0.06f, 0.07f, 0.1f, 0.96f};
        quad(back);
        Quad card;
        card.rect = {l.fullScreen.width * 0.1f, l.fullScreen.height * 0.3f, l.fullScreen.width * 0.8f,
                     l.fullScreen.height * 0.4f};
        card.color = view.rewardedVisible ? platform::Color{0.2f, 0.45f, 0.3f, 1}
                                          : platform::Color{0.3f, 0.25f, 0.5f, 1};
        card.radius = 40 * unit;
        quad(card);
        if (m_textReady) {
            // The title spans 55 to 95 % of the card's height and the body 10 to 50 %, so the two
            // never share a row.
            const Rect title{card.rect.x, card.rect.y + card.rect.height * 0.55f, card.rect.width,
                             card.rect.height * 0.4f};
            drawLabel(view.rewardedVisible ? "Rewarded video" : "House ad", title, px(80), {1, 1, 1, 1},
                      platform::Alignment::MiddleCenter, false);
            std::string line = "Climb higher with Holdfast Gold";
            if (view.rewardedVisible) {
                // Rounding up keeps the countdown honest: 0.2 s left still reads 1, and the earned
                // message appears only once the time has reached zero.
                const int left = int(std::ceil(std::max(0.0, view.rewardedSecondsLeft)));
                line =
                    left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned: close to collect";
            }
            const Rect body{card.rect.x, card.rect.y + card.rect.height * 0.1f, card.rect.width,
                            card.rect.height * 0.4f};
            drawLabel(line, body, px(48), {1, 1, 1, 0.9f}, platform::Alignment::MiddleCenter, true);
        }
        Quad close;
        close.rect = l.closeButton;
        close.color = {1, 1, 1, 0.9f};
        // Half the width turns a square button into a disc.
        close.radius = l.closeButton.width * 0.5f;
        quad(close);
        if (m_textReady) {
            const TextTexture x = m_text.icon(0xf00d, std::max(1, int(l.closeButton.height * 0.6f)));
            // If the glyph has no texture, the plain disc still marks where to close.
            if (x.texture) {
                Quad glyph;
                // Whole pixel positions keep the glyph sharp, as in drawLabel().
                glyph.rect = {std::round(l.closeButton.center().x - float(x.width) * 0.5f),
                              std::round(l.closeButton.center().y - float(x.height) * 0.5f), float(x.width),
                              float(x.height)};
                glyph.color = {0.1f, 0.1f, 0.1f, 1};
                glyph.texture = x.texture;
                quad(glyph);
            }
        }
    }
    // Sends the ads out now, before other drawing can change the GL state they were queued under.
    flush();
}

}  // namespace engine
