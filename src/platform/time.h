// Game time (scaled by the global time scale) and real time, as seen by the current frame.
#pragma once

namespace platform {

/// Clock values of the frame being run.
struct Time {
    /// Game time in seconds at the start of this frame (scaled).
    static float time();
    /// Game time of this frame's step (scaled).
    static float deltaTime();
    /// Unscaled time in seconds since the game started, at the start of this frame.
    static float unscaledTime();
    /// Unscaled duration of this frame's step.
    static float unscaledDeltaTime();
    /// Real seconds since start-up; headless runs advance it by exactly one step per frame.
    static float realtimeSinceStartup();
    /// Global time scale; 1 is normal speed, 0 stops game time.
    static float timeScale();
    /// Sets the global time scale (negative values count as 0).
    static void setTimeScale(float scale);
    /// Number of the frame being run, counting from 1 (0 before the first frame).
    static int frameCount();
    /// Frames per second the game asks for.
    static int targetFrameRate();
    /// Asks for a frame rate; the window caps its frames to it.
    static void setTargetFrameRate(int fps);
    /// Game time covered by one physics step.
    static float fixedDeltaTime();
};

}  // namespace platform
