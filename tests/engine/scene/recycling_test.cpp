// A destroyed copy of a small template (one object, recyclable components only) is reused by the
// template's next copy: the same memory, but a new object as far as anyone can tell.
#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"
#include "platform/materials.h"

using namespace platform;

namespace {

// A component class that does not say it can be reused.
struct Plain : ComponentOf<Plain> {
    static constexpr std::string_view TypeName = "Plain";
};

class RecyclingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dot = scene.createTemplate("Dot");
        dot->setLayer(3);
        dot->setTag("Arrow");
        dot->transform().setLocalScale({0.5f, 0.5f, 0.5f});
        auto* r = dot->addComponent<MeshRenderer>();
        r->setMesh(MeshKind::Sphere);
        r->outlineScale = 1.5f;
        rt.runFrame();
    }
    // Destroys `copy` and runs the frame that frees it.
    void destroyNow(SceneObject* copy) {
        scene.destroy(copy);
        rt.runFrame();
    }
    std::size_t kept() const { return engine::recycledCopies(scene, *dot); }

    engine::Runtime rt;
    Scene& scene = rt.scene();
    SceneObject* dot = nullptr;
};

TEST_F(RecyclingTest, TheNextCopyReusesADestroyedOneAsIfItWereNew) {
    SceneObject* first = scene.instantiate(*dot, {1, 2, 3}, Quaternion::identity());
    Ref<SceneObject> firstRef(first);
    Ref<MeshRenderer> firstRenderer(first->getComponent<MeshRenderer>());
    // Everything the game may change on a copy is changed, to be undone by the reuse.
    first->setName("Moved Dot");
    first->setTag("Untagged");
    first->setLayer(7);
    first->transform().setLocalScale({2, 2, 2});
    first->getComponent<MeshRenderer>()->outlineScale = 9.0f;
    first->getComponent<MeshRenderer>()->setMesh(MeshKind::Box);
    first->getComponent<MeshRenderer>()->setEnabled(false);
    destroyNow(first);
    EXPECT_EQ(kept(), 1u);

    SceneObject* second = scene.instantiate(*dot, {4, 5, 6}, Quaternion::identity());
    ASSERT_EQ(second, first) << "the destroyed copy's memory is taken again";
    EXPECT_EQ(kept(), 0u);
    EXPECT_FALSE(firstRef.get()) << "references to the destroyed copy stay absent";
    EXPECT_FALSE(firstRenderer.get());
    EXPECT_TRUE(Ref<SceneObject>(second).get());

    EXPECT_EQ(second->name(), "Dot");
    EXPECT_EQ(second->tag(), "Arrow");
    EXPECT_EQ(second->layer(), 3);
    EXPECT_TRUE(second->activeInHierarchy());
    EXPECT_FALSE(second->isDestroyRequested());
    EXPECT_EQ(second->transform().position(), (Vector3{4, 5, 6}));
    EXPECT_EQ(second->transform().localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
    ASSERT_EQ(second->components().size(), 1u);
    auto* r = second->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isActiveAndEnabled());
    EXPECT_EQ(r->mesh(), MeshKind::Sphere);
    EXPECT_EQ(r->outlineScale, 1.5f);
    EXPECT_EQ(r->gameObject(), second);
    EXPECT_EQ(scene.rootObjects().back(), second);

    // It lives and dies as any copy does, and goes back to be reused again.
    rt.runFrame();
    destroyNow(second);
    EXPECT_EQ(kept(), 1u);
}

TEST_F(RecyclingTest, AReusedCopyJoinsTheUpdateOrderBehindEverythingMadeBeforeIt) {
    SceneObject* first = scene.instantiate(*dot);
    rt.runFrame();
    destroyNow(first);
    // Made after the first copy: the reused one must come behind it (the update list checks its order).
    scene.createObject("Later")->addComponent<MeshRenderer>();
    SceneObject* second = scene.instantiate(*dot);
    ASSERT_EQ(second, first);
    rt.runFrame();
    rt.runFrame();
    EXPECT_TRUE(second->isAlive());
}

TEST_F(RecyclingTest, OnlySmallTemplatesOfRecyclableComponentsAreKept) {
    SceneObject* withChild = scene.createTemplate("With Child");
    withChild->addComponent<MeshRenderer>();
    scene.createTemplateChild("Child", *withChild);
    SceneObject* withPlain = scene.createTemplate("With Plain");
    withPlain->addComponent<MeshRenderer>();
    withPlain->addComponent<Plain>();
    for (SceneObject* t : {withChild, withPlain}) {
        SceneObject* copy = scene.instantiate(*t);
        destroyNow(copy);
        EXPECT_EQ(engine::recycledCopies(scene, *t), 0u) << t->name();
    }
    // A copy of a live copy is not a template's copy.
    SceneObject* copy = scene.instantiate(*dot);
    SceneObject* copyOfCopy = scene.instantiate(*copy);
    destroyNow(copyOfCopy);
    EXPECT_EQ(kept(), 0u);
}

TEST_F(RecyclingTest, ATemplateKeepsABoundedNumberOfCopies) {
    std::vector<SceneObject*> copies;
    for (std::size_t i = 0; i < engine::RecycledPerTemplate + 10; ++i)
        copies.push_back(scene.instantiate(*dot));
    for (SceneObject* c : copies) scene.destroy(c);
    rt.runFrame();
    EXPECT_EQ(kept(), engine::RecycledPerTemplate);
}

}  // namespace
