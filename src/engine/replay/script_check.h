// Checking an input script against the scene before anything is written: the events that name objects
// already built (before the first frame) must find what they click or call. A path that names no such
// object may name one made later (a spawned pick-up, a shop cell, a page dot); the player checks it when
// its event comes.
#pragma once

#include <string>
#include "engine/data/errors.h"

#include "engine/replay/input_script.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace engine {

/// Reports the click, call and enable events whose object exists now but cannot take the event: no UI
/// rectangle to click, no such component or operation, more than one component with the operation, an
/// argument of the wrong kind, or no such component to switch.
void checkScriptAgainstScene(const InputScript& script, const platform::Scene& scene, DataErrors& errors);

/// The component and operation a call event names on an object, found the same way by the check before
/// the first frame and by the player when the event comes; `problem` says why there is none (no such
/// operation, or several components with it and no "component" to choose between them).
struct CallTarget {
    platform::Component* component = nullptr;
    const platform::TypeDesc* type = nullptr;
    const platform::OpInfo* op = nullptr;
    std::string problem;
};
CallTarget findCallTarget(const platform::SceneObject& object, const ScriptEvent& e);

/// What a call event is told when its argument is not the kind its operation takes.
std::string wrongArgumentMessage(const CallTarget& target, const ScriptEvent& e);

}  // namespace engine
