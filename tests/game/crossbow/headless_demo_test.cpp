// One shot played by the real program on the shipped data: start, swipe right, release; read from the dump.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Found from the fixtures folder's parent, so the test does not depend on the working directory.
const fs::path Script =
    fs::path(HOLDFAST_FIXTURES_DIR).parent_path() / "game" / "crossbow" / "demo" / "one_shot.json";

// A scratch folder named after the process id, so runs side by side do not share one. It is
// emptied on creation, in case an earlier process left one under the same id, and removed at the
// end of the test.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("holdfast-crossbow-demo-" + std::to_string(::getpid()));
    TempDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Finds an object by its full path. The result points into the snapshot, so it is valid only while
// that lives, and is null when no object matches.
const json* object(const json& snapshot, const std::string& path) {
    for (const json& o : snapshot["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// Accepts a null object and returns null, so a failed lookup can be passed straight in and
// asserted on once.
const json* fields(const json* o, const std::string& type) {
    if (!o) return nullptr;
    for (const json& c : (*o)["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

TEST(CrossbowHeadlessDemo, SwipeAndReleaseStickOneArrowInTheWallAndReload) {
    TempDir tmp;
    const fs::path dump = tmp.path / "dump.json";
    // The run yields two snapshots, one at frame 28 and one at the last frame, 100. The single
    // quotes keep paths with spaces in one piece.
    const std::string cmd = std::string("'") + HOLDFAST_BINARY +
                            "' --headless --frames 100 --dump-at 28 --data '" + HOLDFAST_DATA_DIR +
                            "' --input '" + Script.string() + "' --dump '" + dump.string() +
                            "' --save-dir '" + (tmp.path / "save").string() + "' >/dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    // The result is a wait status, so a normal exit is checked before the exit code is read from
    // it.
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    std::ifstream in(dump);
    const json snapshots = json::parse(in);
    ASSERT_EQ(snapshots.size(), 2u);

    // Frame 28: flying along its own copy of the preview path.
    const json& flying = snapshots[0];
    const json* arrow = fields(object(flying, "Arrows/Arrow Wood Path"), "Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ((*arrow)["hasLanded"], false);
    EXPECT_EQ((*arrow)["path"], "Paths/Arrow Wood Path");
    EXPECT_GT((*arrow)["dist"].get<float>(), 1.0f);

    // Frame 100: stuck in the wall, a crack under the crack holder, the next arrow loaded.
    const json& last = snapshots[1];
    const json* stuckObject = object(last, "Arrows/Arrow Wood Path");
    ASSERT_NE(stuckObject, nullptr);
    EXPECT_EQ((*stuckObject)["layer"], 12);
    EXPECT_EQ((*fields(stuckObject, "Arrow"))["hasLanded"], true);
    // A JSON null: the landed arrow no longer refers to the path it flew along.
    EXPECT_EQ((*fields(stuckObject, "Arrow"))["path"], nullptr);
    EXPECT_EQ((*fields(stuckObject, "Rigidbody"))["isKinematic"], true);
    const json* crack = object(last, "Cracks/Crack Small");
    // Either kind of crack may have been left, so both names are tried.
    if (!crack) crack = object(last, "Cracks/Crack Wide");
    ASSERT_NE(crack, nullptr);
    EXPECT_LT((*crack)["position"][2].get<float>(), 6.0f) << "just in front of the wall's face";

    const json* crossbow = fields(object(last, "Crossbow Platform/Crossbow Rig"), "Arbalet");
    ASSERT_NE(crossbow, nullptr);
    EXPECT_EQ((*crossbow)["ArrowsShot"], 1);
    EXPECT_EQ((*crossbow)["canShoot"], true);
    // The loaded arrow hangs under the pivot, while the one already shot is listed under Arrows.
    EXPECT_EQ((*crossbow)["currentArrow"], "Crossbow Platform/Crossbow Rig/Anchor/Pivot/Arrow Wood");
    EXPECT_GT(std::abs((*object(last, "Crossbow Platform/Crossbow Rig/Anchor"))["euler"][1].get<float>()),
              1.0f)
        << "the swipe turned it";
}

}  // namespace
