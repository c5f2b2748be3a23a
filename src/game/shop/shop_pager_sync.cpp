/*
 * Compares the pager with the shop's pages on each late update and acts only where they differ, so
 * no event has to be passed between them.
 */
#include "game/shop/shop_pager_sync.h"

#include "platform/registry.h"

namespace game {

// The caller must have checked page against screens and resolved both handles. A wrongly visible
// page counts as a mismatch just as a hidden one does; tabs without a page object are skipped.
bool ShopPagerSync::pageOpen(int page) const {
    const shopTabsTypes open = pager->screens[static_cast<std::size_t>(page)];
    for (const auto& [type, tab] : shop->shopTabs)
        if (const platform::SceneObject* o = tab.TabObject.get(); o && o->activeSelf() != (type == open))
            return false;
    return true;
}

void ShopPagerSync::onLateUpdate() {
    ScrollRectSnap* p = pager.get();
    ShopManager* s = shop.get();
    platform::ScrollView* view = p ? p->scroll.get() : nullptr;
    if (!s || !view || p->points.empty()) return;

    if (view->isDragging() || p->LerpH || p->LerpV) {
        for (const auto& [type, tab] : s->shopTabs)
            if (platform::SceneObject* o = tab.TabObject.get(); o && !o->activeSelf()) o->setActive(true);
        return;
    }
    const int page = ScrollRectSnap::FindNearest(view->horizontalNormalizedPosition(), p->points);
    // The index comes from points, which may be longer than screens.
    if (static_cast<std::size_t>(page) >= p->screens.size()) return;
    // OpenShopTab refreshes the whole shop and respawns the skins, so it must not run on every
    // frame at rest.
    if (!pageOpen(page)) s->OpenShopTab(tabNumber(p->screens[static_cast<std::size_t>(page)]));
    if (NavigationController* bar = navigation.get(); bar && bar->selectedIndex != page)
        bar->SetSelectIndex(page);
}

HF_REGISTER_COMPONENT(ShopPagerSync, [](auto& t) {
    t.field("pager", &ShopPagerSync::pager).required();
    t.field("shop", &ShopPagerSync::shop).required();
    t.field("navigation", &ShopPagerSync::navigation);
});

}  // namespace game
