#include "game/powerups/add_money_power_up.h"

#include "game/common/saturating.h"
#include "game/feedback/sound_controller.h"
#include "game/session/app_data.h"
#include "platform/registry.h"

namespace game {

void AddMoneyPowerUp::UsePowerUp() {
    // The balance setter stores the value and redraws the HUD's coin texts in this same frame.
    AppData::setCurrentMoney(saturatingAdd(AppData::currentMoney(), value));  // stops at the top
    if (SoundController* sound = SoundController::Instance.get()) sound->PlaySound(sound->coinPickSound);
    PlayPickParticle(pickParticle.get());
    PowerUp::UsePowerUp();
}

HF_REGISTER_COMPONENT(AddMoneyPowerUp, [](auto& t) {
    t.base(platform::tag<PowerUp>);
    t.field("value", &AddMoneyPowerUp::value);
    t.field("pickParticle", &AddMoneyPowerUp::pickParticle);
});

}  // namespace game
