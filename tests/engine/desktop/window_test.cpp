// The window's events as the game sees them (offscreen driver, events pushed into SDL's queue): the
// mouse and the first touch are the primary pointer in pixels from the bottom left, other touches are
// ignored, losing the focus releases a held pointer and pauses, minimising pauses, closing quits.
#include <gtest/gtest.h>

#include <vector>

#include "engine/desktop/window.h"
#include "engine/desktop/window_pointer.h"
#include "engine/render/ui_draw.h"
#include "engine/scene/runtime.h"
#include "engine/sdl/sdl_library.h"
#include "engine/services/desktop/ads_desktop.h"

namespace {

using engine::PointerPhase;
using platform::Vector2;

constexpr int W = 200, H = 400;

struct Seen {
    PointerPhase phase;
    Vector2 at;
};

class DisplayWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::WindowConfig c;
        c.width = W;
        c.height = H;
        c.hidden = true;
        c.vsync = false;
        ASSERT_TRUE(window.open(c)) << window.error();
        window.pump([](PointerPhase, Vector2) {});  // whatever opening the window queued
    }
    engine::WindowEvents pump() {
        return window.pump([&](PointerPhase p, Vector2 at) { seen.push_back({p, at}); });
    }
    static void push(SDL_Event* e) { engine::sdl::sdl2().api->PushEvent(e); }
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        push(&e);
    }
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(&e);
    }
    static void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(&e);
    }

    engine::Window window;
    std::vector<Seen> seen;
};

TEST_F(DisplayWindow, MouseAndFirstTouchAreThePrimaryPointerFromTheBottomLeft) {
    EXPECT_EQ(window.drawableSize(), (Vector2{W, H}));
    mouse(SDL_MOUSEBUTTONDOWN, 10, 30);
    mouse(SDL_MOUSEMOTION, 50, 100);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);  // a touch while the mouse is held does not steer
    mouse(SDL_MOUSEBUTTONUP, 60, 390);
    finger(SDL_FINGERDOWN, 3, 0.25f, 0.25f);
    finger(SDL_FINGERDOWN, 4, 0.9f, 0.9f);  // second finger: ignored
    finger(SDL_FINGERMOTION, 4, 0.8f, 0.8f);
    finger(SDL_FINGERUP, 4, 0.8f, 0.8f);
    finger(SDL_FINGERMOTION, 3, 0.5f, 0.75f);
    finger(SDL_FINGERUP, 3, 0.5f, 0.75f);
    mouse(SDL_MOUSEBUTTONUP, 1, 1);  // no press: nothing
    pump();
    const std::vector<std::pair<PointerPhase, Vector2>> expected = {
        {PointerPhase::Down, {10, 370}}, {PointerPhase::Move, {50, 300}},  {PointerPhase::Up, {60, 10}},
        {PointerPhase::Down, {50, 300}}, {PointerPhase::Move, {100, 100}}, {PointerPhase::Up, {100, 100}},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, expected[i].first) << i;
        EXPECT_EQ(seen[i].at, expected[i].second) << i;
    }
}

TEST_F(DisplayWindow, FocusLossAndMinimisingPauseAndCloseQuits) {
    EXPECT_FALSE(window.paused());
    mouse(SDL_MOUSEBUTTONDOWN, 10, 30);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    EXPECT_TRUE(window.paused());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].phase, PointerPhase::Up);  // the held press does not hang over the pause

    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    EXPECT_FALSE(window.paused());
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pump();
    EXPECT_TRUE(window.paused());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(pump().quit);
    EXPECT_FALSE(window.paused());

    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(pump().quit);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    push(&key);
    EXPECT_TRUE(pump().screenshot);
}

// Pointer routing around the house ads (no window needed).
class WindowPointerRouter : public ::testing::Test {
  protected:
    WindowPointerRouter() : ads(engine::HouseAdsTiming{0, 0, 0, 0}) {}
    // What the game saw of the pointer in the next frame.
    engine::Runtime::PointerState frame() {
        rt.runFrame();
        return rt.pointer();
    }
    engine::HouseAdsLayout layout() { return engine::layoutHouseAds(ads.view(), screen); }

    const Vector2 screen{540, 960};
    engine::Runtime rt;
    engine::DesktopAdsService ads;
    engine::PointerRouter route{rt, &ads, [this] { return screen; }};
};

TEST_F(WindowPointerRouter, GameGetsThePointerExceptWhereAnAdIs) {
    route(PointerPhase::Down, {100, 500});
    route(PointerPhase::Move, {120, 520});
    auto p = frame();
    EXPECT_TRUE(p.wentDown && p.held);
    EXPECT_EQ(p.position, (Vector2{120, 520}));
    route(PointerPhase::Up, {130, 530});
    EXPECT_TRUE(frame().wentUp);

    ads.showBannerAd(platform::BannerPosition::Bottom);
    const Vector2 onBanner = layout().banner.center();
    route(PointerPhase::Down, onBanner);
    route(PointerPhase::Up, onBanner);
    p = frame();
    EXPECT_FALSE(p.wentDown || p.wentUp);  // the banner took it
    route(PointerPhase::Down, {270, 600});
    EXPECT_TRUE(frame().wentDown);  // above the banner the game plays on
}

TEST_F(WindowPointerRouter, FullScreenAdTakesEveryTouchAndClosesOnItsButton) {
    route(PointerPhase::Down, {100, 500});
    EXPECT_TRUE(frame().held);
    ASSERT_TRUE(ads.isInterstitialAdReady());
    ads.showInterstitialAd();
    const Vector2 close = layout().closeButton.center();
    route(PointerPhase::Move, {110, 510});
    EXPECT_TRUE(frame().wentUp);  // the held finger is let go as the ad covers the game

    route(PointerPhase::Down, close);
    route(PointerPhase::Up, {270, 480});  // slid off the button: stays open
    EXPECT_TRUE(ads.view().interstitialVisible);
    route(PointerPhase::Down, {270, 480});
    route(PointerPhase::Up, close);  // released on it without pressing it: stays open
    EXPECT_TRUE(ads.view().interstitialVisible);
    auto p = frame();
    EXPECT_FALSE(p.wentDown || p.wentUp || p.held);

    route(PointerPhase::Down, close);
    route(PointerPhase::Up, close);
    EXPECT_FALSE(ads.view().interstitialVisible);
    route(PointerPhase::Down, {270, 480});
    EXPECT_TRUE(frame().wentDown);
}

}  // namespace
