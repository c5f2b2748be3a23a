// Materials shared and copied by renderers, the material library and the design-data map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/runtime.h"
#include "platform/design_map.h"
#include "platform/materials.h"

using namespace platform;

namespace {

class MaterialsTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    // Refers into rt, so rt has to be declared first. Each test gets a new fixture and with it a
    // new runtime and scene.
    Scene& scene = rt.scene();
};

// Follows one material through copy on first use: a asks for its own copy while b goes on sharing,
// then the same rules are checked for a material handed over, a duplicated object and a renderer
// without a material.
TEST_F(MaterialsTest, RendererCopyLeavesTheSharedMaterialAlone) {
    auto wall = std::make_shared<Material>("wall");
    wall->setColor({0.5f, 0.5f, 0.5f, 1});
    wall->setMainTexture("bricks");
    wall->setMainTextureScale({2, 3});
    auto* a = scene.createObject("A")->addComponent<MeshRenderer>();
    auto* b = scene.createObject("B")->addComponent<MeshRenderer>();
    a->setSharedMaterial(wall);
    b->setSharedMaterial(wall);

    // The first material() use copies; later uses return that same copy.
    const MaterialPtr own = a->material();
    EXPECT_NE(own, wall);
    EXPECT_EQ(a->material(), own);
    // The copy replaces the shared material in the renderer, so both getters now return it and a
    // no longer refers to wall.
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_EQ(own->mainTexture(), "bricks");
    EXPECT_EQ(own->mainTextureScale(), (Vector2{2, 3}));
    own->setMainTextureScale({4, 3});
    own->setMainTextureOffset({0.25f, 0});
    own->setColor({1, 0, 0, 1});
    EXPECT_EQ(wall->mainTextureScale(), (Vector2{2, 3}));
    // The offset was never set on wall, so it must still be the default after the copy's offset
    // changed.
    EXPECT_EQ(wall->mainTextureOffset(), (Vector2{0, 0}));
    EXPECT_EQ(wall->color(), (Color{0.5f, 0.5f, 0.5f, 1}));

    // Recolouring the shared material reaches every renderer still sharing it, but not the copy.
    wall->setColor({0, 1, 0, 1});
    EXPECT_EQ(b->sharedMaterial()->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(a->material()->color(), (Color{1, 0, 0, 1}));

    // A copy handed over as the renderer's own is used as it is.
    MaterialPtr tiled = wall->clone();
    b->setMaterial(tiled);
    // setMaterial marks the material as the renderer's own; without that mark this call would copy
    // it again and return another pointer.
    EXPECT_EQ(b->material(), tiled);
    // A renderer copied with its object shares the original's material until it asks for its own.
    SceneObject* c = scene.instantiate(*a->gameObject());
    auto* cr = c->getComponent<MeshRenderer>();
    EXPECT_EQ(cr->sharedMaterial(), own);
    // The duplicate holds the same pointer as a but does not own it. If ownership were copied too,
    // recolouring the duplicate would recolour the original. This is checked before material() is
    // called, since that call makes the copy.
    EXPECT_FALSE(cr->hasOwnMaterial());
    EXPECT_NE(cr->material(), own);
    // Without any material, material() makes a plain one.
    auto* bare = scene.createObject("Bare")->addComponent<MeshRenderer>();
    // Has to come before the material() call, which creates the material and stores it.
    EXPECT_EQ(bare->sharedMaterial(), nullptr);
    ASSERT_NE(bare->material(), nullptr);
    EXPECT_EQ(bare->material()->color(), Color{});
}

TEST(MaterialData, LibraryAndMeshNames) {
    MaterialLibrary lib;
    const MaterialPtr ground = lib.getOrCreate("ground");
    EXPECT_EQ(lib.getOrCreate("ground"), ground);
    EXPECT_EQ(lib.find("ground"), ground);
    // find never creates: "lava" is also absent from the names listed below.
    EXPECT_EQ(lib.find("lava"), nullptr);
    // add files the material under the name it was built with.
    lib.add(std::make_shared<Material>("metal"));
    EXPECT_EQ(lib.names(), (std::vector<std::string>{"ground", "metal"}));
    for (MeshKind k : {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone,
                       MeshKind::Quad, MeshKind::Plane})
        EXPECT_EQ(meshKindFromName(meshKindName(k)), k);
    // An unknown name gives an empty optional, not some default shape.
    EXPECT_FALSE(meshKindFromName("Teapot").has_value());
}

TEST(DesignMapTest, KeepsListedOrderAndLooksUpByKey) {
    enum class Tab { Character, Arrow, Crossbow };
    DesignMap<Tab, std::string> tabs{
        {Tab::Crossbow, "bows"}, {Tab::Character, "skins"}, {Tab::Crossbow, "dup"}};
    // The second Crossbow entry is dropped, so two of the three listed entries remain and "bows"
    // stays.
    EXPECT_EQ(tabs.size(), 2u);
    // insert refuses a key that is present and leaves its value alone; "skins" is still found
    // below.
    EXPECT_FALSE(tabs.insert(Tab::Character, "again"));
    EXPECT_TRUE(tabs.insert(Tab::Arrow, "arrows"));
    std::vector<Tab> order;
    for (const auto& [key, value] : tabs) order.push_back(key);
    // The enum order would be Character, Arrow, Crossbow, so this shows that the map goes by
    // insertion and does not sort.
    EXPECT_EQ(order, (std::vector<Tab>{Tab::Crossbow, Tab::Character, Tab::Arrow}));
    EXPECT_EQ(tabs.at(Tab::Crossbow), "bows");
    EXPECT_EQ(*tabs.find(Tab::Character), "skins");

    tabs.set(Tab::Crossbow, "crossbows");  // replaced in place, order kept
    EXPECT_EQ(tabs.keys().front(), Tab::Crossbow);
    EXPECT_EQ(tabs.at(Tab::Crossbow), "crossbows");
    EXPECT_TRUE(tabs.erase(Tab::Character));
    EXPECT_FALSE(tabs.contains(Tab::Character));
    // find returns null and adds nothing, so it is checked before operator[], which inserts an
    // empty value for a missing key.
    EXPECT_EQ(tabs.find(Tab::Character), nullptr);
    EXPECT_EQ(tabs[Tab::Character], "");  // appended at the end
    // Erasing gives up the old place: Character was second, and after its return it comes last.
    EXPECT_EQ(tabs.keys(), (std::vector<Tab>{Tab::Crossbow, Tab::Arrow, Tab::Character}));
}

TEST_F(MaterialsTest, AnInstanceKeepsItsRenderersOutline) {
    SceneObject* dot = scene.createTemplate("Dot");
    auto* r = dot->addComponent<MeshRenderer>();
    r->outline = std::make_shared<Material>("rim");
    r->outlineScale = 1.5f;
    r->outlineOffset = {0, 0, 0.4f};
    const MeshRenderer* copy = scene.instantiate(*dot)->getComponent<MeshRenderer>();
    ASSERT_NE(copy, nullptr);
    // The outline material is shared by pointer, not cloned, so a change to it shows on the
    // template and on its instances.
    EXPECT_EQ(copy->outline, r->outline);
    EXPECT_FLOAT_EQ(copy->outlineScale, 1.5f);
    EXPECT_FLOAT_EQ(copy->outlineOffset.z, 0.4f);
}

}  // namespace
