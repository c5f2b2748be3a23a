/*
 * Paints the session manager's ground, wall, metal and prediction materials with this component's
 * four colours when it starts, and does nothing if there is no manager.
 */
#include "game/hazards/color_palette.h"

#include "game/session/game_manager.h"
#include "platform/registry.h"

namespace game {

void ColorPalette::onStart() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    // A material slot left empty is skipped, so the others still get their colour.
    auto paint = [](const platform::MaterialPtr& m, platform::Color c) {
        if (m) m->setColor(c);
    };
    paint(gm->groundMat, groundColor);
    paint(gm->wallMat, wallColor);
    paint(gm->metalMat, metalColor);
    paint(gm->predictionmat, predictionColor);
}

HF_REGISTER_COMPONENT(ColorPalette, [](auto& t) {
    t.field("groundColor", &ColorPalette::groundColor);
    t.field("wallColor", &ColorPalette::wallColor);
    t.field("metalColor", &ColorPalette::metalColor);
    t.field("predictionColor", &ColorPalette::predictionColor);
});

}  // namespace game
