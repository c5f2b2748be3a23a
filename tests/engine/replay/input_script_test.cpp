// Headless input scripts: a click reaches the button's bound operation, calls reach operations by
// name, and bad scripts or missing targets are reported with the event's place.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/loader.h"
#include "engine/data/test_probes.h"
#include "engine/replay/input_script.h"
#include "engine/scene/runtime.h"
#include "engine/services/store/memory_settings_store.h"
#include "platform/settings_store.h"
#include "platform/time.h"

namespace {

// The root directory comes from a macro set by the build. Every ScriptRun loads this same UI data.
const std::filesystem::path UiData = std::filesystem::path(HOLDFAST_FIXTURES_DIR) / "data" / "ui";

// One complete headless run: the UI data loaded into a fresh scene, plus a script that the
// runtime's input step plays into it. Loading and parsing both report to errors, so an empty list
// means both succeeded; failures while playing go to player->errors() instead.
struct ScriptRun {
    // Members are destroyed in reverse order, so the player and the loaded data go before the
    // runtime whose scene they work on.
    engine::Runtime runtime;
    engine::DataErrors errors;
    std::unique_ptr<engine::LoadedData> data;
    std::unique_ptr<engine::ScriptPlayer> player;

    explicit ScriptRun(const char* script) {
        data = engine::loadData(UiData, runtime.scene(), errors);
        // "in.json" is only a label for error reports; the script comes from the string and no
        // such file is opened.
        engine::InputScript parsed = engine::parseInputScript(engine::Json::parse(script), "in.json", errors);
        player = std::make_unique<engine::ScriptPlayer>(std::move(parsed));
        // The callback keeps this, so a ScriptRun must stay where it was built. The player is
        // called with the runtime once per input step.
        runtime.setInputSource([this](engine::Runtime& rt) { player->apply(rt); });
        data->activate();
    }
    // Looks the component up afresh on each call and dereferences without a check, so it relies on
    // the UI data having a "Target" object with a ProbeCounter.
    probe::ProbeCounter& target() {
        return *runtime.scene().find("Target")->getComponent<probe::ProbeCounter>();
    }
};

TEST(DataScript, ClickReachesTheButtonsBoundOperation) {
    ScriptRun run(R"({"events": [{"frame": 2, "click": "Canvas/Button"}]})");
    ASSERT_TRUE(run.errors.empty()) << run.errors.text();
    run.runtime.runFrames(2);
    EXPECT_EQ(run.target().bumps, 0);  // pressed in frame 2, released in frame 3
    run.runtime.runFrame();
    // The script clicks once, yet the count goes from 0 to 2: the amount comes from what the data
    // binds to the button.
    EXPECT_EQ(run.target().bumps, 2);
    EXPECT_TRUE(run.player->errors().empty());
}

TEST(DataScript, PointerElsewhereDoesNotClick) {
    // "up" carries no position, while "down" must have one. The third frame gives a late click the
    // chance to show.
    ScriptRun run(
        R"({"events": [{"frame": 1, "pointer": "down", "x": 5, "y": 5}, {"frame": 2, "pointer": "up"}]})");
    run.runtime.runFrames(3);
    EXPECT_EQ(run.target().bumps, 0);
}

TEST(DataScript, CallsOperationsByNameAndWritesTheStore) {
    // The first call leaves out the component, so the operation is found by its name on the
    // object; the second names the component as well.
    ScriptRun run(R"({"store": {"Coins": {"int": 12}, "Name": {"string": "x"}, "Volume": {"float": 0.5}},
                "events": [{"frame": 1, "call": "Target", "op": "Bump", "arg": 4},
                           {"frame": 2, "call": "Target", "component": "ProbeCounter", "op": "Bump", "arg": 1}]})");
    engine::MemorySettingsStore store;
    // The script's top-level store section is written by this explicit call, before any frame
    // runs. The defaults passed to the getters differ from the expected values, so a missing write
    // would show.
    run.player->writeStore(store);
    EXPECT_EQ(store.getInt("Coins", 0), 12);
    EXPECT_EQ(store.getString("Name", ""), "x");
    EXPECT_FLOAT_EQ(store.getFloat("Volume", 0), 0.5f);
    run.runtime.runFrames(2);
    // The two calls pass 4 in frame 1 and 1 in frame 2, and 4 + 1 = 5.
    EXPECT_EQ(run.target().bumps, 5);
}

