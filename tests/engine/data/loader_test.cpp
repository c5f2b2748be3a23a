// Loading a complete fixture: every field kind, references by path and id, templates, assets,
// signal bindings, and the dump of what was loaded.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/loader.h"
#include "engine/data/test_probes.h"
#include "engine/replay/state_dump.h"
#include "engine/scene/runtime.h"

using namespace probe;

namespace {

// Loads the same fixture folder in each test through Loaded, then looks at the result from a
// different side: the JSON dump of the scene, the live components, or fresh copies made from a
// template. The error list is asserted empty before objects are inspected, because many later
// lines dereference lookup results straight away and a failed load should show its messages first.
// Expected values mirror the fixture, so a change there must be made here too.
const std::filesystem::path GoodData = std::filesystem::path(HOLDFAST_FIXTURES_DIR) / "data" / "good";

// The result points into the array passed in, so the caller must keep that array alive while using
// it. Returns the first match, or null when no object has the path.
const engine::Json* findObject(const engine::Json& objects, const std::string& path) {
    for (const auto& o : objects)
        if (o["path"] == path) return &o;
    return nullptr;
}

// Member order matters: data is built against the runtime's scene, and being declared last it is
// destroyed first, while the scene still exists.
struct Loaded {
    engine::Runtime runtime;
    engine::DataErrors errors;
    std::unique_ptr<engine::LoadedData> data;
    explicit Loaded(const std::filesystem::path& dir) {
        data = engine::loadData(dir, runtime.scene(), errors);
        data->activate();
    }
};

TEST(DataLoader, GoodFixtureLoadsEveryKindAndDumpsIt) {
    Loaded l(GoodData);
    ASSERT_TRUE(l.errors.empty()) << l.errors.text();
    EXPECT_FLOAT_EQ(l.data->set.project.fixedStep, 0.02f);

    const engine::Json objects = engine::dumpObjects(l.runtime.scene(), &l.data->assets);
    const engine::Json* probe = findObject(objects, "Probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ((*probe)["position"], engine::Json::parse("[1, 2, 3]"));
    EXPECT_EQ((*probe)["scale"], engine::Json::parse("[2, 2, 2]"));
    const engine::Json& f = (*probe)["components"][0]["fields"];
    // Only the keys listed here are compared, and exactly: fractions such as 0.25 and 1.5 have
    // exact float values. The tint and turn fields are left out because they need the tolerances
    // used below.
    const engine::Json expected = engine::Json::parse(R"({
        "flag": true, "count": 7, "big": 9000000000, "speed": 0.25, "label": "hello", "offset": [1.5, -2],
        "aim": [0, 0, 1], "mode": "Fast", "partner": "Other", "partnerCounter": "Other", "prefab": "Pickup",
        "steps": [{"label": "a", "weight": 3}], "triple": [1, 2, 3], "byMode": {"Slow": 10},
        "onPoke": {"listeners": 1}, "clip": "beep", "settings": "Settings", "bumps": 0})");
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(f[key], value) << key;
    EXPECT_NEAR(f["tint"][3].get<double>(), 128.0 / 255.0, 1e-6);
    // Index 1 is y. A turn of 90 degrees about y gives sin(45 degrees) = 0.7071068 there.
    EXPECT_NEAR(f["turn"][1].get<double>(), 0.7071068, 1e-5);  // Euler [0, 90, 0] as a quaternion

    // Siblings with one name are told apart in paths; instances of templates nest.
    EXPECT_NE(findObject(objects, "Other#2"), nullptr);
    const engine::Json* slot = findObject(objects, "Chest/Slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ((*slot)["components"][0]["fields"]["label"], "in chest");
    EXPECT_EQ((*slot)["components"][0]["fields"]["target"], "Chest/Slot/Gem");
    EXPECT_EQ((*slot)["tag"], "Player");
    EXPECT_EQ((*slot)["layer"], 8);
    EXPECT_EQ((*slot)["position"], engine::Json::parse("[2, 0, 10]"));
}

TEST(DataLoader, AssetsBindingsAndCreatedHooksSeeLoadedValues) {
    Loaded l(GoodData);
    ASSERT_TRUE(l.errors.empty()) << l.errors.text();
    auto* probe = l.runtime.scene().find("Probe")->getComponent<ProbeCounter>();
    auto* other = l.runtime.scene().find("Other")->getComponent<ProbeCounter>();
    // awakeBumps starts at -1 and onAwake copies count into it, so 7 shows that count was already
    // loaded when the hook ran.
    EXPECT_EQ(probe->awakeBumps, 7);
    ASSERT_TRUE(probe->settings);
    EXPECT_EQ(*probe->settings->speeds.find(ProbeMode::Fast), 5);
    ASSERT_EQ(probe->settings->steps.size(), 2u);  // read through {"$asset": "StepList"}
    EXPECT_EQ(probe->settings->steps[1].label, "two");
    EXPECT_EQ(probe->settings->prefab.get(), l.runtime.scene().findTemplate("Pickup"));
    ASSERT_TRUE(probe->clip);
    EXPECT_GT(probe->clip->length(), 0.0f);
    // Poke only invokes the signal, so the 5 on the other object must arrive through the listener
    // bound in the data, argument included.
    probe->Poke();
    EXPECT_EQ(other->bumps, 5);
}

TEST(DataLoader, InstantiatedTemplatePointsAtItsOwnCopies) {
    Loaded l(GoodData);
    ASSERT_TRUE(l.errors.empty()) << l.errors.text();
    platform::SceneObject* tmpl = l.runtime.scene().findTemplate("Pickup");
    ASSERT_NE(tmpl, nullptr);
    platform::SceneObject* a = l.runtime.scene().instantiate(*tmpl);
    platform::SceneObject* b = l.runtime.scene().instantiate(*tmpl);
    // Both copies are checked, so a reference left on the template or on the first copy shows up
    // in the second.
    for (platform::SceneObject* copy : {a, b}) {
        auto* link = copy->getComponent<ProbeLink>();
        ASSERT_NE(link, nullptr);
        platform::SceneObject* gem = copy->findChild("Gem");
        EXPECT_EQ(link->target.get(), gem);
        EXPECT_EQ(link->gem.get(), gem->getComponent<ProbeCounter>());
        EXPECT_EQ(link->self.get(), copy);
    }
    EXPECT_NE(a->findChild("Gem"), b->findChild("Gem"));
    // The template itself keeps pointing inside the template.
    EXPECT_EQ(tmpl->getComponent<ProbeLink>()->target.get(), tmpl->findChild("Gem"));
}

}  // namespace
