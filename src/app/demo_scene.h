// The small scene built in code that the headless mode runs when no design data is given.
#pragma once

#include "platform/scene.h"

namespace app {

/// Builds a few objects with a frame-counting component and a routine; returns how many objects it made.
int buildDemoScene(platform::Scene& scene);

}  // namespace app
