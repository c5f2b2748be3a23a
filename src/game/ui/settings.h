// The settings drawer: a pull button slides it in and out sideways; its two switches flip the stored
// sound and vibration choices, which the sound and haptic controllers read each time they play.
#pragma once

#include <string>

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace game {

/// Sliding panel with the sound and vibration switches.
class Settings : public platform::ComponentOf<Settings> {
  public:
    static constexpr std::string_view TypeName = "Settings";

    platform::Ref<platform::RectTransform> startPos;  ///< marker: the slide is the sideways distance
    platform::Ref<platform::RectTransform> EndPos;    ///< to this other marker
    platform::Ref<platform::RectTransform> SettingsScrollView;  ///< the panel that slides
    float SettingsDownAnimDuration = 0;                         ///< seconds of one slide
    platform::Ref<platform::Button> SettingsPullButton;         ///< not clickable during a slide
    platform::Ref<platform::Image> SettingsPullImage;           ///< the pull button's icon
    std::string SettingsCloseSprite;                            ///< pull icon while closing
    std::string SettingsOpenSprite;                             ///< pull icon while opening
    platform::Ref<platform::Image> SoundImage;
    std::string SoundOnSprite;
    std::string SoundOffdSprite;
    platform::Ref<platform::Image> vibrationImage;
    std::string VibrationOnSprite;
    std::string VibrationOffdSprite;

    bool settingsOpen = false;  ///< the panel is out, as of the last pull

    /// Slides the panel out (left) or back (right) by the distance between the markers.
    void OpenOrCloseSettings();
    /// Negates the stored sound value.
    void SoundToggle();
    /// Flips the stored vibration choice.
    void VibrationToggle();
    /// Both switch icons from the stored choices.
    void Refresh_UI();

    void onAwake() override;

  private:
    platform::Tween m_slide;
};

}  // namespace game
