// Components whose update has nothing to do leave the update list; coming back, they update in their
// old place of the order, also when another component's update brings them back mid-pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"
#include "platform/particles.h"
#include "platform/time.h"

using namespace platform;

namespace {

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Journals its updates; leaves the list after an update while `idle`, and runs `then` once in its next
// update (to wake or put to sleep another sleeper mid-pass).
class Sleeper : public ComponentOf<Sleeper> {
  public:
    static constexpr std::string_view TypeName = "Sleeper";
    std::string label;
    bool idle = false;
    std::function<void()> then;

    void wake() {
        idle = false;
        setNeedsUpdate(true);
    }
    void sleep() { setNeedsUpdate(false); }
    void onUpdate() override {
        journal().push_back(label);
        if (then) std::exchange(then, nullptr)();
        if (idle) setNeedsUpdate(false);
    }
};

class UpdateListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal().clear();
        for (const char* label : {"a", "b", "c", "d"}) {
            auto* s = scene.createObject(label)->addComponent<Sleeper>();
            s->label = label;
            sleepers.push_back(s);
        }
        rt.runFrame();  // first frames
        journal().clear();
    }
    // Updates of the next frame, in order.
    std::string frame() {
        journal().clear();
        rt.runFrame();
        std::string out;
        for (const std::string& line : journal()) out += line;
        return out;
    }
    std::size_t listed() { return engine::listedUpdaters(scene, false); }

    engine::Runtime rt;
    Scene& scene = rt.scene();
    std::vector<Sleeper*> sleepers;  // a, b, c, d in creation order
};

TEST_F(UpdateListTest, ASleeperComesBackInItsOldPlace) {
    Sleeper& b = *sleepers[1];
    b.idle = true;
    const std::size_t all = listed();
    EXPECT_EQ(frame(), "abcd") << "the update that decides to sleep still runs";
    EXPECT_EQ(listed(), all - 1) << "out of the list, not merely skipped";
    EXPECT_EQ(frame(), "acd");
    EXPECT_EQ(frame(), "acd");
    // Components created meanwhile go behind every older one, the sleeper included.
    auto* e = scene.createObject("e")->addComponent<Sleeper>();
    e->label = "e";
    EXPECT_EQ(frame(), "acde");
    b.wake();
    EXPECT_EQ(frame(), "abcde");
    EXPECT_EQ(listed(), all + 1);
}

