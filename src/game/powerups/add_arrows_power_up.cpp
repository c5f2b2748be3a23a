#include "game/powerups/add_arrows_power_up.h"

#include "game/crossbow/arbalet.h"
#include "game/crossbow/arrow.h"
#include "game/feedback/sound_controller.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "game/ui/ui_manager.h"
#include "platform/registry.h"

namespace game {

void AddArrowsPowerUp::UsePowerUp() {
    GameManager* gm = GameManager::Instance.get();
    // The live level is a fresh copy of its template, so the gain lasts until the next reset.
    if (LevelInfo* level = gm ? gm->currentLevel() : nullptr) level->arrowCount += value;
    if (Ui_Manager* ui = gm ? gm->ui_Manager.get() : nullptr) ui->RefreshArrowCount();
    if (SoundController* sound = SoundController::Instance.get()) sound->PlaySound(sound->powerUpPickSound);

    if (Arbalet* crossbow = gm ? gm->arbalet.get() : nullptr) {
        Arrow* current = crossbow->currentArrow();
        // An arrow in flight is left alone: the shot cycle waits for it to land and then loads the next
        // one against the raised allowance. Replacing it would leave that cycle waiting forever.
        const bool onCrossbow = current && current->gameObject()->parent() == crossbow->arrowPivot.get();
        const bool inFlight = current && !current->hasLanded && !onCrossbow;
        if (!inFlight) crossbow->RespawnArrow(current && !current->hasLanded);
    }

    PlayPickParticle(pickParticle.get());
    PowerUp::UsePowerUp();
}

HF_REGISTER_COMPONENT(AddArrowsPowerUp, [](auto& t) {
    t.base(platform::tag<PowerUp>);
    t.field("value", &AddArrowsPowerUp::value);
    t.field("pickParticle", &AddArrowsPowerUp::pickParticle);
});

}  // namespace game
