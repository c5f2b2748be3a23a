/*
 * Registers names for both enums, listed in numeric order from 0.
 */
#include "game/shop/shop_enums.h"

#include "platform/registry.h"

namespace game {

HF_REGISTER_ENUM(shopTabsTypes, "Charactetr", "Arrow", "Crossbow");
HF_REGISTER_ENUM(shopItemStatus, "bought", "selected", "locked");

}  // namespace game
