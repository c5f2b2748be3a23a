// Broken design data: every kind of problem names its file, the JSON pointer and what was expected,
// and one run reports all of its problems.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/files.h"
#include "engine/data/loader.h"
#include "engine/physics/world.h"
#include "engine/scene/runtime.h"

namespace {

namespace fs = std::filesystem;

const fs::path BrokenData = fs::path(HOLDFAST_FIXTURES_DIR) / "data" / "broken";

struct BrokenCase {
    const char* dir;      // fixture folder under broken/
    const char* file;     // file the problem is in, relative to the fixture
    const char* pointer;  // JSON pointer (line:column for malformed JSON)
    const char* message;  // part of the message
};

// Ties the parameter type to the suite, so that each table row runs as its own test with its own
// runtime and error list.
class BrokenFixture : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFixture, ReportsFilePointerAndExpectation) {
    const BrokenCase& c = GetParam();
    engine::Runtime runtime;
    engine::DataErrors errors;
    engine::loadData(BrokenData / c.dir, runtime.scene(), errors);
    ASSERT_FALSE(errors.empty());
    // Normalised and written with forward slashes, because it is compared as text with the file
    // name in the error.
    const std::string file = (BrokenData / c.dir / c.file).lexically_normal().generic_string();
    bool found = false;
    // File and pointer must match exactly, the message only in part. Other errors may stand beside
    // the wanted one, since one fault can bring on more.
    for (const engine::DataError& e : errors.all())
        if (e.file == file && e.pointer == c.pointer && e.message.find(c.message) != std::string::npos)
            found = true;
    EXPECT_TRUE(found) << "wanted " << file << ":" << c.pointer << ": ..." << c.message << "...\ngot:\n"
                       << errors.text();
}

// The folder name becomes the test name, so it must be unique and hold only letters, digits and
// underscores, as googletest demands. A fault with two ends is reported at the later one:
// duplicate_id points at object 1 and names object 0 in its message, and the template loop is
// reported at the child that leads back to Outer. A missing file has an empty pointer, as there is
// nothing inside it to point at.
INSTANTIATE_TEST_SUITE_P(
    Data, BrokenFixture,
    testing::Values(
        BrokenCase{"malformed_json", "scene.json", "3:18", "malformed JSON"},
        BrokenCase{"unknown_component", "scene.json", "/objects/0/components/0/type",
                   "expected a registered component type, found \"NoSuchThing\""},
        BrokenCase{"unknown_field", "scene.json", "/objects/0/components/0/fields/sise",
                   "expected a field of BoxCollider (isTrigger, center, size), found \"sise\""},
        BrokenCase{"wrong_kind", "scene.json", "/objects/0/components/0/fields/isTrigger",
                   "expected a bool, found a string \"yes\""},
        BrokenCase{"missing_required", "animations/c.json", "/controllers/0/transitions/0",
                   "expected field \"to\" of AnimatorTransition, found nothing"},
        BrokenCase{"dangling_reference", "scene.json", "/objects/0/components/1/fields/onClick/0/target",
                   "expected an object at path \"Nowhere\", found none"},
        BrokenCase{"duplicate_id", "scene.json", "/objects/1/id",
                   "found \"x\" already used at /objects/0/id"},
        BrokenCase{"self_including_template", "templates/loop.json", "/templates/1/children/0/template",
                   "does not include itself, found \"Outer\" (Outer -> Inner -> Outer)"},
        BrokenCase{"missing_file", "levels/missing.json", "", "expected a readable JSON file, found none"},
        BrokenCase{"broken_invariant", "scene.json", "/objects/0/components/0/fields/size",
                   "expected BoxCollider.size to satisfy \"must not be negative\", found [-1"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.dir); });

