// What decorates play, through the real program: an arrow glancing off a plate of level 5 clangs,
// sparks and leaves a ricochet streak, and the lava of level 2 rumbles louder as it rises to the
// climber's hands. Decoration is recorded apart ("decorationSound"), obeys the sound switch, and leaves
// the game's own events exactly as they are without it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/program_run.h"

namespace {

using namespace program_run;

const std::string Rumble = "Decoration Sounds/Lava Rumble";

// Level 5: one shot up and to the right into the lowest plate, from the ground.
json plateHitScript() {
    json events = {{{"frame", 3}, {"click", "Canvas/Start Panel/Start Button"}},
                   {{"frame", 5}, {"pointer", "down"}, {"x", 540}, {"y", 960}}};
    for (int i = 1; i <= 50; ++i)
        events.push_back(
            {{"frame", 5 + i}, {"pointer", "move"}, {"x", 540 + 10 * std::min(i, 28)}, {"y", 960 + 10 * i}});
    events.push_back({{"frame", 56}, {"pointer", "up"}});
    return {{"store", {{"FirstRun", {{"int", 0}}}, {"CurrentLevel", {{"int", 5}}}}}, {"events", events}};
}

// Level 2: start, then stand still while the lava rises to the climber.
json standStillScript() {
    return {{"store", {{"FirstRun", {{"int", 0}}}, {"CurrentLevel", {{"int", 2}}}}},
            {"events", {{{"frame", 3}, {"click", "Canvas/Start Panel/Start Button"}}}}};
}

// `script` with the sound switched off, or with the decoration sounds' object switched off.
json soundOff(json script) {
    script["store"]["Sound"] = {{"float", -1.0}};
    return script;
}
json withoutDecoration(json script) {
    const json off = {{"frame", 1}, {"enable", "Decoration Sounds"}, {"value", false}};
    script["events"].insert(script["events"].begin(), off);
    return script;
}

json playScript(const json& script, int frames, const std::string& dumpAt = "") {
    TempDir tmp;
    const fs::path file = tmp.path / "script.json";
    std::ofstream(file) << script.dump();
    return playShipped(tmp, frames, file, dumpAt);
}

// Every event of `kinds` in every snapshot, in order.
json eventsOf(const json& dump, std::initializer_list<const char*> kinds) {
    json out = json::array();
    for (const json& snapshot : dump)
        for (const json& e : snapshot["events"])
            for (const char* k : kinds)
                if (e["kind"] == k) out.push_back(e);
    return out;
}

// The shot arrow's object path (the only direct child of the holder).
std::string shotArrow(const json& snapshot) {
    for (const json& o : snapshot["objects"]) {
        const std::string path = o["path"];
        if (path.rfind("Arrows/", 0) == 0 && path.find('/', 7) == std::string::npos) return path;
    }
    ADD_FAILURE() << "no shot arrow";
    return "";
}

TEST(DecorationPlay, APlateHitClangsSparksAndRicochetsApartFromTheGameSounds) {
    const json dump = playScript(plateHitScript(), 100);
    ASSERT_EQ(dump.size(), 1u);
    const json& s = dump[0];

    // The game's own reaction: one haptic pulse at the hit, the arrow landed and falling free.
    const json haptics = eventsOf(dump, {"haptic"});
    ASSERT_EQ(haptics.size(), 1u);
    const int hit = haptics[0]["frame"];
    const std::string arrow = shotArrow(s);
    EXPECT_EQ(fields(s, arrow, "Arrow")["hasLanded"], true);
    EXPECT_EQ(fields(s, arrow, "Rigidbody")["isKinematic"], false);
    EXPECT_EQ(fields(s, arrow, "Rigidbody")["useGravity"], true);
    EXPECT_EQ((*object(s, arrow))["layer"], 12);

    // Decoration: a clang on its own source in the same frame, the sparks and the ricochet streak.
    const json decoration = eventsOf(dump, {"decorationSound"});
    bool clanged = false;
    for (const json& e : decoration)
        if (e["call"] == "playOneShot") {
            EXPECT_EQ(e["clip"], "MetalHit1");
            EXPECT_EQ(e["source"], "Clangs");
            EXPECT_EQ(e["frame"], hit);
            clanged = true;
        }
    EXPECT_TRUE(clanged);
    EXPECT_EQ(fields(s, arrow + "/Sparks", "ParticleSystem")["playCount"], 1);
    EXPECT_EQ(fields(s, arrow + "/Sparks", "Tracer")["launchCount"], 1);
    for (const json& e : eventsOf(dump, {"sound"})) EXPECT_NE(e["source"], "Clangs");

    // Without the decoration's sounds the game's own events are the same, event for event, and the
    // sound controller's slots count down alike: the clang took none of them.
    const json bare = playScript(withoutDecoration(plateHitScript()), 100);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(eventsOf(bare, {"sound", "haptic", "particles", "log"}),
              eventsOf(dump, {"sound", "haptic", "particles", "log"}));
    EXPECT_EQ(fields(bare[0], "Sound Controller", "SoundController")["timers"],
              fields(s, "Sound Controller", "SoundController")["timers"]);
    EXPECT_TRUE(eventsOf(bare, {"decorationSound"}).empty());

    // With the sound switched off the glance is seen, not heard.
    const json silent = playScript(soundOff(plateHitScript()), 100);
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_TRUE(eventsOf(silent, {"decorationSound"}).empty());
    EXPECT_EQ(fields(silent[0], shotArrow(silent[0]) + "/Sparks", "Tracer")["launchCount"], 1);
}

TEST(DecorationPlay, TheLavaRumblesLouderAsItRisesToTheHandsAndNotAtAllWithTheSoundOff) {
    // The lava starts to rise at about frame 330 and reaches the climber at about frame 980.
    const json dump = playScript(standStillScript(), 970, "60,880,925");
    ASSERT_EQ(dump.size(), 4u);
    std::vector<float> volumes;
    for (const json& snapshot : dump) volumes.push_back(fields(snapshot, Rumble, "AudioSource")["volume"]);
    EXPECT_GT(volumes[0], 0.0f) << "the lava lies close below the ground at the start";
    for (std::size_t i = 1; i < volumes.size(); ++i) EXPECT_GT(volumes[i], volumes[i - 1] + 0.03f) << i;
    const json rumble = eventsOf(dump, {"decorationSound"});
    ASSERT_FALSE(rumble.empty());
    EXPECT_EQ(rumble[0]["call"], "play");
    EXPECT_EQ(rumble[0]["clip"], "LavaRumble");
    EXPECT_EQ(rumble[0]["loop"], true);
    for (const json& e : eventsOf(dump, {"sound"})) EXPECT_NE(e["source"], "Lava Rumble");

    const json silent = playScript(soundOff(standStillScript()), 460, "60,360,420");
    ASSERT_EQ(silent.size(), 4u);
    EXPECT_TRUE(eventsOf(silent, {"decorationSound"}).empty());
    for (const json& snapshot : silent) EXPECT_EQ(fields(snapshot, Rumble, "AudioSource")["volume"], 0.0);
}

}  // namespace
