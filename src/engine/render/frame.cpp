/*
 * Paints a frame back to front on one GL context, each layer covering the ones before it.
 */
#include "engine/render/frame.h"

#include "engine/render/gl.h"

namespace engine {

bool FrameRenderer::init() {
    return m_scene.init() && m_ui.init();
}

void FrameRenderer::render(platform::Scene& scene, int width, int height, const HouseAdsView* ads,
                           std::optional<double> frameMilliseconds) {
    if (width <= 0 || height <= 0) return;  // minimised
    m_scene.draw(scene, width, height);
    // Projects with the view and size draw() has just stored, so draw() must run first.
    m_ui.setWorldToScreen([this](platform::Vector3 p) { return m_scene.toScreen(p); });
    m_ui.drawCanvases(scene, width, height);
    // Confetti and fireworks, which draw() skips, land over the canvases here.
    m_scene.drawOverlay(scene, width, height);
    if (ads) m_ui.drawHouseAds(*ads, width, height);
    if (frameMilliseconds) m_ui.drawFrameTime(*frameMilliseconds, width, height);
    m_ui.drawNotice(m_notice, width, height);
    m_ui.endFrame();
}

void FrameRenderer::finish() {
    // Null until loadGl() has succeeded.
    if (gl.Finish) gl.Finish();
}

}  // namespace engine
