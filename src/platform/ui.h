// UI widgets: a canvas scaled from a portrait reference resolution, anchored rectangles, panels (plain
// objects with a rectangle and an image, shown and hidden with setActive), images, texts, buttons,
// toggles, scroll views and grid layouts. The same widget model runs headless; only drawing needs a window.
//
// The pointer: at each frame's input step the topmost raycast target under the pointer decides what
// the pointer is over (see Canvas for the draw order). A button or toggle on it or on its nearest
// ancestor that has one is clicked when the pointer goes up over the same widget it went down over; a
// scroll view on it or an ancestor is dragged when the pointer moves while held. The raw pointer state
// (platform::Input) stays visible to game code whatever the UI does with it.
#pragma once

#include "platform/ui_layout.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"
