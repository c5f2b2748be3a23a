/*
 * Shows which button of a bar is selected by scaling them all in one pass, run at start and again
 * after each selection.
 */
#include "game/shop/navigation_controller.h"

#include "platform/registry.h"

namespace game {

void NavigationController::onStart() {
    ScaleAnimation();
}

// The index is stored unchecked; one that matches no button, such as -1, leaves the whole bar at
// otherScaleAmount.
void NavigationController::SetSelectIndex(int index) {
    selectedIndex = index;
    ScaleAnimation();
}

void NavigationController::ScaleAnimation() {
    for (std::size_t i = 0; i < menuBtns.size(); ++i) {
        platform::Button* button = menuBtns[i].get();
        // An empty slot is skipped but still counts, so later buttons keep their index.
        if (!button) continue;
        const float s = static_cast<int>(i) == selectedIndex ? selectedScaleAmount : otherScaleAmount;
        button->transform()->setLocalScale({s, s, 1});
    }
}

HF_REGISTER_COMPONENT(NavigationController, [](auto& t) {
    t.field("menuBtns", &NavigationController::menuBtns);
    t.field("selectedIndex", &NavigationController::selectedIndex);
    t.field("selectedScaleAmount", &NavigationController::selectedScaleAmount);
    t.field("otherScaleAmount", &NavigationController::otherScaleAmount);
    t.op("SetSelectIndex", &NavigationController::SetSelectIndex);
    t.op("ScaleAnimation", &NavigationController::ScaleAnimation);
});

}  // namespace game
