// The shop: store keys, building the grids, the click rule, buying and the refresh.
#include "game/session/session_fixture.h"

namespace testgame {
namespace {

// Runs the shop against the in-memory store and checks what it saves, shows and spawns. Most tests
// put saved values or money in place first, then call build() and run a frame, during which the
// grids are made and the selection is read. A click then goes through one rule: an owned or
// selected item is selected, a locked one is bought if the money suffices, and the climber is
// respawned in either case. The results are read back from the cells, the labels and the raw store
// keys.
class ShopManagerTest : public SessionFixture {
  protected:
    // Needs a grid that has been built, so a frame must have run after build(). Fetch the cells
    // anew after a refill, which replaces them.
    std::vector<ShopItemInfo*> cells(shopTabsTypes type) {
        std::vector<ShopItemInfo*> out;
        for (const auto& r : *shop->shopTabs.at(type).ItemUIs()) out.push_back(r.get());
        return out;
    }
    // Adds one for each cell whose status is selected. A correct tab gives exactly 1.
    int selectedCount(shopTabsTypes type) {
        int n = 0;
        for (ShopItemInfo* c : cells(type)) n += shop->getItemUnlockStatus(*c) == shopItemStatus::selected;
        return n;
    }
    shopItemStatus status(shopTabsTypes type, int i) {
        return shop->getItemUnlockStatus(*cells(type)[std::size_t(i)]);
    }
    // The default of -1 separates a key that was never written from a stored 0.
    int stored(const std::string& key, int fallback = -1) { return testStore().getInt(key, fallback); }
    // Calls the shop's handler directly and skips the button; the last test covers the way through
    // the button.
    void click(shopTabsTypes type, int i) { shop->onButtonClick(*cells(type)[std::size_t(i)]); }
};

TEST_F(ShopManagerTest, KeysAreTabNumberThenItemIndex) {
    // Tab number 1 followed by item index 10 gives the digits 110 in the key.
    ShopManager::SetShopItemUnlockStatus(shopTabsTypes::Arrow, 10, true);
    EXPECT_EQ(stored("ItemUnlockStatus110"), 1);
    EXPECT_TRUE(ShopManager::GetShopItemUnlockStatus(shopTabsTypes::Arrow, 10));
    testStore().setInt("ItemUnlockStatus111", 2);  // only 1 means owned
    EXPECT_FALSE(ShopManager::GetShopItemUnlockStatus(shopTabsTypes::Arrow, 11));
    ShopTab tab;
    tab.tabType = shopTabsTypes::Crossbow;
    tab.setLastSelectedItemIndex(3);
    EXPECT_EQ(stored("lastSelectedItemIndex2"), 3);
    EXPECT_EQ(tab.lastSelectedItemIndex(), 3);
}

TEST_F(ShopManagerTest, FirstRunSelectsItemZeroAndWritesFreeItemsAsOwned) {
    build();
    rt.runFrame();
    for (auto type : {shopTabsTypes::Charactetr, shopTabsTypes::Arrow, shopTabsTypes::Crossbow}) {
        EXPECT_EQ(status(type, 0), shopItemStatus::selected);
        EXPECT_EQ(selectedCount(type), 1);
        EXPECT_EQ(stored(AppData::itemUnlockStatusKey(tabNumber(type), 0)), 1);
    }
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 1), shopItemStatus::locked);
    EXPECT_EQ(stored("ItemUnlockStatus01"), -1);  // a priced item is never written until bought
    ShopItemInfo* cell = cells(shopTabsTypes::Charactetr)[2];
    EXPECT_EQ(cell->gameObject()->name(), "Item0_2");
    EXPECT_EQ(cell->Icon->sprite(), "icon_Item0_2");
    EXPECT_EQ(cell->priceText->text(), "250$");
    EXPECT_EQ(shop->currentMoneyText->text(), "0$");
}

