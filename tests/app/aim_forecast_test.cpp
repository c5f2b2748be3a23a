// The landing marker says what a shot will do before the finger lifts: for one aim per outcome, played
// through the real program on the shipped data, the outcome the marker shows in the frame before the
// release is what the game then decides when the arrow lands (the climber's landing rule, a plate, the
// climber, or nothing at all).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/program_run.h"

namespace {

using namespace program_run;

const fs::path AimScripts = fs::path(HOLDFAST_FIXTURES_DIR) / "aim";
const std::string Marker = "Crossbow Platform/Crossbow Rig/Landing Marker";

struct AimCase {
    const char* script;   // in tests/fixtures/aim
    int release;          // the frame of the pointer's release
    const char* outcome;  // what the marker shows and the game then does
};

// The landing rule's words, in the marker's.
std::string outcomeOfReason(const std::string& reason) {
    if (reason == "first climb" || reason == "climb") return "hold";
    if (reason == "wrong jump") return "leap";
    if (reason == "refused: out of reach from the ground") return "out of reach";
    if (reason == "refused: not above the hands" || reason == "refused: too close") return "below the hands";
    if (reason == "refused: a climb is under way") return "wait";
    return "unknown reason: " + reason;
}

std::set<std::string> arrowsIn(const json& snapshot) {
    std::set<std::string> out;
    for (const json& o : snapshot["objects"]) {
        const std::string path = o["path"];
        if (path.rfind("Arrows/", 0) == 0 && path.find('/', 7) == std::string::npos) out.insert(path);
    }
    return out;
}

// What the game made of the shot fired at `release`, from the snapshot before it and one after it landed.
std::string decided(const json& before, const json& after, int release) {
    const json climber = fields(after, "Climber Scout", "Character");
    if (climber["lastLandingFrame"].get<int>() >= release)
        return outcomeOfReason(climber["lastLandingReason"].get<std::string>());
    if (climber["die"].get<bool>()) return "climber";
    const std::set<std::string> old = arrowsIn(before);
    for (const std::string& path : arrowsIn(after)) {
        if (old.count(path)) continue;
        if (!fields(after, path, "Arrow")["hasLanded"].get<bool>()) return "miss";
        if (fields(after, path, "Rigidbody")["useGravity"].get<bool>()) return "plate";
        return "below the hands";  // stuck in the ground or sunk in the lava: never reported to the climber
    }
    return "no new arrow";
}

class AimForecast : public testing::TestWithParam<AimCase> {};

TEST_P(AimForecast, TheMarkerShowsWhatTheShotThenDoes) {
    const AimCase& c = GetParam();
    TempDir tmp(std::string("aim-") + c.script);
    const json dumps = playShipped(tmp, c.release + 45, AimScripts / (std::string(c.script) + ".json"),
                                   std::to_string(c.release - 1));
    ASSERT_EQ(dumps.size(), 2u);
    const json& before = dumps[0];
    const json& after = dumps[1];
    const json marker = fields(before, Marker, "LandingMarker");
    EXPECT_EQ(marker["outcome"], c.outcome) << "shown before the release";
    EXPECT_EQ(decided(before, after, c.release), c.outcome) << "done after it";

    const json climber = fields(after, "Climber Scout", "Character");
    if (climber["lastLandingFrame"].get<int>() >= c.release && climber["lastLandingDistance"] != 0) {
        EXPECT_NEAR(marker["distance"].get<float>(), climber["lastLandingDistance"].get<float>(), 0.03f)
            << "the marker measures as the landing rule does";
    }
    if (std::string(c.outcome) == "climber") {
        EXPECT_NE(object(after, "Climber Scout/Arrow Wood Path"), nullptr)
            << "the arrow sticks in the climber";
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnePerOutcome, AimForecast,
    testing::Values(AimCase{"hold", 26, "hold"},                  // level 1, first shot from the ground
                    AimCase{"out_of_reach", 51, "out of reach"},  // level 5, aimed high from the ground
                    AimCase{"leap", 241, "leap"},                 // level 1, hanging, far up to the left
                    AimCase{"below", 216, "below the hands"},     // level 1, hanging, low to the right
                    AimCase{"plate", 51, "plate"},                // level 5, the lowest plate
                    AimCase{"climber", 211, "climber"},           // level 1, hanging, aimed down at it
                    AimCase{"miss", 81, "miss"},                  // level 5, past the wall's right edge
                    AimCase{"wait", 61, "wait"},                  // level 1, shot during the first climb
                    // Level 1, as far left as the crossbow turns: the path's line passes the wall's edge
                    // by a few centimetres, but the arrow is thicker than that and sticks.
                    AimCase{"wall_edge", 81, "hold"}),
    [](const testing::TestParamInfo<AimCase>& info) { return std::string(info.param.script); });

}  // namespace
