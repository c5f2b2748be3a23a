// What a headless run's player did, told in a player's words: the start, each shot and where it went,
// the holds reached, the pick-ups, the coins and how the level ended. Read after every frame from the
// dump's view of a few objects.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/settings_store.h"

namespace engine {
class AssetLibrary;
class EventRecorder;
}  // namespace engine

namespace app {

class PlayStory {
  public:
    PlayStory(const platform::Scene& scene, const engine::AssetLibrary* assets,
              const platform::SettingsStore& store, const engine::EventRecorder& recorder);

    /// Looks at the game after a frame that ended at `time` (game seconds) with that time scale.
    void observe(double time, float timeScale);
    /// The story so far: one line per moment, then a line that sums it up.
    std::string tell() const;

  private:
    void line(const std::string& what);
    void ended(bool won, const std::string& how);
    long long balance() const;
    // The steps of observe(), each reading the dump's fields of the objects it names.
    void started(const nlohmann::ordered_json& info, float handsHeight);
    void shotsAndLandings(const nlohmann::ordered_json& arbalet, const nlohmann::ordered_json& character);
    void climbAndCoins(const nlohmann::ordered_json& character, float handsHeight);
    void pickUps(const nlohmann::ordered_json& info, float timeScale);
    void ending(const nlohmann::ordered_json& character, const nlohmann::ordered_json& climber,
                const std::string& levelPath);

    const platform::Scene& m_scene;
    const engine::AssetLibrary* m_assets;
    const platform::SettingsStore& m_store;
    const engine::EventRecorder& m_recorder;
    std::size_t m_eventCursor = 0;
    double m_time = 0;
    std::vector<std::string> m_lines;

    int m_level = 0;
    bool m_active = false;
    bool m_over = false;
    bool m_won = false;
    std::string m_ending;
    int m_arrows = 0, m_startArrows = 0;
    int m_shots = 0;
    int m_stuck = 0;
    int m_lastLanding = -1;
    int m_holds = 0;
    float m_groundHeight = 0;
    long long m_startMoney = 0, m_money = 0;
    int m_pickUps = 0;
    bool m_slowed = false;
    double m_startTime = 0, m_endTime = 0;
};

}  // namespace app