// Store writes, the time scale and switches apply at the input step of their frame, before any update.
TEST(DataScript, TimedStoreTimeScaleAndSwitches) {
    ScriptRun run(R"({"events": [{"frame": 2, "store": {"Coins": {"int": 7}, "Name": {"string": "y"}}},
                                 {"frame": 2, "timeScale": 0.25},
                                 {"frame": 3, "enable": "Target", "component": "ProbeCounter", "value": false},
                                 {"frame": 4, "enable": "Canvas/Button", "value": false},
                                 {"frame": 5, "enable": "Canvas/Button", "value": true}]})");
    ASSERT_TRUE(run.errors.empty()) << run.errors.text();
    engine::MemorySettingsStore store;
    // The current store is a plain pointer to this local object, so it must be cleared before the
    // test returns. It is set only after the ASSERT above, whose early return would otherwise skip
    // the clearing.
    platform::SettingsStore::setCurrent(&store);
    run.runtime.runFrame();
    // Frame 1 has no events, so the default comes back; the write belongs to frame 2.
    EXPECT_EQ(store.getInt("Coins", 0), 0);
    run.runtime.runFrame();
    EXPECT_EQ(store.getInt("Coins", 0), 7);
    EXPECT_EQ(store.getString("Name", ""), "y");
    EXPECT_FLOAT_EQ(platform::Time::timeScale(), 0.25f);
    EXPECT_FLOAT_EQ(platform::Time::deltaTime(), 1.0f / 60.0f) << "frame 2's clock had already run";
    run.runtime.runFrame();
    // The scale set in frame 2 reaches the clock one frame later: 0.25 / 60 is about 0.0042
    // seconds.
    EXPECT_FLOAT_EQ(platform::Time::deltaTime(), 0.25f / 60.0f);
    // Naming a component switches just that component. Without one, as for the button in frames 4
    // and 5, the object itself is switched.
    EXPECT_FALSE(run.target().enabled());
    EXPECT_TRUE(run.runtime.scene().find("Canvas/Button")->activeSelf());
    run.runtime.runFrame();
    EXPECT_FALSE(run.runtime.scene().find("Canvas/Button")->activeSelf());
    run.runtime.runFrame();  // an inactive object is still found by its path
    EXPECT_TRUE(run.runtime.scene().find("Canvas/Button")->activeSelf());
    EXPECT_TRUE(run.player->errors().empty());
    platform::SettingsStore::setCurrent(nullptr);
}

TEST(DataScript, MissingTargetsStopTheRunWithTheEventsPlace) {
    struct Case {
        const char* event;
        const char* message;
    };
    // Each event is well formed and fails only when it is played. The message is a fragment to be
    // found in the full error text.
    const Case cases[] = {
        {R"({"frame": 2, "click": "Canvas/Nope"})", "expected an object at path \"Canvas/Nope\" in frame 2"},
        {R"({"frame": 2, "click": "Target"})", "expected a UI rectangle on \"Target\""},
        {R"({"frame": 2, "call": "Target", "op": "Fly"})", "expected an operation \"Fly\""},
        {R"({"frame": 2, "call": "Target", "op": "Bump", "arg": "many"})",
         "expected an int for ProbeCounter.Bump"},
        {R"({"frame": 2, "enable": "Nowhere", "value": false})",
         "expected an object at path \"Nowhere\" in frame 2"},
        {R"({"frame": 2, "enable": "Target", "component": "Button", "value": false})",
         "expected a Button on \"Target\" to switch"},
    };
    for (const Case& c : cases) {
        // A harmless event comes first, so the failing one has index 1 and the expected place
        // "/events/1" proves that the index is really tracked. The temporary string lives until
        // the constructor returns, and the script is parsed in there.
        ScriptRun run(
            (std::string(R"({"events": [{"frame": 1, "pointer": "move", "x": 1, "y": 1}, )") + c.event + "]}")
                .c_str());
        // Parsing does not look up targets, so a wrong path or operation must not be reported yet.
        ASSERT_TRUE(run.errors.empty()) << run.errors.text();
        run.runtime.runFrames(2);
        // Stops here on a wrong count, because the next line reads the first error.
        ASSERT_EQ(run.player->errors().size(), 1u) << c.event;
        const engine::DataError& e = run.player->errors().all()[0];
        EXPECT_EQ(e.file, "in.json");
        EXPECT_EQ(e.pointer, "/events/1");
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        EXPECT_TRUE(run.player->stopRequested());
    }
}

TEST(DataScript, BadScriptsAreReportedBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* pointer;
    };
    // The place is as narrow as the mistake allows. Two actions in one event, or a "down" without
    // a position, blame the event; a bad, unknown or missing field is named itself, as with
    // "/events/0/op" for a call with no operation. Frames count from 1, so 0 is refused, and
    // "value" must be a boolean, so 0 is refused there too.
    const Case cases[] = {
        {R"({"events": [{"frame": 0, "click": "A"}]})", "/events/0/frame"},
        {R"({"events": [{"frame": 1, "click": "A", "app": "quit"}]})", "/events/0"},
        {R"({"events": [{"frame": 1, "pointer": "down"}]})", "/events/0"},
        {R"({"events": [{"frame": 1, "pointer": "hover", "x": 1, "y": 2}]})", "/events/0/pointer"},
        {R"({"events": [{"frame": 1, "app": "sleep"}]})", "/events/0/app"},
        {R"({"events": [{"frame": 1, "call": "A"}]})", "/events/0/op"},
        {R"({"events": [{"frame": 1, "click": "A", "when": 3}]})", "/events/0/when"},
        {R"({"store": {"Coins": {"int": 1.5}}})", "/store/Coins"},
        {R"({"store": {"Coins": 3}})", "/store/Coins"},
        {R"({"keys": []})", "/keys"},
        {R"({"events": [{"frame": 1, "store": {}}]})", "/events/0/store"},
        {R"({"events": [{"frame": 1, "store": {"Coins": {"int": "x"}}}]})", "/events/0/store/Coins"},
        {R"({"events": [{"frame": 1, "timeScale": -0.5}]})", "/events/0/timeScale"},
        {R"({"events": [{"frame": 1, "timeScale": 1000}]})", "/events/0/timeScale"},
        {R"({"events": [{"frame": 1, "timeScale": "slow"}]})", "/events/0/timeScale"},
        {R"({"events": [{"frame": 1, "enable": "Target"}]})", "/events/0/value"},
        {R"({"events": [{"frame": 1, "enable": "Target", "value": 0}]})", "/events/0/value"},
        {R"({"events": [{"frame": 1, "enable": "", "value": true}]})", "/events/0/enable"},
        {R"({"events": [{"frame": 1, "enable": "Target", "component": 3, "value": true}]})",
         "/events/0/component"},
        {R"({"events": [{"frame": 1, "ads": "bannerClicked"}]})", "/events/0/ads"},
    };
    for (const Case& c : cases) {
        // A fresh list per case, so the first error belongs to this script.
        engine::DataErrors errors;
        // The parsed result is dropped: no scene or player exists here, and only the reported
        // errors matter.
        engine::parseInputScript(engine::Json::parse(c.script), "in.json", errors);
        ASSERT_FALSE(errors.empty()) << c.script;
        EXPECT_EQ(errors.all()[0].pointer, c.pointer) << c.script << "\n" << errors.text();
    }
}

}  // namespace
