/*
 * Drives the settings drawer and its two switches. The toggles write the new choice to AppData and
 * then call Refresh_UI, which reads it back, so the icons follow the stored values and no copy is
 * kept here. The drawer slides by a relative distance, and settingsOpen alone decides the
 * direction and the pull icon.
 */
#include "game/ui/settings.h"

#include <cmath>

#include "game/session/app_data.h"
#include "platform/registry.h"

namespace game {

void Settings::onAwake() {
    Refresh_UI();
}

void Settings::Refresh_UI() {
    // Only a positive value counts as on, so zero and negated volumes both show the off icon.
    if (SoundImage) SoundImage->setSprite(AppData::Sound() > 0.0f ? SoundOnSprite : SoundOffdSprite);
    if (vibrationImage)
        vibrationImage->setSprite(AppData::Vibration() ? VibrationOnSprite : VibrationOffdSprite);
}

void Settings::SoundToggle() {
    // Zero has no sign to flip: it stays a plain 0 (off), never -0.
    const float sound = AppData::Sound();
    // Flipping the sign keeps the volume while sound is off: 0.7 is stored as -0.7, and the next
    // toggle passes 0.7 again.
    AppData::setSound(sound == 0.0f ? 0.0f : -sound);
    Refresh_UI();
}

void Settings::VibrationToggle() {
    AppData::setVibration(!AppData::Vibration());
    Refresh_UI();
}

void Settings::OpenOrCloseSettings() {
    // Only the horizontal gap between the markers matters, not their order: x values of 100 and
    // 500 give 400 either way. A missing marker counts as x 0.
    const float from = startPos ? startPos->transform()->position().x : 0.0f;
    const float to = EndPos ? EndPos->transform()->position().x : 0.0f;
    const float distance = std::abs(from - to);
    if (SettingsPullButton) SettingsPullButton->setInteractable(false);
    // The icon and the slide direction below both read settingsOpen before it flips, so here it
    // still describes the state being left.
    if (SettingsPullImage)
        SettingsPullImage->setSprite(settingsOpen ? SettingsCloseSprite : SettingsOpenSprite);
    if (platform::RectTransform* panel = SettingsScrollView.get()) {
        platform::SceneObject& object = *panel->gameObject();
        const float x = object.transform().position().x;
        // The callback captures this reference by value instead of the component, and looks the
        // button up again when the slide ends, since it may be gone by then.
        platform::Ref<platform::Button> pull = SettingsPullButton;
        // The target is relative to where the panel is now: with a distance of 400, a closed panel
        // at x 900 opens to 500, and closing adds the 400 back.
        m_slide = platform::Tween::moveX(object, settingsOpen ? x + distance : x - distance,
                                         SettingsDownAnimDuration)
                      .setEase(platform::Ease::OutQuad)
                      .onComplete([pull] {
                          if (platform::Button* b = pull.get()) b->setInteractable(true);
                      });
    }
    settingsOpen = !settingsOpen;
}

HF_REGISTER_COMPONENT(Settings, [](auto& t) {
    t.field("startPos", &Settings::startPos).required();
    t.field("EndPos", &Settings::EndPos).required();
    t.field("SettingsScrollView", &Settings::SettingsScrollView).required();
    t.field("SettingsDownAnimDuration", &Settings::SettingsDownAnimDuration);
    t.field("SettingsPullButton", &Settings::SettingsPullButton);
    t.field("SettingsPullImage", &Settings::SettingsPullImage);
    t.field("SettingsCloseSprite", &Settings::SettingsCloseSprite);
    t.field("SettingsOpenSprite", &Settings::SettingsOpenSprite);
    t.field("SoundImage", &Settings::SoundImage);
    t.field("SoundOnSprite", &Settings::SoundOnSprite);
    t.field("SoundOffdSprite", &Settings::SoundOffdSprite);
    t.field("vibrationImage", &Settings::vibrationImage);
    t.field("VibrationOnSprite", &Settings::VibrationOnSprite);
    t.field("VibrationOffdSprite", &Settings::VibrationOffdSprite);
    t.state("settingsOpen", &Settings::settingsOpen);
    t.invariant("SettingsDownAnimDuration", "must not be negative",
                [](const Settings& s) { return s.SettingsDownAnimDuration >= 0; });
    t.op("OpenOrCloseSettings", &Settings::OpenOrCloseSettings);
    t.op("SoundToggle", &Settings::SoundToggle);
    t.op("VibrationToggle", &Settings::VibrationToggle);
    t.op("Refresh_UI", &Settings::Refresh_UI);
});

}  // namespace game
