// The four full-screen panels and the heads-up display: level numbers, the progress bar, arrows left,
// the coin balance and the coins earned in the running session. Redraws from the stored values
// whenever the part whose data changed asks it to.
#pragma once

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

namespace game {

/// Panels and HUD texts.
class Ui_Manager : public platform::ComponentOf<Ui_Manager> {
  public:
    static constexpr std::string_view TypeName = "Ui_Manager";

    platform::Ref<platform::SceneObject> startGamePanel;  ///< before a session
    platform::Ref<platform::SceneObject> inGamePanel;     ///< during a session
    platform::Ref<platform::SceneObject> gameOverPanel;   ///< after a lost session
    platform::Ref<platform::SceneObject> gameWonPanel;    ///< after a won session
    platform::Ref<platform::Image> sliderBackground;      ///< progress bar background: level not reached
    platform::Ref<platform::Image> sliderFilller;         ///< progress bar fill: level reached
    platform::Ref<platform::Image> nextLevelImage;        ///< the next level's badge
    platform::Ref<platform::Text> currentLevelText;
    platform::Ref<platform::Text> nextLevelText;
    platform::Ref<platform::Text> currentArrowsText;
    platform::Ref<platform::Text> MainCoinsText;      ///< total balance
    platform::Ref<platform::Text> InGameCoinsText;    ///< earned this session
    platform::Ref<platform::Text> GameWonCoinsText;   ///< earned this session
    platform::Ref<platform::Text> GameOverCoinsText;  ///< earned this session

    /// Start panel only, empty bar, level numbers, coins.
    void ResetUI();
    /// In-game panel only.
    void StartGame();
    /// In-game off, game-over on; the other two keep their state.
    void GameOver();
    /// In-game off, won on; the other two keep their state.
    void GameWonPanel();
    /// Progress bar: full at the final climb, else the share of the height climbed from the start.
    void RefreshProgressUI(bool finalClimb);
    /// Arrows left, when a level is loaded.
    void RefreshArrowCount();
    /// Balance and earned coins.
    void RefreshCoinsUI();

    void onAwake() override;
};

}  // namespace game
