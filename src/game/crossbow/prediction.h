// The aim preview: owns the preview path every arrow copies and draws it as crawling dots while a shot
// is possible.
#pragma once

#include <vector>

#include "game/crossbow/sampled_path.h"
#include "platform/bezier_path.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace game {

class Arbalet;

/// The trajectory preview.
class Prediction : public platform::ComponentOf<Prediction> {
  public:
    static constexpr std::string_view TypeName = "Prediction";

    // Design-time settings.
    platform::Ref<platform::BezierPath> predictedPath;   ///< the preview path, one cubic segment
    platform::Ref<Arbalet> arbalet;                      ///< the crossbow whose shots it previews
    platform::Vector3 startPointOffset;                  ///< start anchor, path-local (setPoints only)
    platform::Vector3 finalPointOffset;                  ///< end anchor, path-local (setPoints only)
    platform::Vector3 startPointControlPoint;            ///< start handle relative to the start anchor
    platform::Vector3 endPointControlPoint;              ///< end handle relative to the end anchor
    float MoveSpeed = 0;                                 ///< crawl speed of the dots, units per second
    platform::TemplateRef sphereTemplate;                ///< one dot
    platform::Ref<platform::SceneObject> preditcParent;  ///< parent of the dots
    float distanceBetweenSphere = 1;                     ///< spacing of the dots, positive

    // Run-time state.
    std::vector<platform::Ref<platform::SceneObject>> points;  ///< dots shown, in order along the path
    float startOffset = 0;                                     ///< distance of the first dot from the start

    /// Rebuilds the dots (runs every frame).
    void DrawPredict();
    /// The preview path as this frame's readers share it, sampled `step` apart (null without a path).
    SampledPath* sampledPath(float step);
    /// Lays the preview path out from the four offset settings, starting at the crossbow's pivot.
    void setPoints();

    void onUpdate() override;

  private:
    SampledPath m_sampled;
};

}  // namespace game