// A scratch data folder written by the test.
struct ScratchData {
    fs::path dir;
    // The process id and test name keep test processes running side by side out of each other's
    // folder. Create it inside a running test, since current_test_info() is null outside one, and
    // only one at a time per test: a second would empty the folder of the first.
    ScratchData() {
        dir = fs::temp_directory_path() / ("holdfast-data-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left under the same name by a run that did not finish would otherwise be loaded as
        // part of this test's data.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A test that needs project settings writes over this empty one.
        write("project.json", "{}");
    }
    ~ScratchData() { fs::remove_all(dir); }
    // Creates the folders on the way and replaces a file that is already there. The stream is a
    // temporary, so the text is on disk when the statement ends and a loader can read it at once.
    void write(const std::string& rel, const std::string& text) const {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
};

TEST(DataErrors, OneRunReportsEveryProblemAndTheRestStillLoads) {
    ScratchData d;
    d.write("scene.json", R"({"objects": [
        {"name": "A", "layer": 40, "components": [{"type": "BoxCollider", "fields": {"size": "big", "center": [0, 0]}}]},
        {"name": "B", "tag": 3, "colour": "red"},
        {"name": "C", "components": [{"type": "Button", "fields": {"onClick": [{"target": "A", "op": "Fly"}]}}]}
    ]})");
    engine::Runtime runtime;
    engine::DataErrors errors;
    engine::loadData(d.dir, runtime.scene(), errors);
    std::vector<std::string> pointers;
    for (const engine::DataError& e : errors.all()) pointers.push_back(e.pointer);
    // The last pointer ends in op, not target: A is accepted as a target although it has three
    // faults of its own.
    const std::vector<std::string> expected = {"/objects/0/layer",
                                               "/objects/0/components/0/fields/size",
                                               "/objects/0/components/0/fields/center",
                                               "/objects/1/colour",
                                               "/objects/1/tag",
                                               "/objects/2/components/0/fields/onClick/0/op"};
    // Only presence is checked, so the order is free here and further errors are allowed.
    for (const std::string& p : expected)
        EXPECT_NE(std::find(pointers.begin(), pointers.end(), p), pointers.end()) << p << "\n"
                                                                                  << errors.text();
}

// The files are parsed side by side, yet their problems come in the one reading order: the scene, the
// templates, the levels, the animations, the assets, the sounds, the materials; each folder by name.
TEST(DataErrors, ProblemsOfManyFilesComeInReadingOrder) {
    ScratchData d;
    // One list serves both as the files to write and as the order expected back: 1 + 4 * 6 + 2 =
    // 27 names.
    std::vector<std::string> order = {"scene.json"};
    for (const char* sub : {"templates", "levels", "animations", "assets"})
        for (int i = 0; i < 6; ++i) order.push_back(std::string(sub) + "/f" + std::to_string(i) + ".json");
    order.push_back("sounds.json");
    order.push_back("materials.json");
    for (std::size_t i = 0; i < order.size(); ++i)
        d.write(order[i], i % 2 ? "{\"x\": [1, 2,]}" : "[1, 2");  // two kinds of malformed JSON
    // Repeated because files parsed side by side can finish in a different order each time, and a
    // single pass could come out right by chance.
    for (int run = 0; run < 3; ++run) {
        engine::DataErrors errors;
        const engine::DataSet set = engine::readDataFolder(d.dir, errors);
        std::vector<std::string> files;
        for (const engine::DataError& e : errors.all())
            files.push_back(fs::path(e.file).lexically_relative(d.dir).generic_string());
        // Equal lists also mean exactly one problem per file, none lost and none reported twice.
        EXPECT_EQ(files, order) << errors.text();
        // Malformed files keep their place in the set, which makes 27 + 1 = 28 entries. ASSERT
        // guards the indexing below, where i + 1 steps over project.json.
        ASSERT_EQ(set.files.size(), order.size() + 1);  // and project.json first
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(set.files[i + 1]->relative, order[i]);
    }
}

