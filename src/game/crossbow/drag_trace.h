// A first-time hint: while the aim tutorial shows, a fingertip glides along the preview dots from the
// crossbow to where the arrow would land, over and over, as a finger drags the aim.
#pragma once

#include <string_view>

#include "platform/handle.h"
#include "platform/scene.h"

namespace game {

/// Moves its own object along the active children of `dots` (the preview dots, in order) once every
/// `period` real seconds. It sits inside the tutorial panel, so it shows and moves only with it.
/// Decoration only: nothing reads it.
class DragTrace : public platform::ComponentOf<DragTrace> {
  public:
    static constexpr std::string_view TypeName = "DragTrace";

    platform::Ref<platform::SceneObject> dots;  ///< the holder of the preview dots
    float period = 1.2f;                        ///< real seconds of one glide along the dots

    void onUpdate() override;
};

}  // namespace game
