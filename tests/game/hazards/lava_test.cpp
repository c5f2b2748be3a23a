// The rising lava: when its rise may run, the real-time pause before it, the speed clamp, the end phase
// after a session, the speed reset, and the splash.
#include <algorithm>
#include <vector>

#include "game/hazards/hazards_fixture.h"
#include "game/hazards/lava.h"

namespace testgame {
namespace {

constexpr float FrameStep = 1.0f / 60.0f;

class LavaTest : public HazardsFixture {
  protected:
    Lava* makeLava(float acceleration = 2.0f) {
        SceneObject* o = scene.createObject("Lava");
        o->setActive(false);
        auto* lava = o->addComponent<Lava>();
        lava->initDelay = 1.0f;
        lava->EndDelay = 0.5f;
        lava->startSpeed = 1.0f;
        lava->endSpeed = 3.0f;
        lava->acceleration = acceleration;
        o->setActive(true);
        return lava;
    }
    void setProgress(int level, bool firstRun) {
        AppData::setCurrentLevel(level);
        AppData::setIsFirstRun(firstRun);
    }
    float height(const Lava* lava) const { return lava->transform()->position().y; }
    // Height change of each of the next n frames.
    std::vector<float> rises(const Lava* lava, int n) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            const float before = height(lava);
            rt.runFrame();
            out.push_back(height(lava) - before);
        }
        return out;
    }
    static int countMoving(const std::vector<float>& d) {
        return int(std::count_if(d.begin(), d.end(), [](float v) { return v != 0; }));
    }
};

TEST_F(LavaTest, ANewLavaFirstRisesForItsEndDelayThenWaitsForPlay) {
    Lava* lava = makeLava();
    // Both flags start set, so the first thing a lava does is one end phase, even with no session.
    const std::vector<float> d = rises(lava, 120);
    EXPECT_NEAR(countMoving(d), 0.5f / FrameStep, 1.5f);
    EXPECT_GT(d[0], 0);
    EXPECT_EQ(countMoving({d.begin() + 40, d.end()}), 0);
    EXPECT_TRUE(lava->Activated);
    EXPECT_FALSE(lava->Deactivated);
}

TEST_F(LavaTest, RisesDuringPlayOnlyPastTheFirstLevelAndTheFirstRun) {
    const struct {
        int level;
        bool firstRun;
        bool rises;
    } cases[] = {{1, false, false}, {1, true, false}, {2, true, false}, {5, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", first run " << c.firstRun);
        setProgress(c.level, c.firstRun);
        Lava* lava = makeLava();
        rises(lava, 40);  // the first end phase, before the session
        gm->gameActive = true;
        EXPECT_EQ(countMoving(rises(lava, 300)) > 0, c.rises);
        scene.destroy(lava->gameObject());
        gm->gameActive = false;
        rt.runFrame();
    }
}

TEST_F(LavaTest, PausesInitDelayOfRealTimeWhileSlowMotionSlowsTheRise) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        Time::setTimeScale(scale);
        setProgress(2, false);
        Lava* lava = makeLava(0);
        rises(lava, 80);  // the first end phase lasts longer in slow motion
        gm->gameActive = true;
        // Still for initDelay real seconds after the start, then the rise.
        const std::vector<float> d = rises(lava, 300);
        const auto rising = std::find_if(d.begin(), d.end(), [](float v) { return v != 0; });
        ASSERT_NE(rising, d.end());
        EXPECT_NEAR(float(rising - d.begin()), 1.0f / FrameStep, 1.0f);
        // Acceleration 0: exactly startSpeed, over game time.
        EXPECT_NEAR(*rising, 1.0f * FrameStep * scale, 1e-6f);
        EXPECT_NEAR(d.back(), 1.0f * FrameStep * scale, 1e-6f);
        EXPECT_FLOAT_EQ(lava->speed, 1.0f);
        scene.destroy(lava->gameObject());
        gm->gameActive = false;
        rt.runFrame();
    }
}

