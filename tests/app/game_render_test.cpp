// The shipped game as the window draws it (offscreen driver, the window's default size): the start
// panel, a frame of play after the start button, and a shot that changes the arrow counter, which
// shows inside the counter's rectangle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/data/loader.h"
#include "engine/render/frame.h"
#include "engine/render/offscreen_gl.h"
#include "engine/render/screenshot.h"
#include "engine/scene/runtime.h"
#include "engine/services/services.h"
#include "engine/services/store/memory_settings_store.h"
#include "engine/ui/ui_system.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

namespace {

using platform::Rect;
using platform::SceneObject;
using platform::Vector2;

constexpr int W = 540, H = 960;
const std::string StartButton = "Start Panel/Start Button";
const std::string ArrowsText = "In Game Panel/Arrows/Arrows Text";

int distinctColours(const engine::Picture& p) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4 * 5)
        seen.insert(std::uint32_t(p.rgba[i]) << 16 | std::uint32_t(p.rgba[i + 1]) << 8 | p.rgba[i + 2]);
    return int(seen.size());
}

// Pixels that differ inside a screen rectangle (origin bottom left), or over the whole picture.
int differences(const engine::Picture& a, const engine::Picture& b, Rect r = {0, 0, W, H}) {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(H, int(r.y + r.height)); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(W, int(r.x + r.width)); ++x) {
            const std::size_t i = (std::size_t(H - 1 - y) * W + std::size_t(x)) * 4;
            n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
        }
    return n;
}

class DisplayGame : public OffscreenGlTest<W, H> {
  protected:
    void SetUp() override {
        OffscreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        rt = std::make_unique<engine::Runtime>(
            engine::RuntimeConfig{3, true, 1.0f / 60.0f, {float(W), float(H)}});
        platform::SettingsStore::setCurrent(&store);
        engine::Services::installHeadless();
        engine::DataErrors errors;
        loaded = engine::loadData(HOLDFAST_DATA_DIR, rt->scene(), errors);
        ASSERT_TRUE(errors.empty()) << errors.text();
        loaded->activate();
    }
    void TearDown() override {
        rt.reset();  // its services go with it
        loaded.reset();
    }

    SceneObject* ui(const std::string& path) {
        for (SceneObject* root : rt->scene().rootObjects())
            if (root->name() == "Canvas")
                if (SceneObject* o = root->findChild(path)) return o;
        ADD_FAILURE() << "no Canvas/" << path;
        return nullptr;
    }
    engine::Picture draw() {
        renderer->render(rt->scene(), W, H);
        return engine::readFramebuffer(W, H);
    }
    void frames(int n) { rt->runFrames(n); }

    engine::MemorySettingsStore store;
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LoadedData> loaded;
};

TEST_F(DisplayGame, StartPanelThenPlayThenAShotThatTheArrowCounterShows) {
    frames(3);
    const engine::Picture start = draw();
    EXPECT_GT(distinctColours(start), 200);  // a scene and a panel, not a flat fill

    SceneObject* button = ui(StartButton);
    ASSERT_NE(button, nullptr);
    const Vector2 c = engine::UiSystem::screenCenterOf(*button->getComponent<platform::RectTransform>());
    rt->pointerDown(c);
    frames(1);
    rt->pointerUp(c);
    frames(40);
    const engine::Picture play = draw();
    EXPECT_GT(distinctColours(play), 200);
    EXPECT_GT(differences(start, play), W * H / 20);  // the start panel is gone

    SceneObject* counter = ui(ArrowsText);
    ASSERT_NE(counter, nullptr);
    const std::string before = counter->getComponent<platform::Text>()->text();
    // A swipe down from the middle aims, lifting fires.
    rt->pointerDown({270, 300});
    frames(5);
    rt->pointerMove({250, 200});
    frames(5);
    rt->pointerMove({240, 150});
    frames(5);
    rt->pointerUp({240, 150});
    frames(20);
    ASSERT_NE(counter->getComponent<platform::Text>()->text(), before) << "the shot did not count";
    const engine::Picture shot = draw();
    const Rect counterRect = counter->getComponent<platform::RectTransform>()->worldRect();
    EXPECT_GT(differences(play, shot, counterRect), 20);
}

// Progress that could not be saved is said across the top of the screen, over the HUD, in every frame.
TEST_F(DisplayGame, ANoticeIsDrawnAcrossTheTopOverEverything) {
    frames(2);
    const engine::Picture plain = draw();
    renderer->setNotice(
        "Progress not saved: could not save 'CurrentMoney' in /somewhere/progress.sqlite3: "
        "database or disk is full. Playing on from the last save.");
    const engine::Picture noticed = draw();
    const Rect band{0, H * 0.85f, W, H * 0.15f};
    EXPECT_GT(differences(plain, noticed, band), int(band.width * band.height) / 3);
    EXPECT_EQ(differences(plain, noticed, {0, 0, W, H * 0.7f}), 0);  // the rest of the screen is the game's
    // Mostly red where the band lies behind the text.
    const std::size_t i = (std::size_t(H - 1 - int(H * 0.95f)) * W + 30) * 4;
    EXPECT_GT(int(noticed.rgba[i]), 2 * int(noticed.rgba[i + 1]) + 20);
    renderer->setNotice("");
    EXPECT_EQ(differences(plain, draw()), 0);
}

}  // namespace
