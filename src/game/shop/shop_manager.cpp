/*
 * Builds the shop's cell grids from the catalogue, shows each cell as owned, selected or locked,
 * and turns clicks into selections or purchases. Refill gives each tab fresh cells through
 * fillTab, which wires each cell's button to onButtonClick. Clicks, tab changes and refills end in
 * Refresh_UI, which redraws the marks from the cells' owned flags and the stored selections, then
 * respawns the crossbow and the character. The marks double as state: a click reads a cell's
 * status back from them, so they must be up to date before the next click.
 */
#include "game/shop/shop_manager.h"

#include <string>
#include <vector>

#include "game/common/game_data.h"
#include "game/crossbow/arbalet.h"
#include "game/session/app_data.h"
#include "game/session/game_manager.h"
#include "game/shop/shop_enums.h"
#include "game/shop/shop_tab.h"
#include "game/ui/ui_manager.h"
#include "platform/settings_store.h"

namespace game {

// A missing key reads as 0, and so does not count as owned. The key is built from the item's
// position in its tab, so reordering the catalogue would attach stored unlocks to different items.
bool ShopManager::GetShopItemUnlockStatus(shopTabsTypes tabType, int index) {
    return platform::SettingsStore::current().getInt(AppData::itemUnlockStatusKey(tabNumber(tabType), index),
                                                     0) == 1;
}

void ShopManager::SetShopItemUnlockStatus(shopTabsTypes tabType, int index, bool unlocked) {
    platform::SettingsStore::current().setInt(AppData::itemUnlockStatusKey(tabNumber(tabType), index),
                                              unlocked ? 1 : 0);
}

// The lock is tested first, so it wins if both marks are on. A mark that is not assigned counts as
// off, and a cell showing neither reads as bought.
shopItemStatus ShopManager::getItemUnlockStatus(const ShopItemInfo& item) const {
    // The marks' own flags are the status, whatever their parents show.
    if (item.lockedImage && item.lockedImage->gameObject()->activeSelf()) return shopItemStatus::locked;
    if (item.selectImage && item.selectImage->gameObject()->activeSelf()) return shopItemStatus::selected;
    return shopItemStatus::bought;
}

// Both marks are written on each call, so setting one status clears the other; bought is simply
// both marks off.
void ShopManager::setItemUnlockStatus(ShopItemInfo& item, shopItemStatus status) {
    bool locked = false, selected = false;
    switch (status) {
        case shopItemStatus::bought:
            break;
        case shopItemStatus::selected:
            selected = true;
            break;
        case shopItemStatus::locked:
            locked = true;
            break;
        default:
            return;  // not one of the three: both marks stay as they are
    }
    if (item.lockedImage) item.lockedImage->gameObject()->setActive(locked);
    if (item.selectImage) item.selectImage->gameObject()->setActive(selected);
}

ShopTab* ShopManager::tabOf(shopTabsTypes type) {
    return shopTabs.find(type);
}

// Walks the clicked cell's tab, moving the selected mark. With owned cells 0, 1 and 2, selection 0
// and a click on 2, cells 0 and 1 become bought, then 2 is stored and marked selected.
void ShopManager::onButtonClick(ShopItemInfo& info) {
    ShopTab* tab = tabOf(info.tabType);
    if (tab && tab->ItemUIs()) {
        // A copy: a purchase refreshes the shop, which must not disturb this walk.
        const std::vector<platform::Ref<ShopItemInfo>> cells = *tab->ItemUIs();
        bool keepPrevious = false;
        for (const auto& ref : cells) {
            ShopItemInfo* c = ref.get();
            if (!c) continue;
            const shopItemStatus s = getItemUnlockStatus(*c);
            if (c == &info) {
                if (s != shopItemStatus::locked) {
                    tab->setLastSelectedItemIndex(c->index);
                    setItemUnlockStatus(*c, shopItemStatus::selected);
                } else if (c->TryBuy()) {
                    setItemUnlockStatus(*c, shopItemStatus::selected);
                } else {
                    // Cells before the clicked one have already been set to bought, so the old
                    // selection must be marked again. The list holds at least the clicked cell
                    // here, so the fallback index 0 is valid.
                    const std::size_t keep =
                        ShopTab::usableSelection(tab->tabType, tab->lastSelectedItemIndex(), cells.size());
                    if (ShopItemInfo* previous = cells[keep].get())
                        setItemUnlockStatus(*previous, shopItemStatus::selected);
                    keepPrevious = true;
                }
            } else if (s == shopItemStatus::locked) {
                // a locked item keeps its lock
            } else if (keepPrevious) {
                // After a refused purchase, the cells still to come must not wipe the restored
                // selection if it lies further along.
                if (c->index != tab->lastSelectedItemIndex()) setItemUnlockStatus(*c, shopItemStatus::bought);
            } else {
                setItemUnlockStatus(*c, shopItemStatus::bought);
            }
        }
    }
    Refresh_UI();
}

void ShopManager::RefreshMoneyText() {
    if (platform::Text* t = currentMoneyText.get()) t->setText(std::to_string(AppData::currentMoney()) + "$");
}

void ShopManager::Refresh_UI() {
    RefreshMoneyText();
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->ui_Manager) gm->ui_Manager->RefreshCoinsUI();

    for (auto& [type, tab] : shopTabs) {
        if (!tab.ItemUIs()) continue;
        const auto& cells = *tab.ItemUIs();
        for (const auto& ref : cells) {
            ShopItemInfo* c = ref.get();
            if (!c) continue;
            // Uses the cell's own flag, not the store, so an unlock written only to the store does
            // not show until that flag is set too.
            setItemUnlockStatus(*c, c->unlocked ? shopItemStatus::bought : shopItemStatus::locked);
            c->Refresh_UI();
        }
        if (!cells.empty()) {
            // Runs after the loop, which would otherwise reset the selected cell to bought or
            // locked.
            const std::size_t i = ShopTab::usableSelection(type, tab.lastSelectedItemIndex(), cells.size());
            if (ShopItemInfo* selected = cells[i].get())
                setItemUnlockStatus(*selected, shopItemStatus::selected);
        }
    }

