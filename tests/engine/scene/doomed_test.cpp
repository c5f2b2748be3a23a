// A component whose destruction is pending (itself, its object or an ancestor) is gone at the end of the
// frame: from the request on it gets no first frame, no updates, no routine steps and no application
// hooks; its disable and destroy hooks still run when the destruction happens, and it stays readable.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"

using namespace platform;

namespace {

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Writes every hook and every routine step it gets to the journal.
class Witness : public ComponentOf<Witness> {
  public:
    static constexpr std::string_view TypeName = "Witness";
    int value = 7;
    bool destroySelfInAwake = false;

    void onAwake() override {
        journal().push_back("awake");
        if (!destroySelfInAwake) return;
        scene()->destroy(gameObject());
        // Started after the request: none of its body may run.
        startRoutine(Steps("awake routine"));
    }
    void onStart() override {
        journal().push_back("start");
        startRoutine(Steps("routine"));
        startRoutine(AtEndOfFrame());
    }
    void onUpdate() override { journal().push_back("update"); }
    void onLateUpdate() override { journal().push_back("late"); }
    void onDisable() override { journal().push_back("disable"); }
    void onDestroy() override { journal().push_back("destroy"); }
    void onApplicationPause(bool paused) override { journal().push_back(paused ? "pause" : "resume"); }
    void onApplicationQuit() override { journal().push_back("quit"); }

    Routine Steps(std::string name) {
        for (;;) {
            journal().push_back(name);
            co_await NextFrame{};
        }
    }
    Routine AtEndOfFrame() {
        for (;;) {
            co_await EndOfFrame{};
            journal().push_back("end of frame");
        }
    }
};

// Runs first in each frame and asks for a destruction there, before the witness's update.
class Killer : public ComponentOf<Killer> {
  public:
    static constexpr std::string_view TypeName = "Killer";
    std::function<void()> kill;
    void onUpdate() override {
        if (kill) std::exchange(kill, nullptr)();
    }
};

class DoomedTest : public ::testing::Test {
  protected:
    void SetUp() override { journal().clear(); }
    engine::Runtime rt;
    Scene& scene = rt.scene();
};

TEST_F(DoomedTest, PendingDestructionEndsEveryHookButDisableAndDestroy) {
    enum class What { Component, Object, Parent };
    const struct {
        const char* name;
        What what;
        bool duringFrame;  // requested in an earlier component's update, else between frames
    } cases[] = {
        {"component, between frames", What::Component, false},
        {"object, between frames", What::Object, false},
        {"parent, between frames", What::Parent, false},
        {"component, during the frame", What::Component, true},
        {"object, during the frame", What::Object, true},
        {"parent, during the frame", What::Parent, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Killer* killer = scene.createObject("killer")->addComponent<Killer>();
        SceneObject* parent = scene.createObject("parent");
        const Ref<SceneObject> parentRef(parent);
        SceneObject* child = scene.createObject("child", parent);
        Witness* w = child->addComponent<Witness>();
        Ref<Witness> ref(w);
        rt.runFrame();
        EXPECT_EQ(journal(),
                  (std::vector<std::string>{"awake", "start", "routine", "update", "late", "end of frame"}));

        journal().clear();
        auto doom = [&, w, child, parent] {
            if (c.what == What::Component) scene.destroy(w);
            if (c.what == What::Object) scene.destroy(child);
            if (c.what == What::Parent) scene.destroy(parent);
        };
        if (c.duringFrame) {
            killer->kill = doom;
        } else {
            doom();
            rt.applicationPause(true);
            rt.applicationPause(false);
            rt.applicationQuit();
        }
        EXPECT_EQ(ref->value, 7) << "readable until the end of the frame";
        rt.runFrame();
        EXPECT_EQ(journal(), (std::vector<std::string>{"disable", "destroy"}));
        EXPECT_FALSE(ref);

        journal().clear();
        scene.destroy(killer->gameObject());
        if (parentRef) scene.destroy(parentRef.get());  // already gone when it was the one doomed
        rt.runFrame();
    }
}

TEST_F(DoomedTest, DuplicateThatDestroysItselfWhileCreatedNeverStarts) {
    SceneObject* tmpl = scene.createTemplate("duplicate");
    tmpl->addComponent<Witness>()->destroySelfInAwake = true;
    SceneObject* copy = scene.instantiate(*tmpl);
    Ref<Witness> ref(copy->getComponent<Witness>());
    // Its created hook ran in full; the routine it started after asking to go did not.
    EXPECT_EQ(journal(), (std::vector<std::string>{"awake"}));
    EXPECT_EQ(ref->value, 7);

    rt.runFrame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"awake", "disable", "destroy"}));
    EXPECT_FALSE(ref);
}

TEST_F(DoomedTest, DelayedDestroyIsNotPendingUntilItComesDue) {
    SceneObject* o = scene.createObject("later");
    o->addComponent<Witness>();
    rt.runFrame();
    journal().clear();
    scene.destroy(o, 0.5f);
    rt.runFrame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"update", "routine", "late", "end of frame"}));
}

}  // namespace
