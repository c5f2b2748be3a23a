#include "game/common/game_data.h"

#include <cstdint>
#include <limits>

#include "platform/assert.h"

namespace game {

const platform::TemplateRef& GameData::levelFor(int storedLevel) const {
    HF_ASSERT(!Levels.empty());  // the data loader refuses a level list without entries
    // Signed on purpose: an unsigned count would turn a negative number into a huge one. With 5
    // levels, 7 gives (6 % 5 + 5) % 5 = 1, the second entry, and 0 gives (-1 + 5) % 5 = 4, the
    // last.
    const auto n = static_cast<long long>(Levels.size());
    // A non-negative remainder even for numbers below 1, which only a damaged store holds.
    const long long i = ((static_cast<long long>(storedLevel) - 1) % n + n) % n;
    return Levels[static_cast<std::size_t>(i)];
}

HF_REGISTER_RECORD(PowerUpData, [](auto& t) {
    // A power-up on a child must take the whole template with it when it is used.
    t.field("powerUp", &PowerUpData::powerUp).required().rootOrChildCarries("PowerUp", "DestroyParent");
    t.field("Probability", &PowerUpData::Probability);
    t.invariant("Probability", "must be 0 or more", [](const PowerUpData& p) { return p.Probability >= 0; });
});

HF_REGISTER_RECORD(ShopItemData, [](auto& t) {
    t.field("Name", &ShopItemData::Name);
    t.field("itemTemplate", &ShopItemData::itemTemplate).required();
    t.field("UI_Icon", &ShopItemData::UI_Icon);
    t.field("unlocked", &ShopItemData::unlocked);
    t.field("price", &ShopItemData::price);
    t.invariant("price", "must not be negative", [](const ShopItemData& i) { return i.price >= 0; });
});

HF_REGISTER_RECORD(ShopItemDataTab, [](auto& t) {
    t.field("DisplayName", &ShopItemDataTab::DisplayName);
    t.field("TabData", &ShopItemDataTab::TabData).nonEmpty();
});

HF_REGISTER_RECORD(GameData, [](auto& t) {
    t.field("Levels", &GameData::Levels).nonEmpty().rootCarries("LevelInfo");
    t.field("powerUps", &GameData::powerUps).nonEmpty();
    // The spawner draws a whole number below the sum of the weights.
    t.invariant("powerUps", "Probability values must add up to at most 2147483647", [](const GameData& d) {
        std::int64_t sum = 0;
        for (const PowerUpData& p : d.powerUps) sum += p.Probability;
        return sum <= std::numeric_limits<int>::max();
    });
    t.field("shopItems", &GameData::shopItems).required();
    t.invariant("shopItems", "must list the Charactetr, Arrow and Crossbow tabs", [](const GameData& d) {
        return d.shopItems.contains(shopTabsTypes::Charactetr) &&
               d.shopItems.contains(shopTabsTypes::Arrow) && d.shopItems.contains(shopTabsTypes::Crossbow);
    });
});

}  // namespace game
