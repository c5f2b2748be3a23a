/*
 * Aligns the session manager's castle with the top of a level, and registers the level's fields
 * together with the rules its data must meet.
 */
#include "game/session/level_info.h"

#include "game/session/game_manager.h"
#include "platform/registry.h"

namespace game {

void LevelInfo::Initialise() {
    GameManager* gm = GameManager::Instance.get();
    // Without a session manager, a castle or a finish the castle stays where it is.
    if (!gm || !gm->castle || !finish) return;
    platform::Transform& castle = gm->castle->transform();
    platform::Vector3 p = castle.position();
    // Only y changes: a finish at y = 40 puts the castle at y = 41.
    p.y = finish->transform()->position().y + 1.0f;
    castle.setPosition(p);
}

HF_REGISTER_COMPONENT(LevelInfo, [](auto& t) {
    t.field("arrowCount", &LevelInfo::arrowCount);
    t.invariant("arrowCount", "must not be negative", [](const LevelInfo& l) { return l.arrowCount >= 0; });
    t.field("playerStartPos", &LevelInfo::playerStartPos).required();
    t.field("wallCollider", &LevelInfo::wallCollider).required();
    t.field("finish", &LevelInfo::finish).required();
    t.field("coinPatterns", &LevelInfo::coinPatterns);
    // The HUD's progress bar measures the climb from the start up to the finish.
    t.invariant("finish", "must lie above playerStartPos", [](const LevelInfo& l) {
        // A missing reference passes this check, which also keeps the comparison below from
        // dereferencing null.
        if (!l.finish || !l.playerStartPos) return true;
        return l.finish->transform()->position().y > l.playerStartPos->transform().position().y;
    });
    t.op("Initialise", &LevelInfo::Initialise);
});

}  // namespace game
