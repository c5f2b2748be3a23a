// The hub of a play-through: builds the level from the level list, spawns the climber with the selected
// skin, runs start / won / game over, and rebuilds the level for a restart, the next level or a skip.
// Every other part reaches the others through its Instance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/handle.h"
#include "platform/materials.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/signal.h"

namespace game {

class Arbalet;
class CameraController;
class Character;
class CharacterObserver;
struct GameData;
class LevelInfo;
class Prediction;
class ShopManager;
class Ui_Manager;

/// The session manager; the first one created stays.
class GameManager : public platform::ComponentOf<GameManager> {
  public:
    static constexpr std::string_view TypeName = "GameManager";

    GameManager() = default;
    /// Out of line, so this header needs only declarations of the parts it refers to.
    GameManager(const GameManager& other);
    GameManager& operator=(const GameManager&) = delete;
    ~GameManager() override;

    /// The session manager every part goes through.
    static platform::Ref<GameManager> Instance;

    platform::Ref<Arbalet> arbalet;                    ///< the crossbow
    platform::Ref<Prediction> prediction;              ///< the trajectory preview
    platform::Ref<Ui_Manager> ui_Manager;              ///< HUD and panels
    platform::Ref<CameraController> cameraController;  ///< the camera
    platform::Ref<ShopManager> shopManager;            ///< the shop
    std::shared_ptr<const GameData> gameData;          ///< levels, power-ups, catalogue
    // shopTabSnapper arrives with the shop's tab scroller.
    platform::Ref<platform::SceneObject> castle;          ///< scenery kept 1 unit above the finish
    platform::Ref<platform::SceneObject> arrowParent;     ///< holds every arrow
    platform::Ref<platform::SceneObject> crackParent;     ///< holds every wall crack
    platform::Ref<platform::SceneObject> pathsParent;     ///< holds every arrow path
    platform::Ref<platform::SceneObject> powerUpsParent;  ///< holds every spawned power-up

    // Power-up spawner settings.
    int maxPowerUpsCount = 0;
    float minPowerUpsDistance = 0;
    float maxPowerUpsDistance = 0;
    float minPowerUpAppearDelay = 0;
    float maxPowerUpAppearDelay = 0;
    float wallLengthMultiplier = 0;
    float minYDeltaLength = 0;

    /// Fired at the start of every reset, while the old level still exists.
    platform::Signal OnManagerRestartEvent;

    // Shared materials the level palette recolours.
    platform::MaterialPtr groundMat, wallMat, metalMat, predictionmat;

    /// The current climber's body; each climber registers itself here as it is created.
    platform::Ref<Character> character;
    /// The current climber's controller, registered along with it.
    platform::Ref<CharacterObserver> characterObserver;
    /// True from StartGame until the session is won or lost.
    bool gameActive = false;
    /// Power-ups spawned so far.
    std::vector<platform::Ref<platform::SceneObject>> PowerUps;

    /// The climber's position when the session started; (0, 0, 0) after every reset.
    platform::Vector3 playerInitPos() const { return m_playerInitPos; }
    /// The live level, or null.
    LevelInfo* currentLevel() const;
    /// Coin balance at the last reset or session start.
    std::int64_t moneyBeforeGameStart() const { return m_moneyBeforeGameStart; }

    /// Starts a session.
    void StartGame();
    /// Ends the session as won.
    void Won();
    /// Ends the session as lost; the fail sound only plays while a session runs.
    void GameOver();
    /// Rebuilds the level, then asks for an interstitial.
    void Restart();
    /// Same as Restart: the level number was already raised by the final climb.
    void NextLevel();
    /// Counts as a win, raises the level number by 1 and builds the next level.
    void SkipLevel();
    /// Fires the restart signal, clears the holders and the old level, and builds the current one.
    void ResetManager();
    /// Replaces the climber by the selected skin at the level's start point.
    void RespawnCharacter();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

  private:
    /// Keeps placing power-ups near the climber's hands while the session lasts (one per StartGame).
    platform::Routine PowerUpSpawner();
    /// Creates one power-up of a drawn kind at a drawn spot near the hands.
    void SpawnPowerUp(int probabilitySum);

    platform::Vector3 m_playerInitPos;
    platform::Ref<LevelInfo> m_currentLevel;
    std::int64_t m_moneyBeforeGameStart = 0;
};

/// The level being played: the session manager's live level, or null when there is neither.
LevelInfo* liveLevel();

}  // namespace game
