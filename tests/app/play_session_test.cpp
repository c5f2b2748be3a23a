// The solver's record of a frame (panels, crossbow, climber) is read straight from the game's objects; it
// must say what the state dump shows of the same objects at every frame, through a win and a loss.
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/dump_fields.h"
#include "app/fork_pool.h"
#include "app/play_session.h"
#include "app/program_run.h"
#include "engine/replay/state_dump.h"
#include "engine/scene/runtime.h"

namespace {

using namespace program_run;
using Json = nlohmann::ordered_json;

// The record as the dump shows it: the five objects' entries, as the solver read them before.
app::PlayState fromDump(app::GameLaunch& launch, std::string& climber) {
    const platform::Scene& scene = launch.runtime().scene();
    const engine::AssetLibrary* assets = launch.loaded() ? &launch.loaded()->assets : nullptr;
    auto entry = [&](const std::string& path) { return engine::dumpObjectAt(scene, path, assets); };
    auto vec = [](const Json& v) {
        return v.is_array() && v.size() == 3
                   ? platform::Vector3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}
                   : platform::Vector3{};
    };
    auto flag = [](const Json* f, const char* name) {
        return f && f->contains(name) && (*f)[name].get<bool>();
    };
    app::PlayState s;
    s.frame = launch.runtime().clock().frameCount;
    s.time = launch.runtime().clock().time;
    const Json won = entry("Canvas/Game Won Panel"), over = entry("Canvas/Game Over Panel");
    s.won = won.is_object() && won["active"].get<bool>();
    s.over = over.is_object() && over["active"].get<bool>();
    const Json rig = entry("Crossbow Platform/Crossbow Rig");
    if (const Json* a = app::componentFields(rig, "Arbalet")) {
        s.canShoot = flag(a, "canShoot");
        s.arrowsShot = (*a)["ArrowsShot"].get<int>();
    }
    s.crossbow = vec(entry("Crossbow Platform")["position"]);
    if (climber.empty()) {
        const Json gm = entry("Game Manager");
        if (const Json* g = app::componentFields(gm, "GameManager"); g && (*g)["character"].is_string())
            climber = (*g)["character"].get<std::string>();
    }
    const Json character = climber.empty() ? Json() : entry(climber);
    if (const Json* c = app::componentFields(character, "Character")) {
        s.climbing = flag(c, "isClimbing");
        s.dead = flag(c, "die") || flag(c, "WrongJump");
        s.hands = vec((*c)["handsPivot"]);
    }
    return s;
}

std::string text(const app::PlayState& s) {
    std::ostringstream o;
    o << std::setprecision(17) << "frame " << s.frame << " time " << s.time << " won " << s.won << " over "
      << s.over << " canShoot " << s.canShoot << " shot " << s.arrowsShot << " climbing " << s.climbing
      << " dead " << s.dead << " hands " << s.hands.x << "," << s.hands.y << "," << s.hands.z << " crossbow "
      << s.crossbow.x << "," << s.crossbow.y << "," << s.crossbow.z;
    return o.str();
}

struct Case {
    const char* name;
    int level;
    const char* solution;  // whose shots are played ("" for none)
    int frames;
    bool (*seen)(const app::PlayState&);  // a state the run must come to, so the comparison covers it
};

// Plays the case: "" when the record and the dump agree at every frame, else the first frame that
// differs or what the run never came to.
std::string play(const Case& c, const fs::path& work) {
    app::PlaySession s(HOLDFAST_DATA_DIR, c.level, 1, work);
    if (s.start() != 0) return "the game did not start";
    if (*c.solution) {
        const Json script =
            Json::parse(slurp(fs::path(HOLDFAST_DATA_DIR) / "levels" / "solutions" / c.solution));
        for (const Json& t : script["about"]["shotPlan"])
            s.shoot({t[0].get<int>(), {t[1].get<int>(), t[2].get<int>()}});
    }
    std::string climber;
    bool seen = false, waited = false, climbed = false;
    for (int f = 0; f < c.frames; ++f) {
        const app::PlayState& got = s.step();
        const app::PlayState want = fromDump(s.launch(), climber);
        if (text(got) != text(want)) return "the record: " + text(got) + "\nthe dump:   " + text(want);
        seen = seen || c.seen(got);
        waited = waited || app::waitingForShot(got);
        climbed = climbed || got.climbing;
    }
    if (!seen) return "the run never came to the state it is about";
    if (!waited) return "the climber never waited for a shot";
    if (*c.solution && !climbed) return "the climber never climbed";
    return "";
}

// In a forked copy: a game per process, as the solver plays them.
std::string compare(const Case& c, const fs::path& work) {
    const auto answer = app::forkEach(1, 1, [&](int) -> std::string {
        try {
            return play(c, work);
        } catch (const std::exception& e) {
            return std::string("failed: ") + e.what();
        }
    })[0];
    return answer ? *answer : "the copy died";
}

TEST(PlaySession, ItsRecordIsWhatTheDumpShowsAtEveryFrame) {
    const Case cases[] = {
        {"level 1 won by its script", 1, "level_01.json", 720, [](const app::PlayState& s) { return s.won; }},
        {"level 2 without a shot: the lava takes the climber", 2, "", 2400,
         [](const app::PlayState& s) { return s.dead && s.over; }},
    };
    for (const Case& c : cases) {
        TempDir tmp(std::string("play-session-") + std::to_string(c.level));
        EXPECT_EQ(compare(c, tmp.path / "work"), "") << c.name;
    }
}

}  // namespace
