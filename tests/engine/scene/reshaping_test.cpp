// Hooks that change the tree while the scene walks it (waking copies, switching objects off,
// destroying them): the walk covers the tree as it was when the walk began, in order, and walks
// started by the hooks run inside it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"

using namespace platform;

namespace {

// Checks hooks that create, switch on or add things while the scene is still walking a tree. A
// test hangs a lambda on one hook of a labelled component, sets off the walk with instantiate,
// setActive or destroy, and compares all the hook lines with the expected order. The list is a
// static that outlives each test, so it is emptied before the part being measured.
std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Journals its hooks; each hook may also run an action given by the test.
class Shaper : public ComponentOf<Shaper> {
  public:
    static constexpr std::string_view TypeName = "Shaper";
    Shaper() = default;
    // Takes the label at construction because attaching to an active live object runs awake and
    // enable at once; a label set afterwards would be missing from those lines.
    explicit Shaper(std::string name) : label(std::move(name)) {}
    std::string label;
    std::function<void()> whenAwake, whenDisabled, whenDestroyed;

    void onAwake() override { note("awake", whenAwake); }
    void onEnable() override { note("enable", nullptr); }
    void onDisable() override { note("disable", whenDisabled); }
    void onDestroy() override { note("destroy", whenDestroyed); }

  private:
    void note(const char* hook, const std::function<void()>& action) {
        // Written before the action runs, so lines from hooks the action sets off come after this
        // one.
        journal().push_back(label + ":" + hook);
        if (action) action();
    }
};

class ReshapingTest : public ::testing::Test {
  protected:
    void SetUp() override { journal().clear(); }
    Shaper* shaper(SceneObject* o, std::string label) { return o->addComponent<Shaper>(std::move(label)); }
    using Journal = std::vector<std::string>;

    engine::Runtime rt;
    Scene& scene = rt.scene();
};

TEST_F(ReshapingTest, ACopyWokenInsideAnotherCopysWakingKeepsBothInTreeOrder) {
    // The inner template is big enough to move the lists the outer walk reads.
    SceneObject* inner = scene.createTemplate("inner");
    shaper(inner, "inner");
    for (int i = 0; i < 40; ++i) shaper(scene.createTemplateChild("part", *inner), "part");
    SceneObject* outer = scene.createTemplate("outer");
    // Set on the template, whose own hooks do not run; the copy carries the lambda along and fires
    // it between its awake and its enable.
    shaper(outer, "outer")->whenAwake = [&] { scene.instantiate(*inner); };
    shaper(scene.createTemplateChild("child", *outer), "child");

    SceneObject* copy = scene.instantiate(*outer);
    // The inner copy wakes in full, 2 + 40 * 2 = 82 lines, before outer gets its enable.
    Journal expected{"outer:awake", "inner:awake", "inner:enable"};
    for (int i = 0; i < 40; ++i) expected.insert(expected.end(), {"part:awake", "part:enable"});
    expected.insert(expected.end(), {"outer:enable", "child:awake", "child:enable"});
    EXPECT_EQ(journal(), expected);
    ASSERT_NE(copy->findChild("child"), nullptr);
    EXPECT_EQ(copy->findChild("child")->getComponent<Shaper>()->label, "child");
    EXPECT_EQ(scene.rootObjects().size(), 2u);
}

TEST_F(ReshapingTest, SwitchingSomethingOnWhileATreeSwitchesOffFinishesBoth) {
    SceneObject* parent = scene.createObject("parent");
    SceneObject* other = scene.createObject("other");
    // Off before its component is added, so awake is still owed and runs on the switch-on inside
    // the parent's disable.
    other->setActive(false);
    shaper(other, "other");
    shaper(parent, "parent")->whenDisabled = [&] { other->setActive(true); };
    SceneObject* child = scene.createObject("child", parent);
    // Adds a child to the parent in the middle of the walk; child2 must still get its disable. The
    // new object has no Shaper, so it writes no line.
    shaper(child, "child")->whenDisabled = [&] { scene.createObject("late", parent); };
    shaper(child, "child2");
    journal().clear();

    parent->setActive(false);
    EXPECT_EQ(journal(),
              (Journal{"parent:disable", "other:awake", "other:enable", "child:disable", "child2:disable"}));
}

TEST_F(ReshapingTest, AComponentAddedByADestroyHookGoesWithItsObject) {
    SceneObject* parent = scene.createObject("parent");
    shaper(parent, "parent");
    SceneObject* child = scene.createObject("child", parent);
    // Children go before their parent, so this adds to an object whose destruction has begun: the
    // newcomer wakes at once and is destroyed last.
    shaper(child, "child")->whenDestroyed = [&] { shaper(parent, "late"); };
    shaper(scene.createObject("sibling", parent), "sibling");
    rt.runFrame();
    journal().clear();

    Ref<SceneObject> gone(parent);
    scene.destroy(parent);
    rt.runFrame();
    EXPECT_EQ(journal(), (Journal{"child:disable", "child:destroy", "late:awake", "late:enable",
                                  "sibling:disable", "sibling:destroy", "parent:disable", "parent:destroy",
                                  "late:disable", "late:destroy"}));
    EXPECT_FALSE(gone);
    EXPECT_TRUE(scene.rootObjects().empty());
}

}  // namespace
