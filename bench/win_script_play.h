// What the benches that play the level-1 win script share: a fresh save folder per play, the arrows
// stuck in the wall, whether the climber won, and the copies of a landed arrow spread over the wall.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/climber/character.h"
#include "game/crossbow/arrow.h"
#include "game/session/game_manager.h"
#include "platform/scene.h"

namespace bench {

namespace fs = std::filesystem;

inline const char* const WinScript = HOLDFAST_SOURCE_DIR "/tests/fixtures/scripts/win.json";
constexpr int StuffAtFrame = 95;  // the shots of frames 71 and 111 bracket it: one has stuck
constexpr int ArrowCopies = 490;

// A fresh save folder per play, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "holdfast-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

// Arrows stuck in the wall: landed, out of flight, held in place, on the layer of landed arrows (the
// climber untags a hold once it has used it; those still count).
inline std::vector<game::Arrow*> stuckArrows(platform::Scene& scene) {
    constexpr int landedLayer = 12;  // IgnorePlayer
    std::vector<game::Arrow*> stuck;
    std::vector<platform::SceneObject*> open(scene.rootObjects().begin(), scene.rootObjects().end());
    while (!open.empty()) {
        platform::SceneObject* o = open.back();
        open.pop_back();
        if (auto* arrow = o->getComponent<game::Arrow>(); arrow && arrow->hasLanded && !arrow->path &&
                                                          o->layer() == landedLayer && arrow->rb &&
                                                          arrow->rb->isKinematic())
            stuck.push_back(arrow);
        for (platform::SceneObject* c : o->children()) open.push_back(c);
    }
    return stuck;
}

// True once the climber has made the final climb over the top.
inline bool won() {
    game::GameManager* gm = game::GameManager::Instance.get();
    return gm && gm->character && gm->character->finalClimbDone;
}

// Copies of one landed arrow on a grid over the level's wall, at the original's depth and angle.
inline bool stuffWall(platform::Scene& scene, int copies) {
    const std::vector<game::Arrow*> stuck = stuckArrows(scene);
    platform::SceneObject* wall = scene.find("Level 1/Wall");
    if (stuck.empty() || !wall) return false;
    // A used hold (untagged) when there is one, so that no copy is a hold the climber still counts on.
    platform::SceneObject* pick = stuck.front()->gameObject();
    for (game::Arrow* a : stuck)
        if (platform::SceneObject* hold = a->gameObject()->findChild("Hold");
            hold && !hold->compareTag("Arrow"))
            pick = a->gameObject();
    platform::SceneObject& original = *pick;
    const platform::Vector3 at = original.transform().position();
    const platform::Quaternion turn = original.transform().rotation();
    const platform::Vector3 centre = wall->transform().position();
    constexpr int columns = 14;
    const int rows = (copies + columns - 1) / columns;
    constexpr float width = 7.0f, height = 11.0f;  // inside the 8 x 12 wall
    for (int i = 0; i < copies; ++i) {
        const float x = centre.x - width / 2 + width * float(i % columns) / float(columns - 1);
        const float y = centre.y - height / 2 + height * float(i / columns) / float(rows - 1);
        scene.instantiate(original, {x, y, at.z}, turn, original.parent());
    }
    return true;
}

}  // namespace bench
