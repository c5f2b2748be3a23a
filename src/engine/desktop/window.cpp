/*
 * Wraps SDL's window, its OpenGL ES context and its event queue in one object, reaching SDL
 * through a function table that may be absent. open() builds video, window, context and GL
 * functions in that order, and a failure on the way calls close(), which undoes just what was
 * built. pump() and wait() pass each SDL event through handle(), which updates the pause and press
 * state, calls the pointer callback at once and returns flags merged for the caller. Mouse button
 * and steering finger share one primary pointer: a press by either shuts out the other until
 * release() ends it.
 */
#include "engine/desktop/window.h"

#include <string_view>

#include <fmt/format.h>

#include "engine/render/gl.h"
#include "engine/sdl/sdl_library.h"
#include "platform/log.h"

namespace {
// Set once a context has been created and not cleared by close(), because the leak check runs at
// exit, long after the window has gone.
bool g_glOpened = false;
}  // namespace

// Mesa's GL drivers keep allocations they never free and unload before the leak check could name them,
// so a sanitizer run that opened a GL context skips the exit-time leak check (address errors are
// still caught; runs without a window keep the leak check).
extern "C" int __lsan_is_turned_off();
extern "C" int __lsan_is_turned_off() {
    return g_glOpened ? 1 : 0;
}

