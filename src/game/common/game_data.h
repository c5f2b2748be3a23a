// The design data asset: the level templates in play order, the power-ups with their weights and the
// shop catalogue. Read-only while the game runs.
#pragma once

#include <string>
#include <vector>

#include "game/shop/shop_enums.h"
#include "platform/design_map.h"
#include "platform/registry.h"

namespace game {

/// A power-up template and its draw weight.
struct PowerUpData {
    platform::TemplateRef powerUp;  ///< template carrying the power-up
    int Probability = 0;            ///< draw weight, 0 or more
};

/// One item of a shop tab. Its position in the tab is its identity in the store and the spawn code.
struct ShopItemData {
    std::string Name;                    ///< the item's cell is named after it
    platform::TemplateRef itemTemplate;  ///< spawned while the item is selected
    std::string UI_Icon;                 ///< sprite shown on the cell
    bool unlocked = false;               ///< owned from the start (free)
    int price = 0;                       ///< coins
};

/// One shop tab of the catalogue.
struct ShopItemDataTab {
    std::string DisplayName;            ///< the tab's title
    std::vector<ShopItemData> TabData;  ///< items in display order
};

/// The catalogue: per tab, its items; iterated in listed order.
using ShopItemDataDictionary = platform::DesignMap<shopTabsTypes, ShopItemDataTab>;

/// The whole design data asset.
struct GameData {
    std::vector<platform::TemplateRef> Levels;  ///< level templates in play order, each rooted on a LevelInfo
    std::vector<PowerUpData> powerUps;          ///< drawn by weight during play
    ShopItemDataDictionary shopItems;           ///< the shop catalogue

    /// The level template for a stored (1-based) level number: entry (L - 1) mod n, wrapping round.
    const platform::TemplateRef& levelFor(int storedLevel) const;
};

}  // namespace game
