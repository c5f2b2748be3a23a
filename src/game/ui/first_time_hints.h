// One-line hints shown the first time something new meets the player: the lava starting to rise, a
// pick-up appearing on the wall. Each is shown once, ever: remembered in the settings store.
#pragma once

#include <string>
#include <string_view>

#include "game/hazards/lava.h"
#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

namespace game {

/// Shows `line` with a hint's text for `showSeconds` real seconds during play, the first time the
/// live level's lava rises ("LavaHintSeen") and the first time a pick-up is on the wall
/// ("PickUpHintSeen"); one hint at a time, each stored as seen once it shows. Decoration only:
/// nothing in the game reads it.
class FirstTimeHints : public platform::ComponentOf<FirstTimeHints> {
  public:
    static constexpr std::string_view TypeName = "FirstTimeHints";

    platform::Ref<platform::Text> line;  ///< the hint's text, on an object hidden between hints
    std::string lavaHint;                ///< shown when the lava first rises
    std::string pickUpHint;              ///< shown when a pick-up first appears
    float showSeconds = 3.5f;            ///< real seconds a hint stays up

    /// True while a hint shows.
    bool showing() const { return m_shownAt >= 0.0f; }

    void onStart() override;
    void onUpdate() override;

  private:
    void show(const std::string& text, std::string_view key);
    void hide();

    float m_shownAt = -1.0f;
    LiveLevelLava m_lava;
    bool m_haveLava = false;
    float m_lavaHeight = 0.0f;
};

}  // namespace game