TEST_F(LavaTest, SpeedStaysWithinTheClampOnceUpdated) {
    for (float acceleration : {2.0f, -5.0f, 100.0f}) {
        SCOPED_TRACE(acceleration);
        setProgress(3, false);
        Lava* lava = makeLava(acceleration);
        gm->gameActive = true;
        float top = 0;
        for (int i = 0; i < 600; ++i) {
            rt.runFrame();
            EXPECT_GE(lava->speed, lava->startSpeed);
            EXPECT_LE(lava->speed, lava->endSpeed);
            top = std::max(top, lava->speed);
        }
        EXPECT_FLOAT_EQ(top, acceleration > 0 ? 3.0f : 1.0f);
        scene.destroy(lava->gameObject());
        gm->gameActive = false;
        rt.runFrame();
    }
}

TEST_F(LavaTest, AfterTheSessionEndsItRisesForEndDelayAndStops) {
    setProgress(2, false);
    Lava* lava = makeLava();
    rises(lava, 40);
    gm->gameActive = true;
    rises(lava, 100);  // the pause, then rising
    ASSERT_GT(rises(lava, 1)[0], 0);
    gm->gameActive = false;  // won or lost
    const std::vector<float> d = rises(lava, 120);
    EXPECT_NEAR(countMoving(d), 0.5f / FrameStep, 1.5f);
    EXPECT_EQ(countMoving({d.begin() + 40, d.end()}), 0);
    // A new session starts the cycle again: a pause, then a new stretch at the speed it had.
    const float kept = lava->speed;
    gm->gameActive = true;
    const std::vector<float> next = rises(lava, 120);
    const auto start = std::find_if(next.begin(), next.end(), [](float v) { return v != 0; });
    ASSERT_NE(start, next.end());
    EXPECT_NEAR(float(start - next.begin()), 1.0f / FrameStep, 1.0f);
    EXPECT_NEAR(*start, kept * FrameStep, 1e-5f);
}

TEST_F(LavaTest, OnResetStopsTheMomentumForOneStep) {
    setProgress(2, false);
    Lava* lava = makeLava();
    rises(lava, 40);
    gm->gameActive = true;
    rises(lava, 100);
    ASSERT_GT(lava->speed, 1.0f);
    lava->OnReset();
    EXPECT_EQ(lava->speed, 0.0f);
    EXPECT_EQ(rises(lava, 1)[0], 0.0f);  // the first step moves by 0 ...
    EXPECT_FLOAT_EQ(lava->speed, 1.0f);  // ... and the clamp lifts the speed back to startSpeed
}

TEST_F(LavaTest, SplashPlaysTheSoundAndWithUseSplashLeavesAShortLivedEffect) {
    SceneObject* fx = scene.createTemplate("Splash");
    fx->transform().setLocalScale({2, 2, 2});
    Lava* lava = makeLava();
    lava->transform()->setPosition({0, -3, 0});
    lava->splashTemplate = TemplateRef{"Splash", fx};
    lava->splashSize = 1.5f;
    lava->splashLifetime = 0.5f;

    lava->useSplash = false;
    lava->MakeSplash({1, 2, 3});
    EXPECT_EQ(played("WaterFall"), 1);
    EXPECT_TRUE(lava->gameObject()->children().empty());

    lava->useSplash = true;
    lava->MakeSplash({1, 2, 3});
    EXPECT_EQ(played("WaterFall"), 2);
    ASSERT_EQ(lava->gameObject()->children().size(), 1u);
    SceneObject* splash = lava->gameObject()->children()[0];
    EXPECT_EQ(splash->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(splash->transform().localScale(), (Vector3{3, 3, 3}));
    Ref<SceneObject> ref = splash;
    rt.runFrames(20);
    EXPECT_TRUE(ref);
    rt.runFrames(20);
    EXPECT_FALSE(ref) << "gone after splashLifetime";
}

}  // namespace
}  // namespace testgame
