// The primary pointer: the mouse button or the first touch.
#pragma once

#include "platform/math.h"

namespace platform {

/// Primary pointer state for the frame being run; set once per frame at the input step.
struct Input {
    /// The pointer went down during this frame.
    static bool pointerWentDown();
    /// The pointer is held (true also in the frame in which it went down).
    static bool pointerHeld();
    /// The pointer went up during this frame.
    static bool pointerWentUp();
    /// This frame's press or release went to a UI widget (a button, toggle or scroll view): it is the
    /// UI's, not a tap on the game.
    static bool pointerOnUi();
    /// Pointer position in screen pixels, origin bottom left, z = 0.
    static Vector3 pointerPosition();
    /// Screen size in pixels.
    static Vector2 screenSize();
};

}  // namespace platform