TEST_F(UpdateListTest, WakingOrSleepingMidPassFollowsTheOrder) {
    struct Case {
        const char* what;
        int asleep;  // index of a sleeper that is out of the list first, or -1
        int caller;  // whose update acts
        int target;
        bool wakes;  // wakes (else puts to sleep) the target
        const char* thisFrame;
        const char* nextFrame;
    };
    const Case cases[] = {
        {"woken ahead of the pass: updated in this pass", 2, 0, 2, true, "abcd", "abcd"},
        {"woken behind the pass: from the next pass on", 0, 2, 0, true, "bcd", "abcd"},
        {"put to sleep ahead of the pass: skipped at once", -1, 0, 2, false, "abd", "abd"},
        {"put to sleep behind the pass", -1, 2, 0, false, "abcd", "bcd"},
        {"asked to leave, then woken before its turn: never out", -1, 1, 3, true, "abcd", "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Sleeper* s : sleepers) s->wake();
        frame();
        if (c.asleep >= 0) {
            sleepers[std::size_t(c.asleep)]->idle = true;
            frame();
        }
        Sleeper& target = *sleepers[std::size_t(c.target)];
        if (c.wakes && c.asleep < 0) target.sleep();  // leaves at the end of this pass: woken before that
        sleepers[std::size_t(c.caller)]->then = [&target, &c] {
            if (c.wakes)
                target.wake();
            else
                target.sleep();
        };
        EXPECT_EQ(frame(), c.thisFrame);
        EXPECT_EQ(frame(), c.nextFrame);
    }
}

TEST_F(UpdateListTest, ASleeperLeftOutIsDestroyedCleanly) {
    Sleeper* b = sleepers[1];
    b->idle = true;
    frame();
    Ref<SceneObject> object = b->gameObject();
    scene.destroy(object.get());
    EXPECT_EQ(frame(), "acd");
    EXPECT_FALSE(object);
    EXPECT_EQ(frame(), "acd");
}

// Reads an effect's clock in its own update: whether the effect advanced before it in this frame.
class ClockReader : public ComponentOf<ClockReader> {
  public:
    static constexpr std::string_view TypeName = "ClockReader";
    Ref<ParticleSystem> fx;
    bool playIt = false;
    float seen = -1;
    void onUpdate() override {
        if (std::exchange(playIt, false)) fx->play();
        seen = fx->time();
    }
};

TEST_F(UpdateListTest, AnEffectThatPlaysAgainAdvancesInItsOldPlace) {
    auto* before = scene.createObject("Before")->addComponent<ClockReader>();
    auto* fx = scene.createObject("Hit")->addComponent<ParticleSystem>();
    auto* after = scene.createObject("After")->addComponent<ClockReader>();
    before->fx = after->fx = fx;
    fx->setDuration(0.5f);
    fx->setLoop(false);
    const std::size_t withEffect = listed();
    rt.runFrame();
    EXPECT_EQ(listed(), withEffect - 1) << "an idle effect leaves the list after its first update";

    // Played between frames: it advances before the reader behind it, after the one ahead.
    fx->play();
    rt.runFrame();
    EXPECT_EQ(before->seen, 0.0f);
    EXPECT_FLOAT_EQ(after->seen, Time::deltaTime());
    rt.runFrames(40);  // the cycle ends, the effect leaves again
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(listed(), withEffect - 1);

    // Played by the reader ahead of it, mid-pass: it still advances in this pass.
    before->playIt = true;
    rt.runFrame();
    EXPECT_EQ(before->seen, 0.0f);
    EXPECT_FLOAT_EQ(after->seen, Time::deltaTime());
    EXPECT_FLOAT_EQ(fx->time(), Time::deltaTime());
}

// Classes with and without hooks of their own: only those with a hook join a list, and a hook that is
// private or comes from a base class still runs.
class NoHooks : public ComponentOf<NoHooks> {
  public:
    static constexpr std::string_view TypeName = "NoHooks";
};
class PrivateHook : public ComponentOf<PrivateHook> {
  public:
    static constexpr std::string_view TypeName = "PrivateHook";

  private:
    void onUpdate() override { journal().push_back("private"); }
};
class InheritedHook : public ComponentOf<InheritedHook, Sleeper> {
  public:
    static constexpr std::string_view TypeName = "InheritedHook";
};
class LateOnly : public ComponentOf<LateOnly> {
  public:
    static constexpr std::string_view TypeName = "LateOnly";
    void onLateUpdate() override { journal().push_back("late"); }
};

TEST_F(UpdateListTest, OnlyClassesWithAHookJoinItsList) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> add;
        int updates;      // joins the list of updates (1) or not (0)
        int lateUpdates;  // likewise for late updates
        const char* journaled;
    };
    const Case cases[] = {
        {"no hook", [](SceneObject& o) { o.addComponent<NoHooks>(); }, 0, 0, ""},
        {"a private hook", [](SceneObject& o) { o.addComponent<PrivateHook>(); }, 1, 0, "private"},
        {"a hook of its base", [](SceneObject& o) { o.addComponent<InheritedHook>()->label = "inherited"; },
         1, 0, "inherited"},
        {"a late hook only", [](SceneObject& o) { o.addComponent<LateOnly>(); }, 0, 1, "late"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Sleeper* s : sleepers) s->sleep();
        frame();
        const std::size_t updates = listed(), late = engine::listedUpdaters(scene, true);
        SceneObject* o = scene.createObject(c.what);
        c.add(*o);
        EXPECT_EQ(listed(), updates + std::size_t(c.updates));
        EXPECT_EQ(engine::listedUpdaters(scene, true), late + std::size_t(c.lateUpdates));
        frame();  // first frame
        EXPECT_EQ(frame(), c.journaled);
        // A copy is listed the same way.
        SceneObject* copy = scene.instantiate(*o);
        EXPECT_EQ(listed(), updates + std::size_t(2 * c.updates));
        EXPECT_EQ(engine::listedUpdaters(scene, true), late + std::size_t(2 * c.lateUpdates));
        scene.destroy(o);
        scene.destroy(copy);
        frame();
    }
}

}  // namespace
