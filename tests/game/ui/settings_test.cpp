// The settings drawer: the two switches over the stored choices, and the slide of the panel.
#include "game/ui/settings.h"
#include "engine/ui/ui_system.h"
#include "game/session/session_fixture.h"

#include <cmath>

namespace testgame {
namespace {

// Builds a settings drawer by hand under a canvas, with sprite names as plain strings that the
// tests can compare. The root stays inactive until wake(), which lets a test store its choices
// first. The pull button is driven by real pointer events through clickPull(), while the two
// switches are called directly.
class SettingsTest : public SessionFixture {
  protected:
    SettingsTest() {
        SceneObject* canvas = scene.createObject("Canvas");
        canvas->addComponent<Canvas>();
        root = scene.createObject("Settings", canvas);
        root->setActive(false);  // wakes once its fields are set
        root->addComponent<RectTransform>()->setSizeDelta({0, 0});
        settings = root->addComponent<Settings>();
        // Only the distance between the two markers counts for the tests: End lies 300 to the left
        // of Start, and the drawer, which itself begins at 200, is expected to move by 300 rather
        // than to land on a marker.
        settings->startPos = rect("Start", root, {0, 0}, {0, 0});
        settings->EndPos = rect("End", root, {-300, 0}, {0, 0});
        RectTransform* drawer = rect("Drawer", root, {200, 0}, {300, 140});
        drawer->gameObject()->addComponent<Image>();
        settings->SettingsScrollView = drawer;
        // Half a second is 30 frames, the number the slide tests wait for.
        settings->SettingsDownAnimDuration = 0.5f;
        // A child of the drawer, so the button travels with the panel it pulls.
        RectTransform* pull = rect("Pull", drawer->gameObject(), {-200, 0}, {100, 100});
        pull->gameObject()->addComponent<Image>();
        settings->SettingsPullButton = pull->gameObject()->addComponent<Button>();
        settings->SettingsPullImage =
            scene.createObject("PullIcon", pull->gameObject())->addComponent<Image>();
        settings->SettingsCloseSprite = "closing";
        settings->SettingsOpenSprite = "opening";
        settings->SoundImage = scene.createObject("SoundIcon", drawer->gameObject())->addComponent<Image>();
        settings->SoundOnSprite = "sound on";
        settings->SoundOffdSprite = "sound off";
        settings->vibrationImage =
            scene.createObject("VibrationIcon", drawer->gameObject())->addComponent<Image>();
        settings->VibrationOnSprite = "vibration on";
        settings->VibrationOffdSprite = "vibration off";
        // The pull goes through the button's click event, so a button that is not interactable
        // also blocks OpenOrCloseSettings. A direct call would pass that by.
        pull->gameObject()->getComponent<Button>()->onClick.addListener(
            [this] { settings->OpenOrCloseSettings(); });
    }
    RectTransform* rect(const char* name, SceneObject* parent, Vector2 position, Vector2 size) {
        auto* r = scene.createObject(name, parent)->addComponent<RectTransform>();
        r->setAnchoredPosition(position);
        r->setSizeDelta(size);
        return r;
    }
    void wake() {
        root->setActive(true);
        rt.runFrame();
    }
    void clickPull() {
        // Measured anew for each click, because the button's place on the screen depends on how
        // far the drawer has slid.
        const Vector2 at = engine::UiSystem::screenCenterOf(*settings->SettingsPullButton->rectTransform());
        rt.pointerDown(at);
        // Press and release fall in separate frames, so each click costs two frames, and the slide
        // has already begun when clickPull() returns.
        rt.runFrame();
        rt.pointerUp(at);
        rt.runFrame();
    }
    float drawerX() { return settings->SettingsScrollView->transform()->position().x; }

