// One rendered frame: the scene, its UI, the house ads on top and (when asked) the frame time.
#pragma once

#include <optional>
#include <string>

#include "engine/render/scene_renderer.h"
#include "engine/render/ui_draw.h"
#include "engine/services/desktop/ads_desktop.h"

namespace platform {
class Scene;
}

namespace engine {

/// The renderer hook of window runs; needs a current GL context from init() to the destructor.
class FrameRenderer {
  public:
    /// Builds both halves; false with a "[render]" log line when the GL context cannot run them.
    bool init();
    /// Draws a frame into a viewport of that size in pixels (the caller presents it).
    void render(platform::Scene& scene, int width, int height, const HouseAdsView* ads = nullptr,
                std::optional<double> frameMilliseconds = std::nullopt);
    /// Text shown across the top of every frame from now on (empty: none).
    void setNotice(std::string text) { m_notice = std::move(text); }
    /// Waits until the GPU has drawn everything (benchmarks, read-backs).
    void finish();

    /// The 3D half.
    SceneRenderer& sceneRenderer() { return m_scene; }
    /// The UI half.
    UiDrawer& uiDrawer() { return m_ui; }

  private:
    SceneRenderer m_scene;
    UiDrawer m_ui;
    std::string m_notice;
};

}  // namespace engine