TEST_F(ShopManagerTest, GridHeightCountsPartRowsAndRebuildsReplaceTheCells) {
    // Rows are items / 3 rounded up: 7 gives 3, 6 gives 2 and 1 gives 1.
    const struct { int items, rows; } cases[] = {{7, 3}, {6, 2}, {1, 1}};
    // Each tab starts with one item, because the loop below copies the arrow tab's first item to
    // reach the wanted count.
    build(1, {{shopTabsTypes::Charactetr, {0}}, {shopTabsTypes::Arrow, {0}}, {shopTabsTypes::Crossbow, {0}}});
    rt.runFrame();
    ShopTab& tab = shop->shopTabs.at(shopTabsTypes::Arrow);
    tab.layout->setPadding({0, 0, 5, 7});
    tab.layout->setSpacing({4, 10});
    tab.layout->setCellSize({80, 100});
    for (const auto& c : cases) {
        data->shopItems.at(shopTabsTypes::Arrow)
            .TabData.resize(std::size_t(c.items), data->shopItems.at(shopTabsTypes::Arrow).TabData[0]);
        shop->Refill();
        rt.runFrame();
        // Gaps between rows, plus padding 5 + 7, plus the rows: 7 items give 20 + 12 + 300 = 332,
        // 6 give 10 + 12 + 200 = 222, and 1 gives 0 + 12 + 100 = 112.
        EXPECT_FLOAT_EQ(tab.scrollerRect->sizeDelta().y,
                        10.0f * float(c.rows - 1) + 12.0f + 100.0f * float(c.rows))
            << c.items;
        // Checked after the frame, when the cells of the previous round are gone; otherwise they
        // would be counted too.
        EXPECT_EQ(tab.scrollerRect->gameObject()->children().size(), std::size_t(c.items));
    }
}

TEST_F(ShopManagerTest, ATabMissingFromTheCatalogueStaysEmptyAndTheOthersAreBuilt) {
    build(1, {{shopTabsTypes::Charactetr, {0, 5}}, {shopTabsTypes::Crossbow, {0}}});
    rt.runFrame();
    const ShopTab& arrows = shop->shopTabs.at(shopTabsTypes::Arrow);
    // The list must exist and be empty: the tab was processed but had nothing to show.
    ASSERT_TRUE(arrows.ItemUIs().has_value());
    EXPECT_TRUE(arrows.ItemUIs()->empty());
    // Still the height the fixture gave the page, so no grid size was applied.
    EXPECT_EQ(arrows.scrollerRect->sizeDelta().y, 1.0f);
    EXPECT_EQ(cells(shopTabsTypes::Charactetr).size(), 2u);
    EXPECT_EQ(cells(shopTabsTypes::Crossbow).size(), 1u);
}

TEST_F(ShopManagerTest, BuyingWithExactlyThePriceSelectsTheItemAndRespawnsTheClimber) {
    // The price of item 1 is also 100, so the purchase must succeed at equality and leave 0.
    AppData::setCurrentMoney(100);
    build();
    rt.runFrame();
    click(shopTabsTypes::Charactetr, 1);
    EXPECT_EQ(AppData::currentMoney(), 0);
    EXPECT_EQ(stored("lastSelectedItemIndex0"), 1);
    EXPECT_EQ(stored("ItemUnlockStatus01"), 1);
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 1), shopItemStatus::selected);
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 0), shopItemStatus::bought);
    EXPECT_EQ(shop->currentMoneyText->text(), "0$");
    EXPECT_EQ(ui->MainCoinsText->text(), "0$");
    rt.runFrame();
    // Counted a frame after the click, so the replaced climber has left the scene.
    ASSERT_EQ(climbers().size(), 1u);
    EXPECT_EQ(climber()->skin, 1);
    // The start point of level 0, so the new climber stands where a level begins.
    EXPECT_EQ(climber()->transform()->position(), (Vector3{0, 1, 0}));
    EXPECT_EQ(stored("lastSelectedItemIndex1"), -1);  // the other tabs keep their selection
}

