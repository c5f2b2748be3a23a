/*
 * Keeps a shop cell's owned flag in step with the settings store and carries out its purchase. The
 * flag is settled once through getData, when the cell is built, and again from the store after a
 * purchase. Each store access is keyed by tabType and index, so both must be set before these
 * methods run.
 */
#include "game/shop/shop_item_info.h"

#include <string>

#include "game/common/saturating.h"
#include "game/session/app_data.h"
#include "game/session/game_manager.h"
#include "game/shop/shop_manager.h"
#include "game/shop/shop_tab.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/settings_store.h"

namespace game {

namespace {
ShopManager* sessionShop() {
    GameManager* gm = GameManager::Instance.get();
    return gm ? gm->shopManager.get() : nullptr;
}
}  // namespace

void ShopItemInfo::getData() {
    // An owned flag is pushed to the store; otherwise the store decides. A catalogue value of
    // false therefore never erases an earlier purchase.
    if (unlocked)
        ShopManager::SetShopItemUnlockStatus(tabType, index, true);
    else
        unlocked = ShopManager::GetShopItemUnlockStatus(tabType, index);
}

bool ShopItemInfo::TryBuy() {
    bool bought = false;
    const std::int64_t balance = AppData::currentMoney();
    // A balance equal to the price is enough: with 100 coins and a price of 100 the purchase goes
    // ahead and leaves 0.
    if (balance < static_cast<std::int64_t>(price)) {
        platform::Log::info("TODO: Not Enaugh Coins PopUp");
    } else {
        ShopManager* shop = sessionShop();
        {
            // Coins, selection and ownership are one purchase: stored together or not at all.
            platform::SettingsStore::Batch purchase(platform::SettingsStore::current());
            unlocked = true;
            // The price is widened to 64 bits before it is negated, so even the lowest int can be
            // negated without overflow.
            AppData::setCurrentMoney(saturatingAdd(balance, -std::int64_t{price}));
            // Without a session shop or a matching tab the item is still bought, but the selection
            // stays as it was.
            if (shop)
                if (ShopTab* tab = shop->shopTabs.find(tabType)) tab->setLastSelectedItemIndex(index);
            ShopManager::SetShopItemUnlockStatus(tabType, index, unlocked);
        }
        // A purchase the store could not keep did not happen: the cell shows what is stored.
        unlocked = ShopManager::GetShopItemUnlockStatus(tabType, index);
        bought = unlocked;
    }
    if (ShopManager* shop = sessionShop()) shop->Refresh_UI();
    return bought;
}

void ShopItemInfo::SetData() {
    // Unlike getData this also writes false, so it can clear a stored unlock.
    ShopManager::SetShopItemUnlockStatus(tabType, index, unlocked);
}

void ShopItemInfo::Refresh_UI() {
    if (platform::Text* t = priceText.get()) t->setText(std::to_string(price) + "$");
}

HF_REGISTER_COMPONENT(ShopItemInfo, [](auto& t) {
    t.field("Icon", &ShopItemInfo::Icon);
    t.field("selectImage", &ShopItemInfo::selectImage).required();
    t.field("lockedImage", &ShopItemInfo::lockedImage).required();
    t.field("button", &ShopItemInfo::button).required();
    t.field("priceText", &ShopItemInfo::priceText);
    t.field("tabType", &ShopItemInfo::tabType);
    t.field("unlocked", &ShopItemInfo::unlocked);
    t.field("index", &ShopItemInfo::index);
    t.field("price", &ShopItemInfo::price);
    t.op("getData", &ShopItemInfo::getData);
    t.op("TryBuy", &ShopItemInfo::TryBuy);
    t.op("SetData", &ShopItemInfo::SetData);
    t.op("Refresh_UI", &ShopItemInfo::Refresh_UI);
});

}  // namespace game
