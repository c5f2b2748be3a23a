/*
 * Reads and writes each tab's selection directly in the settings store, with no cached copy, so a
 * change is seen by the next reader. storedSelection gives the raw number and usableSelection
 * turns it into a valid index. The grid and selectedItemTemplate both go through that step, so
 * they settle on the same item when given the same count.
 */
#include "game/shop/shop_tab.h"

#include "game/common/game_data.h"

#include <string>

#include "game/session/app_data.h"
#include "game/shop/shop_item_info.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/settings_store.h"

namespace game {

void ShopTab::addItemUI(ShopItemInfo* cell) {
    if (!m_itemUIs) m_itemUIs.emplace();
    m_itemUIs->emplace_back(cell);
}

void ShopTab::setLastSelectedItemIndex(int index) const {
    platform::SettingsStore::current().setInt(AppData::lastSelectedItemIndexKey(tabNumber(tabType)), index);
}

int ShopTab::storedSelection(shopTabsTypes tab) {
    return platform::SettingsStore::current().getInt(AppData::lastSelectedItemIndexKey(tabNumber(tab)), 0);
}

std::size_t ShopTab::usableSelection(shopTabsTypes tab, int stored, std::size_t count) {
    // A stored 2 among 3 items is used as is, while 5 or -1 gives 0. The stored number is not
    // corrected, so the warning repeats on each call.
    if (stored >= 0 && static_cast<std::size_t>(stored) < count) return static_cast<std::size_t>(stored);
    platform::Log::warning("[shop] stored selection " + std::to_string(stored) + " of tab " +
                           std::to_string(tabNumber(tab)) + " is not one of its " + std::to_string(count) +
                           " items; using item 0");
    return 0;
}

platform::SceneObject* selectedItemTemplate(const GameData& data, shopTabsTypes type) {
    const ShopItemDataTab* tab = data.shopItems.find(type);
    // An empty tab has to leave here, since the fallback index 0 would not exist.
    if (!tab || tab->TabData.empty()) return nullptr;
    const std::size_t i = ShopTab::usableSelection(type, ShopTab::storedSelection(type), tab->TabData.size());
    return tab->TabData[i].itemTemplate.get();
}

HF_REGISTER_RECORD(ShopTab, [](auto& t) {
    t.field("tabType", &ShopTab::tabType);
    t.field("TabObject", &ShopTab::TabObject).required();
    t.field("layout", &ShopTab::layout).required();
    t.field("scrollerRect", &ShopTab::scrollerRect).required();
    t.state("lastSelectedItemIndex", [](const ShopTab& s) { return s.lastSelectedItemIndex(); });
});

}  // namespace game
