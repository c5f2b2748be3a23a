// Checks of a controller definition, so that design data errors are reported once with a clear message.
#include <fmt/format.h>

#include <set>

#include "platform/animation.h"

namespace platform {

namespace {

// Reports only the first key that is earlier than its predecessor, so one misplaced key does not
// flood the list. Times 0, 0.5, 0.3 report key 2 at 0.3 after 0.5. Equal times pass, as do lists
// of zero or one key.
template <class Keys>
void checkKeys(const Keys& keys, const std::string& where, const char* kind, std::vector<std::string>& out) {
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) {
            out.push_back(fmt::format("{}: {} keys are not in time order (key {} at {} after {})", where,
                                      kind, i, keys[i].time, keys[i - 1].time));
            return;
        }
}

}  // namespace

// Collects every problem it finds instead of stopping at the first; an empty result means that no
// check failed. State and parameter names are gathered before the transitions are examined,
// because those refer to both by name.
std::vector<std::string> AnimatorController::validate() const {
    std::vector<std::string> out;
    if (states.empty()) out.push_back("has no states");

    std::set<std::string, std::less<>> stateNames;
    for (const AnimatorState& s : states) {
        const std::string where = fmt::format("state '{}'", s.name);
        // insert() reports false in second when the name is already in the set.
        if (!stateNames.insert(s.name).second) out.push_back(where + ": the name is used twice");
        if (s.speed < 0) out.push_back(fmt::format("{}: speed {} is negative", where, s.speed));
        const AnimationClip& c = s.clip;
        if (c.duration < 0) out.push_back(fmt::format("{}: clip duration {} is negative", where, c.duration));
        for (const AnimationEvent& e : c.events) {
            if (e.operation.empty()) out.push_back(where + ": an event has no operation name");
            // Both ends are allowed: in a clip of duration 1 an event at 0 or 1 passes, while one
            // at 1.2 is reported.
            if (e.time < 0 || e.time > c.duration)
                out.push_back(fmt::format("{}: event '{}' at {} lies outside the clip (0 to {})", where,
                                          e.operation, e.time, c.duration));
        }
        for (const AnimationTrack& t : c.tracks) {
            const std::string track = fmt::format("{}, track '{}'", where, t.path);
            checkKeys(t.positions, track, "position", out);
            checkKeys(t.rotations, track, "rotation", out);
        }
    }

    std::set<std::string, std::less<>> parameterNames;
    for (const AnimatorParameter& p : parameters)
        if (!parameterNames.insert(p.name).second)
            out.push_back(fmt::format("parameter '{}': the name is used twice", p.name));

    // An empty default state is accepted without a message.
    if (!defaultState.empty() && !stateNames.contains(defaultState))
        out.push_back(fmt::format("default state '{}' does not exist", defaultState));

    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        const std::string where =
            fmt::format("transition {} ({} -> {})", i, t.from.empty() ? "any state" : t.from, t.to);
        // An empty source means any state, so only a named source is looked up. The destination
        // has no such exception: an empty one is reported unless a state has an empty name.
        if (!t.from.empty() && !stateNames.contains(t.from))
            out.push_back(fmt::format("{}: source state '{}' does not exist", where, t.from));
        if (!stateNames.contains(t.to))
            out.push_back(fmt::format("{}: destination state '{}' does not exist", where, t.to));
        for (const AnimatorCondition& c : t.conditions)
            if (!parameterNames.contains(c.parameter))
                out.push_back(fmt::format("{}: condition parameter '{}' does not exist", where, c.parameter));
        if (t.conditions.empty() && !t.hasExitTime)
            out.push_back(where + ": has neither conditions nor an exit time, so it is ignored");
        // The exit time is checked only when it is in use, and it has no upper limit here.
        if (t.hasExitTime && t.exitTime < 0)
            out.push_back(fmt::format("{}: exit time {} is negative", where, t.exitTime));
    }
    return out;
}

}  // namespace platform
