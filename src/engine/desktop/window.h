// The game window: an SDL2 window with a GL ES 3.0 context, its events turned into what the game
// sees (primary pointer in pixels with the origin bottom left, pause on minimise or focus loss,
// resize, quit, fullscreen on F11, screenshot request on F12).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/math.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

/// Asks SDL for its offscreen video and dummy audio drivers (screenshot runs: no display, no sound),
/// unless the environment chooses others. Call before any window or mixer opens.
void preferOffscreenDevices();

/// How the window opens.
struct WindowConfig {
    std::string title = "Holdfast";  ///< window title
    int width = 540;                 ///< window width (portrait by default)
    int height = 960;                ///< window height
    bool fullscreen = false;         ///< start fullscreen (desktop resolution)
    bool vsync = true;               ///< swap on the display's refresh
    bool hidden = false;             ///< no visible window (offscreen renders, tests)
    /// Refuse SDL's offscreen driver unless it was asked for (SDL_VIDEODRIVER): with no display SDL falls
    /// back to it, and a game nobody can see should not run.
    bool needsDisplay = false;
};

/// What happened to the primary pointer.
enum class PointerPhase { Down, Move, Up };

/// What the events of one pump asked for, besides pointer moves.
struct WindowEvents {
    bool quit = false;        ///< the window was closed
    bool screenshot = false;  ///< F12 was pressed
    bool resized = false;     ///< the drawable size changed
};

/// One SDL window with its GL context; at most one per process.
class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Starts SDL video, opens the window and a GL ES 3.0 context and loads the GL functions; false
    /// with a "[window]" log line (and error() set) when any step fails.
    bool open(const WindowConfig& config);
    /// Closes the context and the window (also done by the destructor).
    void close();
    /// Why open() failed.
    const std::string& error() const { return m_error; }

    /// Handles every waiting event; pointer changes go to `pointer` in drawable pixels, origin bottom left.
    WindowEvents pump(const std::function<void(PointerPhase, platform::Vector2)>& pointer);
    /// Waits up to `milliseconds` for an event and handles it like pump() (used while paused).
    WindowEvents wait(int milliseconds, const std::function<void(PointerPhase, platform::Vector2)>& pointer);
    /// True while the window is minimised or has lost the focus: the game should not run.
    bool paused() const { return m_minimized || !m_focused; }

    /// Size of the drawable area in pixels.
    platform::Vector2 drawableSize() const;
    /// Switches between a window and desktop fullscreen.
    void toggleFullscreen();
    bool fullscreen() const { return m_fullscreen; }
    /// Shows the frame drawn.
    void present();
    /// True when swaps wait for the display (vsync took).
    bool vsync() const { return m_vsync; }
    /// Refresh rate of the window's display in Hz (60 when the display does not say).
    int refreshRate() const;

  private:
    WindowEvents handle(const SDL_Event& e,
                        const std::function<void(PointerPhase, platform::Vector2)>& pointer);
    void handleWindowEvent(const SDL_Event& e, WindowEvents& out,
                           const std::function<void(PointerPhase, platform::Vector2)>& pointer);
    void handleFinger(const SDL_Event& e,
                      const std::function<void(PointerPhase, platform::Vector2)>& pointer);
    // Ends the press of the mouse button or the steering finger, if one is down.
    void release(platform::Vector2 at, const std::function<void(PointerPhase, platform::Vector2)>& pointer);
    platform::Vector2 toPixels(float windowX, float windowY) const;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_startedVideo = false;
    bool m_fullscreen = false;
    bool m_vsync = false;
    bool m_minimized = false;
    bool m_focused = true;
    bool m_mouseDown = false;
    std::optional<std::int64_t> m_finger;  // the touch that acts as the primary pointer
    std::string m_error;
};

}  // namespace engine
