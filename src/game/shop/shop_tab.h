// One shop tab as the shop controller holds it: its page, grid and cells, and its selection, which
// lives in the settings store.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "game/shop/shop_enums.h"
#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui_layout.h"
#include "platform/ui_rect.h"

namespace game {

class ShopItemInfo;
struct GameData;

/// A tab's page, grid and cells.
class ShopTab {
  public:
    shopTabsTypes tabType = shopTabsTypes::Charactetr;    ///< which tab; picks the settings-store key
    platform::Ref<platform::SceneObject> TabObject;       ///< the page, active while the tab is open
    platform::Ref<platform::GridLayout> layout;           ///< lays out the cells
    platform::Ref<platform::RectTransform> scrollerRect;  ///< scrolled content, parent of the cells

    /// The cells, cell i showing item i; absent until the grid is first built.
    const std::optional<std::vector<platform::Ref<ShopItemInfo>>>& ItemUIs() const { return m_itemUIs; }
    /// Replaces the cells.
    void setItemUIs(std::optional<std::vector<platform::Ref<ShopItemInfo>>> cells) {
        m_itemUIs = std::move(cells);
    }
    /// Appends a cell (after the grid builder gave the tab a list).
    void addItemUI(ShopItemInfo* cell);

    /// The selected item's index, read from the store (default 0).
    int lastSelectedItemIndex() const { return storedSelection(tabType); }
    /// Stores the selected item's index.
    void setLastSelectedItemIndex(int index) const;

    /// The selection stored for a tab.
    static int storedSelection(shopTabsTypes tab);
    /// The index to use for a stored selection among `count` items: the stored one when it is one of
    /// them, else item 0 (a catalogue that shrank since the selection was stored), with a warning.
    static std::size_t usableSelection(shopTabsTypes tab, int stored, std::size_t count);

  private:
    std::optional<std::vector<platform::Ref<ShopItemInfo>>> m_itemUIs;
};

/// The item template selected in a tab of the catalogue (the stored choice, made usable), or null when
/// the tab has no items.
platform::SceneObject* selectedItemTemplate(const GameData& data, shopTabsTypes tab);

}  // namespace game
