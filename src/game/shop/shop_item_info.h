// One cell of a shop grid: the item's icon, marks, price and owned flag.
#pragma once

#include "game/shop/shop_enums.h"
#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

namespace game {

/// A shop cell.
class ShopItemInfo : public platform::ComponentOf<ShopItemInfo> {
  public:
    static constexpr std::string_view TypeName = "ShopItemInfo";

    platform::Ref<platform::Image> Icon;                ///< the item's sprite
    platform::Ref<platform::Image> selectImage;         ///< the selected mark
    platform::Ref<platform::Image> lockedImage;         ///< the locked mark
    platform::Ref<platform::Button> button;             ///< the click target
    platform::Ref<platform::Text> priceText;            ///< the price
    shopTabsTypes tabType = shopTabsTypes::Charactetr;  ///< the cell's tab
    bool unlocked = false;                              ///< owned
    int index = 0;                                      ///< position of the item in its tab
    int price = 0;                                      ///< coins

    /// Settles the owned flag against the store; a free item is written as owned.
    void getData();
    /// Buys the item when the balance covers the price; refreshes the shop either way.
    bool TryBuy();
    /// Writes the owned flag to the store.
    void SetData();
    /// Writes the price text.
    void Refresh_UI();
};

}  // namespace game
