// Checking an input script against the scene before anything is written: the events that name objects
// already built (before the first frame) must find what they click or call. A path that names no such
// object may name one made later (a spawned pick-up, a shop cell, a page dot); the player checks it when
// its event comes.
#pragma once

#include "engine/data/errors.h"
#include "engine/replay/input_script.h"
#include "platform/scene.h"

namespace engine {

/// Reports the click, call and enable events whose object exists now but cannot take the event: no UI
/// rectangle to click, no such component or operation, more than one component with the operation, an
/// argument of the wrong kind, or no such component to switch.
void checkScriptAgainstScene(const InputScript& script, const platform::Scene& scene, DataErrors& errors);

}  // namespace engine
