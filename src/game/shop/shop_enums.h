// The shop's tab kinds and cell states. The numeric values are part of settings-store keys.
#pragma once

namespace game {

/// The three shop tabs, by stored number.
enum class shopTabsTypes { Charactetr = 0, Arrow = 1, Crossbow = 2 };

/// What a cell's marks show.
enum class shopItemStatus { bought = 0, selected = 1, locked = 2 };

/// The tab's number as it appears in settings-store keys.
inline int tabNumber(shopTabsTypes t) {
    return static_cast<int>(t);
}

}  // namespace game
