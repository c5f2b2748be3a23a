/*
 * Runs the session from one shared instance: awake claims that instance and hooks up the coin
 * refresh, start builds the first level, and later restarts and skips go through the same
 * ResetManager. That method tears down the old level, creates the one for the stored level number
 * and ends by spawning the climber, which needs the new level's start point. StartGame, Won and
 * GameOver switch `gameActive`, the flag that also tells the power-up routine when to end.
 * References to other parts are looked up at the moment of use and skipped when empty.
 */
#include "game/session/game_manager.h"
#include "game/shop/shop_enums.h"

#include <string>

#include "game/climber/character.h"
#include "game/climber/character_observer.h"
#include "game/common/game_data.h"
#include "game/common/saturating.h"
#include "game/crossbow/arbalet.h"
#include "game/crossbow/prediction.h"
#include "game/feedback/sound_controller.h"
#include "game/services/ads_manager.h"
#include "game/session/app_data.h"
#include "game/session/level_info.h"
#include "game/shop/shop_manager.h"
#include "game/shop/shop_tab.h"
#include "game/ui/camera_controller.h"
#include "game/ui/ui_manager.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/social.h"
#include "platform/time.h"

namespace game {

platform::Ref<GameManager> GameManager::Instance;

GameManager::GameManager(const GameManager& other) = default;
GameManager::~GameManager() = default;

LevelInfo* GameManager::currentLevel() const {
    return m_currentLevel.get();
}

LevelInfo* liveLevel() {
    GameManager* gm = GameManager::Instance.get();
    return gm ? gm->currentLevel() : nullptr;
}

namespace {

// Destroys a holder's children from the last to the first.
void clearHolder(platform::SceneObject* holder) {
    // The walk goes backwards because `children` refers to the holder's own list: if destroying a
    // child shortens that list, the entries still to be visited keep their indices.
    if (!holder) return;
    const auto& children = holder->children();
    for (std::size_t i = children.size(); i-- > 0;) holder->scene().destroy(children[i]);
}

// Takes a pointer to member, so callers can name a clip without having a sound controller; with no
// controller the call does nothing.
void playSound(const platform::AudioClipRef SoundController::*clip) {
    if (SoundController* sound = SoundController::Instance.get()) sound->PlaySound(sound->*clip);
}

}  // namespace

void GameManager::onAwake() {
    if (!Instance) {
        Instance = this;
        // Every write of the balance redraws the HUD's coin texts and the shop's balance, through
        // whichever HUD and shop are wired now. Only the shop's balance text: its full refresh would
        // respawn the climber and the crossbow in the middle of a climb.
        AppData::setRefreshCoinsUIHook([] {
            GameManager* gm = Instance.get();
            if (!gm) return;
            if (Ui_Manager* ui = gm->ui_Manager.get()) ui->RefreshCoinsUI();
            if (ShopManager* shop = gm->shopManager.get()) shop->RefreshMoneyText();
        });
    } else if (Instance.get() != this) {
        platform::Log::info(std::string(TypeName) + "Already Exists");
        scene()->destroy(gameObject());
    }
    platform::Time::setTargetFrameRate(60);
    // The app is activated on both paths: at once when the SDK is ready, otherwise from the
    // callback passed to initialize.
    platform::SocialSdk& social = platform::SocialSdk::current();
    if (social.isInitialized())
        social.activateApp();
    else
        social.initialize([] { platform::SocialSdk::current().activateApp(); });
}

void GameManager::onStart() {
    if (Instance.get() != this) return;  // a duplicate is on its way out and never runs a session
    // The level has to exist before the shop refill and the respawn below, because
    // RespawnCharacter creates nothing without a level start point.
    ResetManager();
    if (ShopManager* shop = shopManager.get()) shop->Refill();
    // The shop's refresh already spawned the selected climber; this one, made after it, replaces it.
    RespawnCharacter();
}

void GameManager::onDestroy() {
    // Only the manager held in Instance clears the hook, so a duplicate being destroyed leaves the
    // live one's coin refresh in place.
    if (Instance.rawTarget() == this) AppData::setRefreshCoinsUIHook({});
}

void GameManager::ResetManager() {
    m_moneyBeforeGameStart = AppData::currentMoney();
    m_playerInitPos = platform::Vector3::zero();

    // Resettable objects and the bound reset hooks run while the old level still exists.
    OnManagerRestartEvent.invoke();

    // Only the children go; the holders stay, so the references to them still work for the next
    // level.
    clearHolder(arrowParent.get());
    clearHolder(crackParent.get());
    clearHolder(pathsParent.get());
    clearHolder(powerUpsParent.get());

    if (LevelInfo* old = m_currentLevel.get()) scene()->destroy(old->gameObject());
    // Emptied before the lookup, so if no template is found below, currentLevel() gives null and
    // the level steps further down are skipped.
    m_currentLevel.reset();

    if (gameData) {
        if (platform::SceneObject* tmpl = gameData->levelFor(AppData::currentLevel()).get()) {
            platform::SceneObject* level = scene()->instantiate(*tmpl, nullptr);
            m_currentLevel = level->getComponent<LevelInfo>();
        }
    }
    LevelInfo* level = m_currentLevel.get();
    if (level) level->Initialise();
    if (Ui_Manager* ui = ui_Manager.get()) ui->ResetUI();
    if (level && level->finish) level->finish->ResetFinish();
    RespawnCharacter();
}

void GameManager::RespawnCharacter() {
    // The old climber goes before the checks below, so when the level, its start point or the skin
    // template is missing, the scene is left without a climber.
    if (platform::Component* old = character.get()) scene()->destroy(old->gameObject());
    LevelInfo* level = m_currentLevel.get();
    if (!gameData || !level || !level->playerStartPos) return;
    platform::SceneObject* tmpl = selectedItemTemplate(*gameData, shopTabsTypes::Charactetr);
    if (!tmpl) return;
    // The new climber registers itself as `character` while it is being created.
    const platform::Transform& start = level->playerStartPos->transform();
    scene()->instantiate(*tmpl, start.position(), start.rotation(), nullptr);
}

void GameManager::StartGame() {
    // Set before the spawner starts, since that routine ends as soon as it finds the flag false.
    gameActive = true;
    if (Arbalet* crossbow = arbalet.get()) crossbow->StartGame();
    // Read before any climbing, as the session's starting point. Without a climber the earlier
    // value stays, which is (0, 0, 0) after a reset.
    if (Character* climber = character.get()) m_playerInitPos = climber->transform()->position();
    if (Ui_Manager* ui = ui_Manager.get()) ui->StartGame();
    // A spawner of an earlier session is not stopped: it ends by itself at its next look at gameActive.
    startRoutine(PowerUpSpawner());
    // Taken again because the balance may have changed since the reset: with 500 coins at the
    // reset and 200 spent in the shop, the session counts from 300.
    m_moneyBeforeGameStart = AppData::currentMoney();
    if (Ui_Manager* ui = ui_Manager.get()) {
        ui->RefreshCoinsUI();
        ui->RefreshArrowCount();
    }
}

void GameManager::Won() {
    // Clearing the flag lets the power-up spawner end, and keeps a later GameOver from playing the
    // fail sound.
    gameActive = false;
    if (Ui_Manager* ui = ui_Manager.get()) ui->GameWonPanel();
    if (CameraController* cam = cameraController.get()) cam->GameEndZoom();
    playSound(&SoundController::SuccessSound);
}

void GameManager::GameOver() {
    // Tested before the flag is cleared. A second call, or one after a win, stays silent but still
    // reaches the HUD.
    if (gameActive) playSound(&SoundController::FailSound);
    gameActive = false;
    if (Ui_Manager* ui = ui_Manager.get()) ui->GameOver();
}

void GameManager::Restart() {
    ResetManager();
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowIntersitial();
}

void GameManager::NextLevel() {
    Restart();
}

void GameManager::SkipLevel() {
    Won();
    // Won does not raise the level number, so it is raised here, and before NextLevel, because
    // ResetManager picks the template by the stored number. Skipping level 4 stores 5 and then
    // builds level 5.
    AppData::setCurrentLevel(nextLevelNumber(AppData::currentLevel()));
    NextLevel();
}

HF_REGISTER_COMPONENT(GameManager, [](auto& t) {
    t.field("arbalet", &GameManager::arbalet);
    t.field("prediction", &GameManager::prediction);
    t.field("ui_Manager", &GameManager::ui_Manager).required();
    t.field("cameraController", &GameManager::cameraController).required();
    t.field("shopManager", &GameManager::shopManager).required();
    t.field("gameData", &GameManager::gameData).required();
    t.field("castle", &GameManager::castle);
    t.field("arrowParent", &GameManager::arrowParent).required();
    t.field("crackParent", &GameManager::crackParent).required();
    t.field("pathsParent", &GameManager::pathsParent).required();
    t.field("powerUpsParent", &GameManager::powerUpsParent).required();
    t.field("maxPowerUpsCount", &GameManager::maxPowerUpsCount);
    t.field("minPowerUpsDistance", &GameManager::minPowerUpsDistance);
    t.field("maxPowerUpsDistance", &GameManager::maxPowerUpsDistance);
    t.field("minPowerUpAppearDelay", &GameManager::minPowerUpAppearDelay);
    t.field("maxPowerUpAppearDelay", &GameManager::maxPowerUpAppearDelay);
    t.field("wallLengthMultiplier", &GameManager::wallLengthMultiplier);
    t.field("minYDeltaLength", &GameManager::minYDeltaLength);
    t.field("OnManagerRestartEvent", &GameManager::OnManagerRestartEvent);
    t.field("groundMat", &GameManager::groundMat);
    t.field("wallMat", &GameManager::wallMat);
    t.field("metalMat", &GameManager::metalMat);
    t.field("predictionmat", &GameManager::predictionmat);
    t.state("character", &GameManager::character);
    t.state("characterObserver", &GameManager::characterObserver);
    t.state("gameActive", &GameManager::gameActive);
    t.state("PowerUps", &GameManager::PowerUps);
    // These three values are private members, so they are exposed through their getters, not by
    // member pointer like the states above.
    t.state("playerInitPos", [](const GameManager& g) { return g.playerInitPos(); });
    t.state("moneyBeforeGameStart", [](const GameManager& g) { return g.moneyBeforeGameStart(); });
    t.state("currentLevel", [](const GameManager& g) { return platform::Ref<LevelInfo>(g.currentLevel()); });
    t.op("StartGame", &GameManager::StartGame);
    t.op("Won", &GameManager::Won);
    t.op("GameOver", &GameManager::GameOver);
    t.op("Restart", &GameManager::Restart);
    t.op("NextLevel", &GameManager::NextLevel);
    t.op("SkipLevel", &GameManager::SkipLevel);
    t.op("ResetManager", &GameManager::ResetManager);
    t.op("RespawnCharacter", &GameManager::RespawnCharacter);
});

}  // namespace game
