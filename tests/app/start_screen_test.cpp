// The start screen's settings drawer and shop pager, played through the real program on the shipped
// data with scripts from fixtures/scripts/.
#include <gtest/gtest.h>

#include <string>

#include "app/program_run.h"

namespace {

using namespace program_run;

const fs::path Scripts = fs::path(HOLDFAST_FIXTURES_DIR) / "scripts";
const std::string SettingsPanel = "Canvas/Start Panel/Settings";
const std::string Pager = "Canvas/Start Panel/Shop/Pager";

// The result points into dump, so the dump must outlive it. A frame without a snapshot records a
// non-fatal failure and yields a null value, and the test carries on.
const json& at(const json& dump, int frame) {
    for (const json& s : dump)
        if (s["frame"] == frame) return s;
    // Static because the function returns a reference, which must stay valid after the call.
    static const json none;
    ADD_FAILURE() << "no snapshot after frame " << frame;
    return none;
}

// A missing object reads as 0 and records no failure.
float x(const json& snapshot, const std::string& path) {
    const json* o = object(snapshot, path);
    return o ? (*o)["position"][0].get<float>() : 0.0f;
}

TEST(StartScreen, PullSlidesTheDrawerAndTheSoundSwitchSilencesTheGameAtOnce) {
    TempDir tmp;
    // Pull at 10 (released at 11), a second pull during the slide, the sound switch at 40, then a lost game.
    const json dump = playShipped(tmp, 70, Scripts / "settings_sound_off.json", "10,11,20,34,61");
    ASSERT_FALSE(dump.empty());
    const std::string drawer = SettingsPanel + "/Drawer";
    // The drawer opens towards smaller x, so the start marker minus the end marker is its full
    // travel.
    const float distance =
        x(at(dump, 10), SettingsPanel + "/Start Marker") - x(at(dump, 10), SettingsPanel + "/End Marker");
    // If both markers were missing, the distance would be 0, so the test stops here.
    ASSERT_GT(distance, 0);
    // Frame 10 only presses; the drawer has not moved yet and gives the closed position.
    const float closed = x(at(dump, 10), drawer);
    EXPECT_TRUE(fields(at(dump, 11), SettingsPanel, "Settings")["settingsOpen"].get<bool>())
        << "flipped at the pull";
    // The button is off while the drawer slides, which is why the second pull has no effect.
    EXPECT_FALSE(fields(at(dump, 20), drawer + "/Pull Button", "Button")["interactable"].get<bool>());
    EXPECT_GT(x(at(dump, 20), drawer), closed - distance) << "still sliding";
    EXPECT_LT(x(at(dump, 20), drawer), closed);
    // 0.4 s of slide is 24 frames after the pull; the pull during the slide changed nothing.
    EXPECT_FLOAT_EQ(x(at(dump, 34), drawer), closed - distance);
    EXPECT_TRUE(fields(at(dump, 34), drawer + "/Pull Button", "Button")["interactable"].get<bool>());
    EXPECT_EQ(fields(at(dump, 34), drawer + "/Pull Button/Icon", "Image")["sprite"], "close");

    const json& end = dump.back();
    // Sound off is stored as the float -1, not as 0 or as an int.
    EXPECT_EQ(store(end, "Sound"), json({{"float", -1.0}}));
    EXPECT_EQ(fields(end, drawer + "/Sound Button/Icon", "Image")["sprite"], "sound_off");
    EXPECT_EQ(panels(end), "0010") << "the game was lost";
    // Only "end" is looked up by its label; the other entry reads frame 61, so a further frame
    // needs its own lookup here.
    for (const char* frame : {"61", "end"}) {
        const json& s = std::string(frame) == "end" ? end : at(dump, 61);
        for (const json& e : s["events"]) EXPECT_NE(e["kind"], "sound") << frame << ": " << e.dump();
    }
}

TEST(StartScreen, DragsOnTheShopPagesGlideToTheNearerPageAndRetitleTheShop) {
    TempDir tmp;
    // A drag released at 0.42 (between pages 0 and 1), then one from page 1 released at 0.80.
    const json dump = playShipped(tmp, 200, Scripts / "shop_pager_drag.json", "13,14,99,102,103");
    ASSERT_FALSE(dump.empty());
    auto position = [&](int frame) {
        return fields(at(dump, frame), Pager, "ScrollView")["normalizedPosition"][0].get<float>();
    };
    auto snap = [&](const json& s) { return fields(s, Pager, "ScrollRectSnap"); };
    auto title = [&](const json& s) { return fields(s, "Canvas/Start Panel/Shop/Title", "Text")["text"]; };
    auto pageShown = [&](const json& s, const char* page) { return active(s, Pager + "/Strip/" + page); };

    // 800 / 1920 is about 0.417. Three pages rest at 0, 0.5 and 1, so the nearest is 0.5, the
    // target checked at the release.
    EXPECT_NEAR(position(13), 800.0f / 1920.0f, 1e-4f);
    EXPECT_TRUE(pageShown(at(dump, 13), "Arrows Page")) << "every page shows while the pager moves";
    // Target and title change in the frame of the release, while the glide is still running.
    EXPECT_TRUE(snap(at(dump, 14))["LerpH"].get<bool>());
    EXPECT_FLOAT_EQ(snap(at(dump, 14))["targetH"].get<float>(), 0.5f);
    EXPECT_EQ(title(at(dump, 14)), "Arrows");
    EXPECT_FALSE(snap(at(dump, 99))["LerpH"].get<bool>());
    EXPECT_NEAR(position(99), 0.5f, 1e-4f);
    EXPECT_FALSE(pageShown(at(dump, 99), "Climbers Page")) << "at rest only the open tab's page shows";
    EXPECT_TRUE(pageShown(at(dump, 99), "Arrows Page"));

    // Released between pages 1 and 2, nearer to 2.
    EXPECT_NEAR(position(102), 0.5f + 580.0f / 1920.0f, 1e-3f);
    // 0.5 + 580 / 1920 is about 0.802, which is 0.198 from page 2 and 0.302 from page 1.
    EXPECT_FLOAT_EQ(snap(at(dump, 103))["targetH"].get<float>(), 1.0f);
    EXPECT_EQ(title(at(dump, 103)), "Crossbows");
    const json& end = dump.back();
    // Frame 200 is not among the requested frames; the snapshot at the end of the 200-frame run
    // supplies it.
    EXPECT_NEAR(position(200), 1.0f, 1e-4f);
    EXPECT_FALSE(snap(end)["LerpH"].get<bool>());
    EXPECT_TRUE(pageShown(end, "Crossbows Page"));
    EXPECT_FALSE(pageShown(end, "Arrows Page"));
    EXPECT_EQ(fields(end, "Canvas/Start Panel/Navigation Bar", "NavigationController")["selectedIndex"], 2);
    // A copy, since snap returns a temporary that a reference into it would outlive. Each entry is
    // the path of a dot's object.
    const json dots = snap(end)["dots"];
    // The loop below indexes three dots, so any other count must stop the test.
    ASSERT_EQ(dots.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(fields(end, dots[i].get<std::string>(), "Image")["sprite"], i == 2 ? "dot" : "dot_small");
}

}  // namespace
