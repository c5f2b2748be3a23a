// Shots as a player makes them, and the input scripts the solver writes: the level chosen in the store,
// the start button, then per shot a press, a swipe and the release.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/replay/input_script.h"

namespace app {

/// One shot: frames of swipe sideways (+ right) and up (+ aims higher, - lower), then the release.
/// Every frame the finger moves turns the crossbow one fixed step on that axis, whatever the distance,
/// and the aim stays where the last shot left it.
struct Shot {
    int side = 0;
    int up = 0;
    bool operator==(const Shot&) const = default;
};

/// A shot and the frame of its press.
struct TimedShot {
    int frame = 0;
    Shot shot;
};

/// Where the finger presses (the middle of the 1080 x 1920 screen) and how far it moves each frame.
inline constexpr int PressX = 540, PressY = 960, SwipeStep = 10;
/// The frame of the start button's click.
inline constexpr int StartFrame = 3;

/// Frames from the press to the release of a shot.
int shotFrames(const Shot& shot);
/// The press, the moves and the release of a shot.
std::vector<engine::ScriptEvent> shotEvents(const TimedShot& shot);

/// What the solver records in the script it writes ("about").
struct ScriptRecord {
    int level = 1;          ///< stored level number
    std::string name;       ///< level template
    int allowance = 0;      ///< the template's arrowCount
    double robustness = 0;  ///< share of nearby aims that still reach a hold
    double time = 0;        ///< game time until the won panel, seconds
    int wonFrame = 0;       ///< frame at which the won panel showed
};

/// The store, start click, shots and a quit after the won panel, with the seed and the record.
nlohmann::ordered_json winningScript(std::uint64_t seed, const ScriptRecord& record,
                                     const std::vector<TimedShot>& shots);
/// A script as the solver writes it: one line per top-level key and per event.
std::string scriptText(const nlohmann::ordered_json& script);
/// The store values and the start click only: how every solver run begins.
nlohmann::ordered_json startScript(int level);

}  // namespace app
