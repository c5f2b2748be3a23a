// The shop controller: builds the grids from the catalogue, turns clicks into selections and
// purchases, keeps owned flags in the store and respawns the selected skins after every refresh.
#pragma once

#include "game/shop/shop_enums.h"
#include "game/shop/shop_item_info.h"
#include "game/shop/shop_tab.h"
#include "platform/design_map.h"
#include "platform/handle.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

namespace game {

/// Per tab type, its tab.
using ShopTabsDictionary = platform::DesignMap<shopTabsTypes, ShopTab>;

class ShopManager : public platform::ComponentOf<ShopManager> {
  public:
    static constexpr std::string_view TypeName = "ShopManager";

    platform::TemplateRef ItemUITemplate;            ///< the cell template, rooted on a ShopItemInfo
    platform::Ref<platform::Text> currentMoneyText;  ///< the balance
    ShopTabsDictionary shopTabs;                     ///< the tabs, in listed order

    /// True when the store holds 1 for the item.
    static bool GetShopItemUnlockStatus(shopTabsTypes tabType, int index);
    /// Stores 1 or 0 for the item.
    static void SetShopItemUnlockStatus(shopTabsTypes tabType, int index, bool unlocked);

    /// The status a cell's marks show.
    shopItemStatus getItemUnlockStatus(const ShopItemInfo& item) const;
    /// Shows a status with the cell's marks.
    void setItemUnlockStatus(ShopItemInfo& item, shopItemStatus status);
    /// A click on a cell: select an owned item, or buy and select a locked one.
    void onButtonClick(ShopItemInfo& info);
    /// Balance text, every cell's marks and price, then respawns the selected skins.
    void Refresh_UI();
    /// Writes the balance text only; called at every change of the coins.
    void RefreshMoneyText();
    /// Builds every tab's grid from the catalogue, then refreshes.
    void Refill();
    /// Shows one tab's page (by tab number) and hides the others, then refreshes.
    void OpenShopTab(int tabType);

  private:
    ShopTab* tabOf(shopTabsTypes type);
    // One tab's grid: the old cells destroyed, a cell per catalogue item, each storing its unlock.
    void fillTab(shopTabsTypes type, ShopTab& tab, const GameData* data);
};

}  // namespace game