namespace engine {

namespace {
// For use once SDL is known to be loaded: the window opened, or events exist.
const sdl::Sdl2& sdlApi() {
    // Dereferences the table without a check, so each path here first tests sdl2().api or holds a
    // window that could not exist without it.
    return *sdl::sdl2().api;
}
}  // namespace

void preferOffscreenDevices() {
    // SDL reads these hints when the subsystems start, so setting them later would change nothing
    // for a driver already running.
    if (!sdl::sdl2().api) return;  // the window will say so when it cannot open
    sdlApi().SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    sdlApi().SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

Window::~Window() {
    close();
}

// Closing first lets the same object be opened again. On failure the object is back in its closed
// state and only m_error remains.
bool Window::open(const WindowConfig& config) {
    close();
    m_error.clear();
    if (!sdl::sdl2().api) {
        m_error = "cannot open the window: " + sdl::sdl2().error;
        platform::Log::error("[window] " + m_error);
        return false;
    }
    // The SDL error is copied before close(), whose own SDL calls could replace it.
    auto fail = [&](std::string what) {
        m_error = what + ": " + sdlApi().GetError();
        platform::Log::error("[window] " + m_error);
        close();
        return false;
    };
    // Touches are read as touches; the mouse copies SDL makes of them would count twice.
    sdlApi().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    sdlApi().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // If other code has already started the video, m_startedVideo stays false and close() leaves
    // that subsystem running for its owner.
    if (!sdlApi().WasInit(SDL_INIT_VIDEO)) {
        if (sdlApi().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return fail("cannot start the video");
        m_startedVideo = true;
    }
    // Only the environment variable counts as asking for the offscreen driver. A hint set by
    // preferOffscreenDevices() does not, so needsDisplay refuses that combination too.
    if (config.needsDisplay) {
        const char* driver = sdlApi().GetCurrentVideoDriver();
        const char* asked = sdlApi().getenv("SDL_VIDEODRIVER");
        if (driver && std::string_view(driver) == "offscreen" &&
            !(asked && std::string_view(asked) == "offscreen")) {
            // Stored as SDL's error so that fail() picks it up: "cannot open the window: no
            // display to show the window on".
            sdlApi().SetError("no display to show the window on");
            return fail("cannot open the window");
        }
    }
    // SDL applies these attributes when it creates the window and the context, so they must come
    // before both.
    sdlApi().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdlApi().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdlApi().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdlApi().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdlApi().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // With high DPI allowed the drawable can have more pixels than the window has units, which is
    // why pointer positions go through toPixels().
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    m_window = sdlApi().CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     config.width, config.height, flags);
    if (!m_window) return fail("cannot open the window");
    m_fullscreen = config.fullscreen;
    m_context = sdlApi().GL_CreateContext(m_window);
    if (!m_context) return fail("cannot create an OpenGL ES 3.0 context");
    // Set before the functions are loaded: the driver is in use from here on, even if loadGl()
    // fails.
    g_glOpened = true;
    if (!loadGl()) {
        sdlApi().SetError("the OpenGL ES 3.0 functions are incomplete");
        return fail("cannot load OpenGL ES");
    }
    // Needs the context that GL_CreateContext made current. The display may refuse the interval,
    // so m_vsync records what took effect, not what was asked.
    m_vsync = config.vsync && sdlApi().GL_SetSwapInterval(1) == 0;
    if (!config.vsync) sdlApi().GL_SetSwapInterval(0);
    // A reopened window must not inherit a pause or a held press from the one before it.
    m_minimized = false;
    m_focused = true;
    m_mouseDown = false;
    m_finger.reset();
    const platform::Vector2 size = drawableSize();
    const char* driver = sdlApi().GetCurrentVideoDriver();
    platform::Log::info(fmt::format("[window] {}x{} on {}, {} ({})", int(size.x), int(size.y),
                                    driver ? driver : "?",
                                    reinterpret_cast<const char*>(gl.GetString(GL_VERSION)),
                                    reinterpret_cast<const char*>(gl.GetString(GL_RENDERER))));
    return true;
}

// Tears down in the reverse order of open(): the context before its window, the window before the
// video. Each handle is tested and then cleared, so a second call, or one after a half-finished
// open(), releases nothing twice.
void Window::close() {
    if (m_context) sdlApi().GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
    // The loaded function pointers belong to the context just deleted.
    gl = GlApi{};
    if (m_window) sdlApi().DestroyWindow(m_window);
    m_window = nullptr;
    if (m_startedVideo) sdlApi().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m_startedVideo = false;
}

platform::Vector2 Window::drawableSize() const {
    if (!m_window) return {};
    int w = 0, h = 0;
    sdlApi().GL_GetDrawableSize(m_window, &w, &h);
    return {float(w), float(h)};
}

// Scales window units to drawable pixels and flips the rows. With a 540x960 window on a 1080x1920
// drawable, (100, 200) becomes (200, 1920 - 400) = (200, 1520). A size of 0 is replaced by 1 to
// keep the division defined.
platform::Vector2 Window::toPixels(float windowX, float windowY) const {
    int ww = 1, wh = 1;
    sdlApi().GetWindowSize(m_window, &ww, &wh);
    const platform::Vector2 d = drawableSize();
    const float sx = d.x / float(ww > 0 ? ww : 1), sy = d.y / float(wh > 0 ? wh : 1);
    // SDL counts rows from the top; the game from the bottom.
    return {windowX * sx, d.y - windowY * sy};
}

int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (!m_window || sdlApi().GetWindowDisplayMode(m_window, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
}

void Window::toggleFullscreen() {
    if (!m_window) return;
    m_fullscreen = !m_fullscreen;
    sdlApi().SetWindowFullscreen(m_window, m_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::present() {
    if (m_window) sdlApi().GL_SwapWindow(m_window);
}

// Drains the queue. The flags are or-ed together, so a quit or resize early in the queue survives
// the events after it.
WindowEvents Window::pump(const std::function<void(PointerPhase, platform::Vector2)>& pointer) {
    WindowEvents all;
    if (!sdl::sdl2().api) return all;
    SDL_Event e;
    while (sdlApi().PollEvent(&e)) {
        const WindowEvents one = handle(e, pointer);
        all.quit |= one.quit;
        all.screenshot |= one.screenshot;
        all.resized |= one.resized;
    }
    return all;
}

WindowEvents Window::wait(int milliseconds,
                          const std::function<void(PointerPhase, platform::Vector2)>& pointer) {
    if (!sdl::sdl2().api) return {};
    SDL_Event e;
    if (!sdlApi().WaitEventTimeout(&e, milliseconds)) return {};
    // The wait yields a single event; pump() then takes whatever else is queued, so a burst is
    // handled in one call.
    WindowEvents all = handle(e, pointer);
    const WindowEvents rest = pump(pointer);
    all.quit |= rest.quit;
    all.screenshot |= rest.screenshot;
    all.resized |= rest.resized;
    return all;
}

void Window::release(platform::Vector2 at,
                     const std::function<void(PointerPhase, platform::Vector2)>& pointer) {
    if (!m_mouseDown && !m_finger) return;
    // The press is cleared before the callback, so one press gives one Up even if the callback
    // leads back here.
    m_mouseDown = false;
    m_finger.reset();
    pointer(PointerPhase::Up, at);
}

void Window::handleWindowEvent(const SDL_Event& e, WindowEvents& out,
                               const std::function<void(PointerPhase, platform::Vector2)>& pointer) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            m_minimized = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            // A finger or button held while the focus goes would never come up.
            int x = 0, y = 0;
            sdlApi().GetMouseState(&x, &y);
            // Sends nothing when no press is held. The Up carries the last mouse position SDL
            // knows.
            release(toPixels(float(x), float(y)), pointer);
            m_focused = false;
            break;
        }
        // SDL sends this for changes made by the program as well as by the user, so
        // toggleFullscreen() is reported here too.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.resized = true;
            break;
        default:
            break;
    }
}

void Window::handleFinger(const SDL_Event& e,
                          const std::function<void(PointerPhase, platform::Vector2)>& pointer) {
    // Finger positions are fractions of the window.
    const platform::Vector2 d = drawableSize();
    // On a 1080x1920 drawable, a touch at (0.25, 0.1) becomes (270, 1920 - 192) = (270, 1728).
    const platform::Vector2 p{e.tfinger.x * d.x, d.y - e.tfinger.y * d.y};
    if (e.type == SDL_FINGERDOWN) {
        if (m_finger || m_mouseDown) return;  // only the first touch steers
        // Later events are matched by this id. A second finger still down when the first lifts is
        // not promoted; it has to touch again.
        m_finger = std::int64_t(e.tfinger.fingerId);
        pointer(PointerPhase::Down, p);
    } else if (m_finger && *m_finger == std::int64_t(e.tfinger.fingerId)) {
        if (e.type == SDL_FINGERMOTION)
            pointer(PointerPhase::Move, p);
        else
            release(p, pointer);
    }
}

WindowEvents Window::handle(const SDL_Event& e,
                            const std::function<void(PointerPhase, platform::Vector2)>& pointer) {
    WindowEvents out;
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e, out, pointer);
            break;
        case SDL_KEYDOWN:
            // Without this, holding F11 would flip fullscreen at every key repeat.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11) toggleFullscreen();
            if (e.key.keysym.sym == SDLK_F12) out.screenshot = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_finger) break;
            m_mouseDown = true;
            pointer(PointerPhase::Down, toPixels(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Moves are passed on with no button held as well, so the callback must not take a
            // Move as proof of a press.
            if (e.motion.which == SDL_TOUCH_MOUSEID || m_finger) break;
            pointer(PointerPhase::Move, toPixels(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // If losing the focus has already ended the press, the real button release finds
            // m_mouseDown false and sends no second Up.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown)
                break;
            release(toPixels(float(e.button.x), float(e.button.y)), pointer);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(e, pointer);
            break;
        default:
            break;
    }
    return out;
}

}  // namespace engine
