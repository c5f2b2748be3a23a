// Lifecycle order, handles, destruction and templates of the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"
#include "platform/signal.h"

using namespace platform;

namespace {

// Runs a scene frame by frame and checks when component hooks fire, when destruction takes effect,
// what references read afterwards and how copies relate to their template. Most of the order
// checks empty the journal, take one step such as a frame, a switch or a destroy, and compare the
// lines it left. Other tests look at references, transforms, lookups or signals directly. The
// journal is a static that outlives each test, so the fixture clears it before a test starts.
std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Writes every hook it receives to the journal, prefixed with its label.
class Probe : public ComponentOf<Probe> {
  public:
    static constexpr std::string_view TypeName = "Probe";
    std::string label;
    // A reference held in a component field, used to see whether copying a template redirects it
    // to the copied object or leaves it alone.
    Ref<SceneObject> other;
    int value = 0;

    void onAwake() override { journal().push_back(label + ":awake"); }
    void onEnable() override { journal().push_back(label + ":enable"); }
    void onStart() override { journal().push_back(label + ":start"); }
    void onUpdate() override { journal().push_back(label + ":update"); }
    void onLateUpdate() override { journal().push_back(label + ":late"); }
    void onDisable() override { journal().push_back(label + ":disable"); }
    void onDestroy() override { journal().push_back(label + ":destroy"); }
};

// The label is set only after addComponent returns. On an active live object awake and enable have
// run by then, so their lines read ":awake" and ":enable" with nothing in front; under an inactive
// parent they come later and carry the label.
Probe* addProbe(SceneObject* o, std::string label) {
    auto* p = o->addComponent<Probe>();
    p->label = std::move(label);
    return p;
}

// Holds a signal as a component field, so that copying the component has to bring the signal's
// bindings along.
struct WithSignal : ComponentOf<WithSignal> {
    static constexpr std::string_view TypeName = "WithSignal";
    Signal fired;
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { journal().clear(); }
    engine::Runtime rt;
    // Must stay below rt: members are initialised in the order they are declared, and this
    // reference is taken from the runtime.
    Scene& scene = rt.scene();
};

TEST_F(SceneTest, LifecycleOrderFromCreationToDestruction) {
    SceneObject* o = scene.createObject("a");
    // Hooks of a component made by hand run as it is attached, so set the label through a template.
    SceneObject* tmpl = scene.createTemplate("probe");
    tmpl->addComponent<Probe>()->label = "p";
    SceneObject* copy = scene.instantiate(*tmpl, o);
    // Only the copy's two lines: the template's own probe wrote nothing when it was attached, and
    // start waits for a frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p:awake", "p:enable"}));

    journal().clear();
    rt.runFrame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"p:start", "p:update", "p:late"}));

    journal().clear();
    scene.destroy(copy);
    EXPECT_TRUE(copy->isAlive()) << "destruction waits for the end of the frame";
    rt.runFrame();
    // Doomed: no more updates, only the disable and destroy hooks at the end of the frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p:disable", "p:destroy"}));
}

TEST_F(SceneTest, ChildrenAreDestroyedBeforeTheirParent) {
    SceneObject* tmpl = scene.createTemplate("root");
    tmpl->addComponent<Probe>()->label = "root";
    SceneObject* child = scene.createTemplateChild("child", *tmpl);
    child->addComponent<Probe>()->label = "child";
    SceneObject* grandchild = scene.createTemplateChild("grandchild", *child);
    grandchild->addComponent<Probe>()->label = "grandchild";
    SceneObject* live = scene.instantiate(*tmpl);
    rt.runFrame();
    journal().clear();
    scene.destroy(live);
    rt.runFrame();
    // Disable lines are in the journal too; only the destroy lines are kept, since this test is
    // about the order of destruction from the deepest object up.
    std::vector<std::string> destroys;
    for (const auto& line : journal())
        if (line.ends_with(":destroy")) destroys.push_back(line);
    EXPECT_EQ(destroys, (std::vector<std::string>{"grandchild:destroy", "child:destroy", "root:destroy"}));
}