TEST_F(ShopManagerTest, OneCoinShortChangesNothingButStillRespawns) {
    AppData::setCurrentMoney(99);
    build();
    rt.runFrame();
    rt.runFrame();
    // Kept only to compare addresses after the click; it must not be used once the climber is
    // replaced.
    TestClimber* before = climber();
    click(shopTabsTypes::Charactetr, 1);
    EXPECT_TRUE(log.contains("TODO: Not Enaugh Coins PopUp", LogLevel::Info));
    EXPECT_EQ(AppData::currentMoney(), 99);
    // Still -1, so a refused purchase does not write even the selection that was already in force.
    EXPECT_EQ(stored("lastSelectedItemIndex0"), -1);
    EXPECT_EQ(stored("ItemUnlockStatus01"), -1);
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 0), shopItemStatus::selected);
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 1), shopItemStatus::locked);
    EXPECT_NE(climber(), before);
    EXPECT_EQ(climber()->skin, 0);
}

TEST_F(ShopManagerTest, ClickingAnOwnedItemSelectsItAndTheMarksFollow) {
    // Marks the item costing 250 as owned before the shop is built, so the click can select it
    // with no money.
    testStore().setInt("ItemUnlockStatus02", 1);
    build();
    rt.runFrame();
    click(shopTabsTypes::Charactetr, 2);
    EXPECT_EQ(stored("lastSelectedItemIndex0"), 2);
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 2), shopItemStatus::selected);
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 0), shopItemStatus::bought);
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 1), shopItemStatus::locked);
    click(shopTabsTypes::Charactetr, 2);  // the selected one again: same index, respawned
    EXPECT_EQ(stored("lastSelectedItemIndex0"), 2);
    EXPECT_EQ(climber()->skin, 2);
}

TEST_F(ShopManagerTest, AStoredSelectionThatIsNotOwnedIsShownSelected) {
    // Selected in the store but never bought: the selection decides the status before ownership is
    // looked at.
    testStore().setInt("lastSelectedItemIndex0", 1);
    build();
    rt.runFrame();
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 1), shopItemStatus::selected);
    click(shopTabsTypes::Charactetr, 1);  // re-selects without buying
    EXPECT_EQ(AppData::currentMoney(), 0);
    EXPECT_EQ(stored("ItemUnlockStatus01"), -1);
}

TEST_F(ShopManagerTest, ASelectionBeyondAShrunkCatalogueFallsBackToItemZero) {
    // The catalogue has three items, so index 5 points past its end.
    testStore().setInt("lastSelectedItemIndex0", 5);
    build();
    rt.runFrame();
    rt.runFrame();
    EXPECT_EQ(status(shopTabsTypes::Charactetr, 0), shopItemStatus::selected);
    EXPECT_EQ(selectedCount(shopTabsTypes::Charactetr), 1);
    // The spawned skin must use the same fallback as the shop, or the climber would not match the
    // marked cell.
    EXPECT_EQ(climber()->skin, 0);
    EXPECT_TRUE(log.contains("[shop] stored selection 5", LogLevel::Warning));
}

TEST_F(ShopManagerTest, OpeningATabShowsOnlyItsPage) {
    build();
    rt.runFrame();
    shop->OpenShopTab(1);
    EXPECT_FALSE(shop->shopTabs.at(shopTabsTypes::Charactetr).TabObject->activeSelf());
    EXPECT_TRUE(shop->shopTabs.at(shopTabsTypes::Arrow).TabObject->activeSelf());
    EXPECT_FALSE(shop->shopTabs.at(shopTabsTypes::Crossbow).TabObject->activeSelf());
    // No tab has number 7, so the page that was open is hidden as well.
    shop->OpenShopTab(7);
    EXPECT_FALSE(shop->shopTabs.at(shopTabsTypes::Arrow).TabObject->activeSelf());
}

TEST_F(ShopManagerTest, ACellButtonClickReachesTheShop) {
    testStore().setInt("ItemUnlockStatus11", 1);
    build();
    rt.runFrame();
    // Fires the button's own event, which proves that building the grid connected each cell to the
    // shop.
    cells(shopTabsTypes::Arrow)[1]->button->onClick.invoke();
    EXPECT_EQ(stored("lastSelectedItemIndex1"), 1);
}

}  // namespace
}  // namespace testgame
