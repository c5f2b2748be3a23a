/*
 * Switches the game's panels and writes the level, progress, arrow and coin displays. ResetUI puts
 * everything in its pre-session state, StartGame swaps in the in-game panel, and GameOver or
 * GameWonPanel replaces that with a result. The refresh methods pull their values from AppData and
 * the GameManager at the time of the call, so a display stays as it was until its method is called
 * again. Unset widgets are skipped.
 */
#include "game/ui/ui_manager.h"

#include <cmath>
#include <string>

#include "game/climber/character.h"
#include "game/common/saturating.h"
#include "game/crossbow/arbalet.h"
#include "game/session/app_data.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "platform/registry.h"

namespace game {

namespace {

// Both helpers resolve the reference at each call and do nothing when it is empty, so callers need
// no checks of their own.
void show(const platform::Ref<platform::SceneObject>& panel, bool on) {
    if (platform::SceneObject* p = panel.get()) p->setActive(on);
}

void write(const platform::Ref<platform::Text>& text, const std::string& value) {
    if (platform::Text* t = text.get()) t->setText(value);
}

}  // namespace

void Ui_Manager::onAwake() {
    ResetUI();
}

void Ui_Manager::ResetUI() {
    show(startGamePanel, true);
    show(inGamePanel, false);
    show(gameOverPanel, false);
    show(gameWonPanel, false);
    if (sliderFilller) sliderFilller->setFillAmount(0.0f);
    // Takes back the fill colour that RefreshProgressUI gives the badge at the final climb.
    if (nextLevelImage && sliderBackground) nextLevelImage->setColor(sliderBackground->color());
    const int level = AppData::currentLevel();
    write(currentLevelText, std::to_string(level));
    // Widening before the addition avoids signed overflow: level 2147483647 is followed by
    // 2147483648.
    write(nextLevelText, std::to_string(std::int64_t{level} + 1));  // the next number even at the top
    RefreshCoinsUI();
}

void Ui_Manager::StartGame() {
    show(inGamePanel, true);
    show(startGamePanel, false);
    show(gameWonPanel, false);
    show(gameOverPanel, false);
}

void Ui_Manager::GameOver() {
    show(inGamePanel, false);
    show(gameOverPanel, true);
}

void Ui_Manager::GameWonPanel() {
    show(inGamePanel, false);
    show(gameWonPanel, true);
}

void Ui_Manager::RefreshProgressUI(bool finalClimb) {
    if (!sliderFilller) return;
    // The final climb is handled before any lookup, so the full bar needs neither a manager nor a
    // level nor a climber.
    if (finalClimb) {
        sliderFilller->setFillAmount(1.0f);
        if (nextLevelImage) nextLevelImage->setColor(sliderFilller->color());
        return;
    }
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    LevelInfo* level = gm->currentLevel();
    Character* climber = gm->character.get();
    // With any of these missing the bar keeps its last fill instead of dropping to empty.
    if (!level || !level->finish || !climber) return;
    const float yF = level->finish->transform()->position().y;
    const float yC = climber->transform()->position().y;
    const float y0 = gm->playerInitPos().y;
    const float span = std::fabs(yF - y0);
    // A finish at the start height leaves nothing to measure: an empty bar, not a division by zero.
    if (span == 0.0f) {
        sliderFilller->setFillAmount(0.0f);
        return;
    }
    // The fill is one minus the share of the height still to go. Starting at 0 with the finish at
    // 20, a climber at 15 has 5 left, so 1 - 5/20 gives 0.75. Below the start, at -5, the result
    // is -0.25, which relies on the widget's clamp.
    sliderFilller->setFillAmount(1.0f - std::fabs(yF - yC) / span);  // the widget keeps it in [0, 1]
}

void Ui_Manager::RefreshArrowCount() {
    GameManager* gm = GameManager::Instance.get();
    LevelInfo* level = liveLevel();
    if (!level) return;
    // Without a crossbow no shots are counted and the level's full supply is shown; with 10 arrows
    // and 3 shot, the text reads 7.
    const int shot = gm->arbalet ? gm->arbalet->ArrowsShot() : 0;
    write(currentArrowsText, std::to_string(level->arrowCount - shot));
}

void Ui_Manager::RefreshCoinsUI() {
    const std::int64_t balance = AppData::currentMoney();
    write(MainCoinsText, std::to_string(balance) + "$");
    GameManager* gm = GameManager::Instance.get();
    // The earned amount is measured against the balance held before the game started; without a
    // manager that baseline is 0.
    const std::int64_t before = gm ? gm->moneyBeforeGameStart() : 0;
    const std::string earned = differenceText(balance, before) + "$";
    // One string goes to all three texts, so the in-game and result panels agree whichever is
    // shown next.
    write(InGameCoinsText, earned);
    write(GameWonCoinsText, earned);
    write(GameOverCoinsText, earned);
}

HF_REGISTER_COMPONENT(Ui_Manager, [](auto& t) {
    t.field("startGamePanel", &Ui_Manager::startGamePanel).required();
    t.field("inGamePanel", &Ui_Manager::inGamePanel).required();
    t.field("gameOverPanel", &Ui_Manager::gameOverPanel).required();
    t.field("gameWonPanel", &Ui_Manager::gameWonPanel).required();
    t.field("sliderBackground", &Ui_Manager::sliderBackground);
    t.field("sliderFilller", &Ui_Manager::sliderFilller);
    t.field("nextLevelImage", &Ui_Manager::nextLevelImage);
    t.field("currentLevelText", &Ui_Manager::currentLevelText);
    t.field("nextLevelText", &Ui_Manager::nextLevelText);
    t.field("currentArrowsText", &Ui_Manager::currentArrowsText);
    t.field("MainCoinsText", &Ui_Manager::MainCoinsText);
    t.field("InGameCoinsText", &Ui_Manager::InGameCoinsText);
    t.field("GameWonCoinsText", &Ui_Manager::GameWonCoinsText);
    t.field("GameOverCoinsText", &Ui_Manager::GameOverCoinsText);
    t.op("ResetUI", &Ui_Manager::ResetUI);
    t.op("StartGame", &Ui_Manager::StartGame);
    t.op("GameOver", &Ui_Manager::GameOver);
    t.op("GameWonPanel", &Ui_Manager::GameWonPanel);
    t.op("RefreshProgressUI", &Ui_Manager::RefreshProgressUI);
    t.op("RefreshArrowCount", &Ui_Manager::RefreshArrowCount);
    t.op("RefreshCoinsUI", &Ui_Manager::RefreshCoinsUI);
});

}  // namespace game