    SceneObject* root = nullptr;
    Settings* settings = nullptr;
};

TEST_F(SettingsTest, SoundSwitchNegatesTheStoredValueAndZeroStaysOff) {
    wake();
    EXPECT_EQ(settings->SoundImage->sprite(), "sound on") << "stored default 1";
    settings->SoundToggle();
    EXPECT_EQ(testStore().getFloat("Sound", 0), -1.0f);
    EXPECT_EQ(settings->SoundImage->sprite(), "sound off");
    settings->SoundToggle();
    EXPECT_EQ(testStore().getFloat("Sound", 0), 1.0f);
    EXPECT_EQ(settings->SoundImage->sprite(), "sound on");

    // The toggle changes only the sign and keeps the size: 0.25 becomes -0.25 and shows off, -0.6
    // becomes 0.6 and shows on. Zero has no opposite, so it stays off.
    const struct {
        float stored, after;
        const char* icon;
    } cases[] = {{0.0f, 0.0f, "sound off"}, {0.25f, -0.25f, "sound off"}, {-0.6f, 0.6f, "sound on"}};
    for (const auto& c : cases) {
        AppData::setSound(c.stored);
        settings->Refresh_UI();
        EXPECT_EQ(settings->SoundImage->sprite(), c.stored > 0 ? "sound on" : "sound off") << c.stored;
        settings->SoundToggle();
        // The fallback of 99 matches no case, so a missing key cannot pass for a stored 0.
        const float now = testStore().getFloat("Sound", 99);
        EXPECT_EQ(now, c.after) << c.stored;
        // A plain negation of 0.0f gives -0.0f, which compares equal to 0 and would slip through
        // the check above. Only the sign bit tells them apart.
        EXPECT_FALSE(std::signbit(now) && now == 0) << "zero stays a plain 0";
        EXPECT_EQ(settings->SoundImage->sprite(), c.icon) << c.stored;
    }
}

TEST_F(SettingsTest, VibrationSwitchFlipsTheStoredChoice) {
    AppData::setVibration(false);
    wake();
    EXPECT_EQ(settings->vibrationImage->sprite(), "vibration off") << "set when the panel is created";
    settings->VibrationToggle();
    EXPECT_TRUE(AppData::Vibration());
    EXPECT_EQ(settings->vibrationImage->sprite(), "vibration on");
    settings->VibrationToggle();
    // The fallback of -1 tells a stored false, which is 0, from a key that was never written.
    EXPECT_EQ(testStore().getInt("Vibration", -1), 0);
}

TEST_F(SettingsTest, PullSlidesLeftThenRightByTheSameDistanceAndIgnoresAPullDuringTheSlide) {
    wake();
    const float closed = drawerX();
    clickPull();
    EXPECT_TRUE(settings->settingsOpen) << "flipped at the pull, not at the end of the slide";
    EXPECT_FALSE(settings->SettingsPullButton->interactable());
    EXPECT_EQ(settings->SettingsPullImage->sprite(), "opening");
    // Kept for the easing check at the end of the test, where it stands for the first frame of the
    // slide.
    const float early = drawerX();
    EXPECT_LT(early, closed);
    clickPull();  // during the slide: the button does not react
    EXPECT_TRUE(settings->settingsOpen);
    for (int i = 0; i < 30; ++i) rt.runFrame();
    EXPECT_NEAR(drawerX(), closed - 300, 1e-3f);
    EXPECT_TRUE(settings->SettingsPullButton->interactable());

    clickPull();
    EXPECT_FALSE(settings->settingsOpen);
    EXPECT_EQ(settings->SettingsPullImage->sprite(), "closing");
    for (int i = 0; i < 30; ++i) rt.runFrame();
    EXPECT_NEAR(drawerX(), closed, 1e-3f) << "back by the same distance";
    // Quadratic ease-out: the first frame of a slide covers more than an even share.
    EXPECT_GT(closed - early, 300.0f / 30 * 1.5f);
}

TEST_F(SettingsTest, SoundSwitchTakesEffectOnTheNextSound) {
    build();
    wake();
    rt.runFrame();
    // Drops whatever was recorded while the session was built, so that only sounds from this game
    // over count.
    engine::Runtime::current()->recorder().clear();
    settings->SoundToggle();
    gm->StartGame();
    gm->GameOver();
    EXPECT_TRUE(engine::Runtime::current()->recorder().ofKind("sound").empty())
        << "the fail sound is not played";
    // The second round is the control: with the switch back on, the same steps must record a
    // sound, which shows that the silence before came from the switch.
    settings->SoundToggle();
    gm->Restart();
    gm->StartGame();
    gm->GameOver();
    EXPECT_FALSE(engine::Runtime::current()->recorder().ofKind("sound").empty());
}

}  // namespace
}  // namespace testgame