    if (gm && gm->arbalet) gm->arbalet->RespawnArbalet();
    if (gm) gm->RespawnCharacter();
}

void ShopManager::fillTab(shopTabsTypes type, ShopTab& tab, const GameData* data) {
    platform::RectTransform* content = tab.scrollerRect.get();
    if (content) {
        platform::ObjectList old = content->gameObject()->children();
        for (platform::SceneObject* child : old) scene()->destroy(child);
    }
    // An empty list, not an absent one: addItemUI needs a list to append to, and Refresh_UI skips
    // tabs without one.
    tab.setItemUIs(std::vector<platform::Ref<ShopItemInfo>>{});

    const ShopItemDataTab* entry = data ? data->shopItems.find(type) : nullptr;
    if (!entry) return;  // the page stays empty and keeps its size

    const int n = static_cast<int>(entry->TabData.size());
    if (content && tab.layout) {
        const platform::GridLayout& grid = *tab.layout;
        const int columns = grid.columnCount() < 1 ? 1 : grid.columnCount();
        // Rounds up so a partly filled last row counts: 7 items in 3 columns give (7 + 2) / 3 = 3
        // rows. Columns are at least 1, which avoids dividing by zero.
        const int rows = (n + columns - 1) / columns;
        const platform::Padding pad = grid.padding();
        // Gaps lie only between rows: 3 rows of height 100, spacing 10 and padding 20 at top and
        // bottom give 20 + 40 + 300 = 360.
        const float height = grid.spacing().y * static_cast<float>(rows - 1) + static_cast<float>(pad.top) +
                             static_cast<float>(pad.bottom) + grid.cellSize().y * static_cast<float>(rows);
        content->setSizeDelta({0.0f, height});
    }

    platform::SceneObject* cellTemplate = ItemUITemplate.get();
    if (!cellTemplate || !content) return;
    for (int i = 0; i < n; ++i) {
        const ShopItemData& item = entry->TabData[static_cast<std::size_t>(i)];
        platform::SceneObject* cellObject =
            scene()->instantiate(*cellTemplate, platform::Vector3::zero(), platform::Quaternion::identity(),
                                 content->gameObject());
        cellObject->transform().setLocalPosition(platform::Vector3::zero());
        ShopItemInfo* cell = cellObject->getComponent<ShopItemInfo>();
        if (!cell) continue;
        tab.addItemUI(cell);
        cellObject->setName(item.Name);
        if (cell->Icon) cell->Icon->setSprite(item.UI_Icon);
        cell->unlocked = item.unlocked;
        cell->price = item.price;
        cell->index = i;
        cell->tabType = type;
        if (cell->button) {
            // The listener holds handles and resolves them at click time, so a click does nothing
            // once either the shop or the cell is gone.
            platform::Ref<ShopManager> self = this;
            platform::Ref<ShopItemInfo> target = cell;
            cell->button->onClick.addListener([self, target] {
                if (ShopManager* shop = self.get())
                    if (ShopItemInfo* c = target.get()) shop->onButtonClick(*c);
            });
        }
        // Comes last because it settles ownership from the tab, index and price set above; the
        // catalogue's unlocked value is only the starting point.
        cell->getData();
    }
}

// Without a game manager or its catalogue, data is null and each tab ends up with an empty list.
void ShopManager::Refill() {
    GameManager* gm = GameManager::Instance.get();
    const GameData* data = gm ? gm->gameData.get() : nullptr;
    {
        // The cells store the unlocks they start with: one commit for the whole shop, not one per cell.
        platform::SettingsStore::Batch unlocks(platform::SettingsStore::current());
        for (auto& [type, tab] : shopTabs) fillTab(type, tab, data);
    }
    // Needed after filling, since new cells still carry the template's marks and price text.
    Refresh_UI();
}

// A number matching no tab hides all the pages.
void ShopManager::OpenShopTab(int tabType) {
    for (auto& [type, tab] : shopTabs)
        if (platform::SceneObject* page = tab.TabObject.get()) page->setActive(tabNumber(type) == tabType);
    Refresh_UI();
}

HF_REGISTER_COMPONENT(ShopManager, [](auto& t) {
    t.field("ItemUITemplate", &ShopManager::ItemUITemplate).required().rootCarries("ShopItemInfo");
    t.field("currentMoneyText", &ShopManager::currentMoneyText);
    t.field("shopTabs", &ShopManager::shopTabs).nonEmpty();
    t.invariant("shopTabs", "must list the Charactetr, Arrow and Crossbow tabs", [](const ShopManager& m) {
        return m.shopTabs.contains(shopTabsTypes::Charactetr) && m.shopTabs.contains(shopTabsTypes::Arrow) &&
               m.shopTabs.contains(shopTabsTypes::Crossbow);
    });
    // A tab looks up its stored selection by tabType, while filling and click routing use the map
    // key; a mismatch would mix one tab's cells with another's selection.
    t.invariant("shopTabs", "each tab's tabType must equal its key", [](const ShopManager& m) {
        for (const auto& [type, tab] : m.shopTabs)
            if (tab.tabType != type) return false;
        return true;
    });
    t.op("Refresh_UI", &ShopManager::Refresh_UI);
    t.op("Refill", &ShopManager::Refill);
    t.op("OpenShopTab", &ShopManager::OpenShopTab);
});

}  // namespace game
