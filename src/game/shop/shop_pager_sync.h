// Keeps the shop's open tab, the pager's page and the navigation bar in step. The shop shows one tab's
// page and hides the others, while the pager lays every page side by side: so while the pager moves
// (a drag or a glide) every page is shown, and once it rests on a page that page's tab is opened
// (hiding the others) and the bar's button for it is selected. The pager therefore never passes over
// or lands on a hidden page, and a tab button works by gliding the pager to its page.
#pragma once

#include "game/shop/navigation_controller.h"
#include "game/shop/scroll_rect_snap.h"
#include "game/shop/shop_manager.h"
#include "platform/handle.h"
#include "platform/scene.h"

namespace game {

/// Ties the shop's tabs to its pager.
class ShopPagerSync : public platform::ComponentOf<ShopPagerSync> {
  public:
    static constexpr std::string_view TypeName = "ShopPagerSync";

    platform::Ref<ScrollRectSnap> pager;             ///< the pager over the shop's pages
    platform::Ref<ShopManager> shop;                 ///< opens the tabs
    platform::Ref<NavigationController> navigation;  ///< bar button i stands for page i; may be absent

    /// After the frame's drags and glides: shows every page while moving, opens the resting page's tab.
    void onLateUpdate() override;

  private:
    bool pageOpen(int page) const;
};

}  // namespace game