TEST_F(SceneTest, HandlesToDestroyedThingsReadAbsent) {
    SceneObject* o = scene.createObject("a");
    Probe* p = addProbe(o, "p");
    Ref<SceneObject> objectRef(o);
    Ref<Probe> componentRef(p);
    // Converted from the typed reference, to check that a reference to the base class goes absent
    // together with it.
    Ref<Component> baseRef = componentRef;
    scene.destroy(o);
    EXPECT_TRUE(objectRef) << "still there until the end of the frame";
    rt.runFrame();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(baseRef);
    // A new object may take the freed slot; the old handle must not see it.
    SceneObject* fresh = scene.createObject("b");
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(objectRef.get(), nullptr);
    EXPECT_TRUE(Ref<SceneObject>(fresh));
}

TEST_F(SceneTest, DelayedDestroyHappensAfterGameTime) {
    SceneObject* o = scene.createObject("a");
    Ref<SceneObject> ref(o);
    // A frame advances game time by 1/60 s, so 0.5 s is 30 frames. The object must still be there
    // after 29 and be gone after 31; the exact frame in between is left open.
    scene.destroy(o, 0.5f);
    rt.runFrames(29);
    EXPECT_TRUE(ref);
    rt.runFrames(2);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, InactiveObjectsWakeWhenActivatedAndDisableDownTheTree) {
    SceneObject* parent = scene.createObject("parent");
    // Switched off before the child and its probe exist, so attaching runs no hooks and the label
    // is in place by the time awake is journalled.
    parent->setActive(false);
    SceneObject* child = scene.createObject("child", parent);
    addProbe(child, "c");
    EXPECT_TRUE(journal().empty()) << "no hooks under an inactive parent";
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:awake", "c:enable"}));
    journal().clear();
    parent->setActive(false);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:disable"}));
    journal().clear();
    rt.runFrame();
    EXPECT_TRUE(journal().empty()) << "inactive components get no start or update";
}

// Components waiting for their first frame (inactive, disabled) are not looked at again while nothing
// changes; each way of becoming ready must still start them on the next frame, in creation order.
TEST_F(SceneTest, WaitingComponentsStartOnTheFrameAfterTheyBecomeReady) {
    SceneObject* hidden = scene.createObject("hidden");
    hidden->setActive(false);
    SceneObject* underHidden = scene.createObject("under", hidden);
    // This probe is attached while active, so it has already had awake and enable and only its
    // start is pending. The one under the hidden parent has had no hooks at all.
    Probe* inactive = addProbe(scene.createObject("inactive"), "inactive");
    inactive->gameObject()->setActive(false);
    Probe* disabled = addProbe(scene.createObject("disabled"), "disabled");
    disabled->setEnabled(false);
    addProbe(underHidden, "moved");
    Probe* sleeper = addProbe(scene.createObject("sleeper"), "sleeper");
    sleeper->setEnabled(false);
    // Picks out the start lines, because probes already running fill the journal with update and
    // late lines. The suffix is 6 characters long, and the size test also demands a label in front
    // of it.
    auto starts = [] {
        std::vector<std::string> out;
        for (const std::string& line : journal())
            if (line.size() > 6 && line.compare(line.size() - 6, 6, ":start") == 0) out.push_back(line);
        return out;
    };
    // Idle frames first, so the four probes are already waiting when the changes begin; none of
    // them may start here.
    rt.runFrames(5);
    journal().clear();

    // One at a time, with idle frames between: each starts on the next frame.
    disabled->setEnabled(true);
    // Three frames but one expected line, so a repeated start would show up as well.
    rt.runFrames(3);
    EXPECT_EQ(starts(), (std::vector<std::string>{"disabled:start"}));
    journal().clear();
    underHidden->transform().setParent(nullptr);  // out from under the inactive parent
    rt.runFrames(3);
    EXPECT_EQ(starts(), (std::vector<std::string>{"moved:start"}));
    journal().clear();

    // A new component behind those still waiting starts at once; then two at the same frame, in order.
    addProbe(scene.createObject("fresh"), "fresh");
    rt.runFrames(2);
    EXPECT_EQ(starts(), (std::vector<std::string>{"fresh:start"}));
    journal().clear();
    // Enabled first yet expected second: the starts follow the order of creation, and the inactive
    // probe was made before the sleeper.
    sleeper->setEnabled(true);
    inactive->gameObject()->setActive(true);
    rt.runFrame();
    EXPECT_EQ(starts(), (std::vector<std::string>{"inactive:start", "sleeper:start"}));
}

