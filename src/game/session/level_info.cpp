#include "game/session/level_info.h"

#include "game/session/game_manager.h"
#include "platform/registry.h"

namespace game {

void LevelInfo::Initialise() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->castle || !finish) return;
    platform::Transform& castle = gm->castle->transform();
    platform::Vector3 p = castle.position();
    p.y = finish->transform()->position().y + 1.0f;
    castle.setPosition(p);
}

HF_REGISTER_COMPONENT(LevelInfo, [](auto& t) {
    t.field("arrowCount", &LevelInfo::arrowCount);
    t.field("playerStartPos", &LevelInfo::playerStartPos).required();
    t.field("wallCollider", &LevelInfo::wallCollider).required();
    t.field("finish", &LevelInfo::finish).required();
    t.field("coinPatterns", &LevelInfo::coinPatterns);
    t.op("Initialise", &LevelInfo::Initialise);
});

}  // namespace game
