/*
 * Turns planned shots into pointer input and packs them into a JSON input script. shotEvents
 * spreads one shot over frames as press, moves and release; winningScript places these events
 * between the start click and a quit, and scriptText renders the result as text. startScript gives
 * the same opening without shots, sharing the store and the start click with winningScript.
 */
#include "app/solve_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

// Both axes move during the same frames, so the longer one sets the length: side 5 and up -3 take
// 5 frames.
int shotFrames(const Shot& shot) {
    return std::max(std::abs(shot.side), std::abs(shot.up));
}

// A press at frame 100 with side 2 and up -1 gives down at 100, a diagonal move at 101, a sideways
// move at 102 and up at 103.
std::vector<engine::ScriptEvent> shotEvents(const TimedShot& t) {
    using Kind = engine::ScriptEvent::Kind;
    std::vector<engine::ScriptEvent> out;
    auto at = [&](Kind kind, int frame, platform::Vector2 p) {
        engine::ScriptEvent e;
        e.kind = kind;
        e.frame = frame;
        e.position = p;
        out.push_back(e);
    };
    platform::Vector2 p{static_cast<float>(PressX), static_cast<float>(PressY)};
    at(Kind::PointerDown, t.frame, p);
    const int moves = shotFrames(t.shot);
    for (int i = 0; i < moves; ++i) {
        if (i < std::abs(t.shot.side)) p.x += t.shot.side > 0 ? SwipeStep : -SwipeStep;
        if (i < std::abs(t.shot.up)) p.y += t.shot.up > 0 ? SwipeStep : -SwipeStep;
        at(Kind::PointerMove, t.frame + 1 + i, p);
    }
    at(Kind::PointerUp, t.frame + 1 + moves, p);
    return out;
}

namespace {

nlohmann::ordered_json storeFor(int level) {
    return {{"FirstRun", {{"int", 0}}}, {"CurrentLevel", {{"int", level}}}};
}

nlohmann::ordered_json startEvent() {
    return {{"frame", StartFrame}, {"click", "Canvas/Start Panel/Start Button"}};
}

}  // namespace

nlohmann::ordered_json startScript(int level) {
    return {{"store", storeFor(level)}, {"events", nlohmann::ordered_json::array({startEvent()})}};
}

nlohmann::ordered_json winningScript(std::uint64_t seed, const ScriptRecord& r,
                                     const std::vector<TimedShot>& shots) {
    using Json = nlohmann::ordered_json;
    Json events = Json::array({startEvent()});
    for (const TimedShot& t : shots) {
        for (const engine::ScriptEvent& e : shotEvents(t)) {
            const char* kind = e.kind == engine::ScriptEvent::Kind::PointerDown   ? "down"
                               : e.kind == engine::ScriptEvent::Kind::PointerMove ? "move"
                                                                                  : "up";
            // Dereferencing position relies on shotEvents setting it on each event; the casts drop
            // any fraction.
            events.push_back({{"frame", e.frame},
                              {"pointer", kind},
                              {"x", static_cast<int>(e.position->x)},
                              {"y", static_cast<int>(e.position->y)}});
        }
    }
    // The quit falls one frame after the win: wonFrame 900 gives 901.
    events.push_back({{"frame", r.wonFrame + 1}, {"app", "quit"}});
    Json shotList = Json::array();
    // solutionShots in player_model_run.cpp reads these rows back, so their order and their length
    // of three must stay.
    for (const TimedShot& t : shots) shotList.push_back(Json::array({t.frame, t.shot.side, t.shot.up}));
    // Rounded as SolveRun rounds for its table, so both show the same figures: a time of 41.26 is
    // stored as 41.3.
    const double robustness = std::round(r.robustness * 100) / 100;
    const double time = std::round(r.time * 10) / 10;
    Json about = {{"by", "holdfast solve"},
                  {"level", r.level},
                  {"name", r.name},
                  {"shots", static_cast<int>(shots.size())},
                  {"allowance", r.allowance},
                  {"robustness", robustness},
                  {"time", time},
                  {"plan", "[press frame, swipe frames sideways, up] per shot"},
                  {"shotPlan", shotList}};
    return {{"seed", seed}, {"about", about}, {"store", storeFor(r.level)}, {"events", events}};
}

std::string scriptText(const nlohmann::ordered_json& script) {
    // One line per key and per event: a script stays readable and its changes small.
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, value] : script.items()) {
        out += first ? "" : ",\n";
        first = false;
        // Appended piece by piece: GCC 12 sees a false overlap in `" " + string + ": "` (-Wrestrict).
        out += ' ';
        // Dumping the key as JSON adds the quotes and any escapes it needs.
        out += nlohmann::ordered_json(key).dump();
        out += ": ";
        // Only arrays at the top level are spread over lines; shotPlan sits inside about and stays
        // on one.
        if (value.is_array()) {
            out += "[\n";
            for (std::size_t i = 0; i < value.size(); ++i) {
                out += "  ";
                out += value[i].dump();
                out += i + 1 < value.size() ? ",\n" : "\n";
            }
            out += " ]";
        } else {
            out += value.dump();
        }
    }
    return out + "\n}\n";
}

}  // namespace app