TEST_F(SceneTest, TemplateReferencesAreRemappedToTheCopies) {
    SceneObject* outside = scene.createObject("outside");
    SceneObject* tmpl = scene.createTemplate("t");
    SceneObject* inner = scene.createTemplateChild("inner", *tmpl);
    auto* a = tmpl->addComponent<Probe>();
    // One reference stays inside the template and the other leaves it; only the inside one may be
    // redirected in a copy.
    a->other = inner;
    auto* b = inner->addComponent<Probe>();
    b->other = outside;

    SceneObject* copy = scene.instantiate(*tmpl, Vector3{1, 2, 3}, Quaternion::identity());
    auto* ca = copy->getComponent<Probe>();
    SceneObject* copiedInner = copy->findChild("inner");
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_EQ(ca->other.get(), copiedInner) << "inside the template: points at the copy";
    EXPECT_EQ(copiedInner->getComponent<Probe>()->other.get(), outside) << "outside: unchanged";
    EXPECT_EQ(a->other.get(), inner) << "the template itself is untouched";
    EXPECT_EQ(copy->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(tmpl->activeInHierarchy());
}

TEST_F(SceneTest, ComponentLookupOnObjectParentAndChildren) {
    SceneObject* root = scene.createObject("root");
    SceneObject* mid = scene.createObject("mid", root);
    SceneObject* leaf = scene.createObject("leaf", mid);
    SceneObject* leaf2 = scene.createObject("leaf2", mid);
    Probe* top = addProbe(root, "top");
    Probe* l1 = addProbe(leaf, "l1");
    Probe* l2 = addProbe(leaf2, "l2");
    // The search begins at the object itself, so leaf finds its own probe; mid has none and goes
    // up to root.
    EXPECT_EQ(leaf->getComponentInParent<Probe>(), l1);
    EXPECT_EQ(mid->getComponentInParent<Probe>(), top);
    EXPECT_EQ(mid->getComponentInChildren<Probe>(), l1);
    // The object's own probe comes first, then those below it in child order.
    EXPECT_EQ(root->getComponentsInChildren<Probe>(), (std::vector<Probe*>{top, l1, l2}));
    leaf->setActive(false);
    // With leaf inactive its probe is passed over and the next one is found; passing true brings
    // inactive objects back into the search.
    EXPECT_EQ(mid->getComponentInChildren<Probe>(), l2);
    EXPECT_EQ(mid->getComponentInChildren<Probe>(true), l1);
    EXPECT_EQ(scene.find("root/mid/leaf2"), leaf2);
}

TEST_F(SceneTest, SetParentKeepsTheWorldPose) {
    SceneObject* a = scene.createObject("a");
    a->transform().setPosition({10, 0, 0});
    a->transform().setRotation(Quaternion::Euler(0, 90, 0));
    a->transform().setLocalScale({2, 2, 2});
    SceneObject* b = scene.createObject("b");
    b->transform().setPosition({1, 2, 3});
    b->transform().setRotation(Quaternion::Euler(10, 20, 30));
    const Vector3 pos = b->transform().position();
    const Quaternion rot = b->transform().rotation();
    // Keeping the world pose means new local values: under a parent scaled by 2, the local scale
    // has to become 0.5 for the world scale to stay 1.
    b->transform().setParent(a);
    EXPECT_EQ(b->transform().position(), pos);
    EXPECT_TRUE(b->transform().rotation() == rot);
    EXPECT_EQ(b->transform().lossyScale(), Vector3::one());
    // Shows that the link is real: moving the parent by -10 on x takes the child from (1, 2, 3) to
    // about (-9, 2, 3).
    a->transform().setPosition({0, 0, 0});
    EXPECT_EQ(b->transform().parent(), &a->transform());
    EXPECT_NE(b->transform().position(), pos) << "moves with its new parent";
}

// The names of a tree's live objects with their probes' labels, in tree order.
std::string layoutOf(const SceneObject& o) {
    // Labels come first, each with a comma, then the children nested in the same form: an object t
    // with probe root and a bare child arm gives "t(root,arm())".
    std::string out = o.name() + "(";
    for (const auto& c : o.components())
        if (const auto* p = dynamic_cast<const Probe*>(c.get()); p && !engine::SceneAccess::destroyed(*c))
            out += p->label + ",";
    // A destroyed child is skipped together with everything below it, since the recursion does not
    // enter it.
    for (const SceneObject* child : o.children())
        if (!engine::SceneAccess::destroyed(*child)) out += layoutOf(*child);
    return out + ")";
}

TEST_F(SceneTest, CopiesFollowTheirTemplateAfterItChanges) {
    // A template copied once (and laid out for copying at load), then changed: every later copy is of
    // the template as it is now, with references inside it pointing at the copies.
    SceneObject* tmpl = scene.createTemplate("t");
    SceneObject* arm = scene.createTemplateChild("arm", *tmpl);
    SceneObject* hand = scene.createTemplateChild("hand", *arm);
    SceneObject* leg = scene.createTemplateChild("leg", *tmpl);
    // Two references across the tree: the root points down at hand, and hand points over at leg,
    // which is destroyed later on.
    addProbe(tmpl, "root")->other = hand;
    addProbe(hand, "hand")->other = leg;
    Probe* doomed = addProbe(leg, "doomed");
    // Lays the templates out before the first copy, so the edits further down have to replace a
    // layout that already exists.
    engine::SceneAccess::prepareTemplates(scene);
    EXPECT_EQ(layoutOf(*scene.instantiate(*tmpl)), "t(root,arm(hand(hand,))leg(doomed,))");

    SceneObject* finger = scene.createTemplateChild("finger", *hand);
    addProbe(finger, "finger")->other = tmpl;
    // Added to an object that is about to go, so neither this probe nor leg may appear in later
    // copies.
    addProbe(leg, "foot");
    scene.destroy(doomed);
    scene.destroy(leg);
    // The destroy requests take effect at the end of a frame; until then leg would still be part
    // of the template.
    rt.runFrame();
    EXPECT_EQ(layoutOf(*tmpl), "t(root,arm(hand(hand,finger(finger,))))");

    SceneObject* copy = scene.instantiate(*tmpl);
    EXPECT_EQ(layoutOf(*copy), layoutOf(*tmpl));
    SceneObject* copiedHand = copy->findChild("arm/hand");
    ASSERT_NE(copiedHand, nullptr);
    EXPECT_EQ(copy->getComponent<Probe>()->other.get(), copiedHand);
    EXPECT_EQ(copiedHand->getComponent<Probe>()->other.get(), nullptr) << "its target left the template";
    // The reverse direction: finger points up at the template's root, which in a full copy becomes
    // the copy's root.
    EXPECT_EQ(copy->findChild("arm/hand/finger")->getComponent<Probe>()->other.get(), copy);

    // A part of a template copied on its own: what it refers to outside that part stays as it was.
    SceneObject* part = scene.instantiate(*hand);
    EXPECT_EQ(layoutOf(*part), "hand(hand,finger(finger,))");
    // The same reference as above, but the root lies outside the part being copied, so it still
    // points at the template.
    EXPECT_EQ(part->findChild("finger")->getComponent<Probe>()->other.get(), tmpl);
    EXPECT_TRUE(part->activeInHierarchy());
}

TEST_F(SceneTest, SignalListenerMayRemoveItselfWhileFiring) {
    Signal signal;
    int first = 0, second = 0;
    Signal::ListenerId id = 0;
    // The lambda captures id by reference because the value is known only once addListener has
    // returned; it is read when the signal fires.
    id = signal.addListener([&] {
        ++first;
        signal.removeListener(id);
    });
    signal.addListener([&] { ++second; });
    // The first call removes a listener in the middle of firing, and the second listener must
    // still be reached in that same call, which gives counts of 1 and 2 after two calls.
    signal.invoke();
    signal.invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(SceneTest, BoundSignalSkipsDestroyedTargetAndFollowsCopies) {
    SceneObject* tmpl = scene.createTemplate("t");
    auto* holder = tmpl->addComponent<Probe>();
    auto* ws = tmpl->addComponent<WithSignal>();
    // The binding names a component of the template, so in a copy it must act on the copied probe:
    // the copy's value becomes 1 and the holder's stays 0. The cast holds because the target is a
    // Probe in both.
    ws->fired.addBinding(holder, [](Component& c) { static_cast<Probe&>(c).value++; });
    SceneObject* copy = scene.instantiate(*tmpl);
    copy->getComponent<WithSignal>()->fired.invoke();
    EXPECT_EQ(copy->getComponent<Probe>()->value, 1);
    EXPECT_EQ(holder->value, 0);
    // Destroys only the probe; its object and the component with the signal live on, so the signal
    // can still be fired after the frame.
    scene.destroy(copy->getComponent<Probe>());
    rt.runFrame();
    copy->getComponent<WithSignal>()->fired.invoke();  // target gone: nothing happens
}

}  // namespace