TEST(DataErrors, BadReferencesAndBindingsNameWhatWasExpected) {
    struct Case {
        const char* fields;   // ScrollView / Button fields in the scene
        const char* pointer;  // below /objects/1/components/0/fields
        const char* message;
    };
    // Holder exists in each row but is given only a ParticleSystem. A plain string takes the
    // wanted type from the field, here RectTransform, while the object form can name it. The id
    // and template rows fail earlier, at the lookup itself. Play is found on the ParticleSystem
    // and takes no argument; asked of an Image, it is no operation at all, so the error moves from
    // arg to op.
    const Case cases[] = {
        {R"({"content": {"path": "Holder", "component": "Image"}})", "/content",
         "expected a Image on \"Holder\""},
        {R"({"content": "Holder"})", "/content",
         "expected a RectTransform on \"Holder\", found ParticleSystem"},
        {R"({"content": {"id": "ghost"}})", "/content", "(no such id)"},
        {R"({"content": {"template": "Nope"}})", "/content", "(no such template)"},
        {R"({"onValueChanged": [{"target": "Holder", "op": "Play", "arg": 3}]})", "/onValueChanged/0/arg",
         "expected no argument for Play, found an int 3"},
        {R"({"onValueChanged": [{"target": "Holder", "op": "Play", "component": "Image"}]})",
         "/onValueChanged/0/op", "(no such operation)"},
    };
    for (const Case& c : cases) {
        // Made anew for each row: the folder has the same name each time, and the destructor
        // removes it before the next pass creates it again.
        ScratchData d;
        // The row's fields go into View, the second object, hence the prefix
        // /objects/1/components/0/fields below. The tail closes the component, its list, the
        // object, the object list and the document.
        d.write("scene.json",
                std::string(R"({"objects": [{"name": "Holder", "components": [{"type": "ParticleSystem"}]},
            {"name": "View", "components": [{"type": "ScrollView", "fields": )") +
                    c.fields + "}]}]}");
        engine::Runtime runtime;
        engine::DataErrors errors;
        engine::loadData(d.dir, runtime.scene(), errors);
        const std::string pointer = std::string("/objects/1/components/0/fields") + c.pointer;
        bool found = false;
        for (const engine::DataError& e : errors.all())
            if (e.pointer == pointer && e.message.find(c.message) != std::string::npos) found = true;
        EXPECT_TRUE(found) << c.fields << "\n" << errors.text();
    }
}

}  // namespace

TEST(DataErrors, LayerPairsThatMeetOnlyOnDynamicBodiesAreReadByNameOrNumber) {
    ScratchData d;
    d.write("scene.json", R"({"objects": []})");
    d.write("project.json", R"({"layers": {"4": "Water", "12": "IgnorePlayer"},
        "layerCollisions": {"ignore": [["Water", 8]], "dynamicOnly": [["Water", "IgnorePlayer"], [12, 3]]}})");
    {
        // The inner block ends this runtime before the cases below create their own.
        engine::Runtime runtime;
        engine::DataErrors errors;
        engine::loadData(d.dir, runtime.scene(), errors);
        ASSERT_TRUE(errors.empty()) << errors.text();
        const engine::PhysicsWorld& world = engine::PhysicsWorld::of(runtime.scene());
        // Water is layer 4, so the ignored pair, written as a name and a number, is 4 and 8.
        EXPECT_FALSE(world.layersCollide(4, 8));
        EXPECT_TRUE(world.layersCollide(4, 12)) << "dynamic-only pairs still meet";
        // Both dynamic-only pairs are asked for in the opposite order to the file's, so the
        // setting must hold either way round.
        EXPECT_TRUE(world.layersMeetOnlyDynamic(12, 4));
        EXPECT_TRUE(world.layersMeetOnlyDynamic(3, 12));
        EXPECT_FALSE(world.layersMeetOnlyDynamic(4, 8));
    }
    struct Case {
        const char* project;
        const char* pointer;
        const char* message;
    };
    // The first two rows have the wrong shape as a whole, one by an extra key and one by an object
    // in place of a list, so the error points at layerCollisions. The third has the right shape
    // with one unreadable pair and points at that pair. These projects name no layers, so Lava
    // matches nothing.
    const Case cases[] = {
        {R"({"layerCollisions": {"ignore": [], "dynamicOnly": [[4, 2]], "other": 1}})", "/layerCollisions",
         "optionally \"dynamicOnly\""},
        {R"({"layerCollisions": {"ignore": [], "dynamicOnly": {"Lava": 2}}})", "/layerCollisions",
         "optionally \"dynamicOnly\""},
        {R"({"layerCollisions": {"ignore": [], "dynamicOnly": [["Lava", 2]]}})",
         "/layerCollisions/dynamicOnly/0", "expected a pair of layer numbers or names, found an array of 2"},
    };
    for (const Case& c : cases) {
        // Only project.json is replaced; the empty scene written at the start stays in place.
        d.write("project.json", c.project);
        engine::Runtime runtime;
        engine::DataErrors errors;
        engine::loadData(d.dir, runtime.scene(), errors);
        // Exactly one error: a bad setting must not bring on others, and the checks below read
        // entry 0.
        ASSERT_EQ(errors.all().size(), 1u) << c.project << "\n" << errors.text();
        EXPECT_EQ(errors.all()[0].pointer, c.pointer) << c.project;
        EXPECT_NE(errors.all()[0].message.find(c.message), std::string::npos) << errors.all()[0].message;
    }
}
