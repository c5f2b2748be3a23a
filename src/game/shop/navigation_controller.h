// The bottom navigation bar: its selected button is drawn larger than the others.
#pragma once

#include <vector>

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

namespace game {

/// Marks the selected button of a bar by its scale.
class NavigationController : public platform::ComponentOf<NavigationController> {
  public:
    static constexpr std::string_view TypeName = "NavigationController";

    std::vector<platform::Ref<platform::Button>> menuBtns;  ///< the bar's buttons, in order
    int selectedIndex = 2;                                  ///< the selected button
    float selectedScaleAmount = 1;                          ///< scale of the selected button
    float otherScaleAmount = 1;                             ///< scale of every other button

    /// Selects a button and rescales the bar.
    void SetSelectIndex(int index);
    /// Gives the selected button its scale and every other button the other one, at once.
    void ScaleAnimation();

    /// Applies the scales on the first frame.
    void onStart() override;
};

}  // namespace game
