// The browser's entry point. The page (web/index.html) mounts the save folder from IndexedDB, then
// starts main with the command line it made from the page's address: `--headless ...` for a scripted
// run (the page writes its dump into the page), otherwise the game in the canvas. The game's frames
// are driven by the browser (requestAnimationFrame) and step the game at 60 frames a second.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/game_launch.h"
#include "app/headless_run.h"
#include "app/options.h"
#include "engine/audio/mixer_output.h"
#include "engine/desktop/vibrator_web.h"
#include "engine/desktop/window.h"
#include "engine/desktop/window_pointer.h"
#include "engine/render/frame.h"
#include "engine/render/gl.h"
#include "engine/render/ui_draw.h"
#include "engine/scene/runtime.h"
#include "engine/services/services.h"
#include "engine/web/page.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

using namespace engine;

constexpr double FrameStep = 1.0 / 60.0;
// After a stall (a slow frame, the debugger) the game catches up at most this many frames at once.
constexpr int MostFramesPerCallback = 4;

/// The game in the canvas; lives until the page closes.
class WebGame {
  public:
    explicit WebGame(app::LaunchConfig config) : m_launch(std::move(config)) {}

    int start() {
        if (const int status = m_launch.prepare()) return status;
        WindowConfig wc;
        wc.vsync = true;
        wc.needsDisplay = false;
        if (!m_window.open(wc)) {
            web::showMessage("This browser cannot show the game: " + m_window.error());
            return 1;
        }
        if (!m_renderer.init()) {
            web::showMessage("This browser's WebGL 2 cannot run the game's drawing.");
            return 1;
        }
        Runtime& runtime = m_launch.runtime();
        runtime.setScreenSize(m_window.drawableSize());
        m_launch.installServices(app::ServiceBackEnds::Desktop);
        m_services = Services::desktop();
        m_services->java.setRumbleDevice(std::make_unique<web::BrowserVibrator>());
        // Without navigator.vibrate the phone the game talks to has no vibrator, and the game's
        // haptics ask for no pulses (Vibrator.hasVibrator() answers false).
        EmulatedDevice device = m_services->java.device();
        device.hasVibrator = web::canVibrate();
        m_services->java.setDevice(device);
        if (!device.hasVibrator) platform::Log::info("[web] this browser cannot vibrate: no vibrator");
        // The browser holds sound until the first touch; SDL resumes its audio context then.
        if (m_mixer.open()) platform::AudioOutput::setCurrent(&m_mixer);
        m_launch.activate();
        m_router = std::make_unique<PointerRouter>(runtime, &m_services->ads,
                                                   [this] { return m_window.drawableSize(); });
        runtime.setInputSource([this](Runtime& rt) {
            const WindowEvents ev = m_window.pump(std::ref(*m_router));
            if (ev.resized || rt.screenSize() != m_window.drawableSize())
                rt.setScreenSize(m_window.drawableSize());
            if (ScriptPlayer* player = m_launch.player()) player->apply(rt);
        });
        runtime.setRenderer([this](Runtime&) { m_drawDue = true; });
        return 0;
    }

    /// One animation frame of the browser: the game frames due by now, then one drawing.
    void animationFrame() {
        if (m_over) return;
        const double now = emscripten_get_now() / 1000.0;
        if (m_last < 0) m_last = now - FrameStep;
        m_due += now - m_last;
        m_last = now;
        int frames = 0;
        Runtime& runtime = m_launch.runtime();
        // Tests in a software-drawn browser step the game frame by frame instead (the page's lockstep).
        const int lockstep = web::lockstepFrames(long(runtime.clock().frameCount));
        if (lockstep >= 0) m_due = FrameStep * std::min(lockstep, 1);
        while (m_due >= FrameStep * 0.5 && frames < MostFramesPerCallback) {
            m_due -= FrameStep;
            ++frames;
            runtime.setNextFrameRealDelta(FrameStep);
            if (!m_launch.runFrame() || m_launch.status() != 0) {
                finish();
                return;
            }
            if (runtime.recorder().size() > 20000) runtime.recorder().clear();
        }
        if (m_due > FrameStep) m_due = 0;  // more was due than is caught up: drop it
        if (lockstep >= 0) m_due = 0;
        if (lockstep >= 0) m_drawDue = web::lockstepDraw();
        if (m_drawDue)
            draw();
        else if (lockstep >= 0 && frames > 0)
            followWithoutPixels();
        web::frameShown(long(runtime.clock().frameCount));
        showSaveProblems();
        web::runDueSave();
    }

    /// The page hidden or shown again: the game's pause and resume.
    void setHidden(bool hidden) {
        if (m_over || hidden == m_paused) return;
        m_paused = hidden;
        m_launch.runtime().applicationPause(hidden);
        m_mixer.pauseAll(hidden);
        if (hidden) {
            // A hidden page may never come back: the store goes to IndexedDB now.
            m_launch.store().requestSync(true);
            web::runDueSave();
        } else {
            m_last = -1;
        }
    }

    /// The page is left: the game's quit.
    void leave() {
        if (m_over) return;
        m_launch.runtime().applicationQuit();
        finish();
    }

  private:
    void draw() {
        m_drawDue = false;
        const platform::Vector2 size = m_window.drawableSize();
        const HouseAdsView ads = m_services->ads.view();
        m_renderer.render(m_launch.runtime().scene(), int(size.x), int(size.y), &ads, std::nullopt);
    }

    // Under lockstep only the frames a test shoots are drawn. The others still go through the
    // renderer, with its draw calls left out, because the picture follows the frames it has drawn: a
    // panel fades in from the first picture it is in (a shot that was the first would show the won
    // panel at no opacity at all), coins fly to their box from the picture they rose in. So each
    // shot shows what a phone, drawing every frame, shows at that frame.
    void followWithoutPixels() {
        const PFNGLDRAWARRAYSPROC drawArrays = gl.DrawArrays;
        const PFNGLCLEARPROC clear = gl.Clear;
        gl.DrawArrays = [](GLenum, GLint, GLsizei) {};
        gl.Clear = [](GLbitfield) {};
        draw();
        gl.DrawArrays = drawArrays;
        gl.Clear = clear;
    }

    void showSaveProblems() {
        if (m_launch.store().failedWrites() != m_failedWrites) {
            m_failedWrites = m_launch.store().failedWrites();
            m_renderer.setNotice("Progress not saved: " + m_launch.store().lastWriteError() +
                                 ". Playing on from the last save.");
        }
        const std::string saveError = web::takeSaveError();
        if (!saveError.empty())
            m_renderer.setNotice("Progress not saved in this browser (" + saveError +
                                 "). Playing on; it is tried again.");
    }

    void finish() {
        m_over = true;
        m_launch.store().requestSync(true);
        web::runDueSave();
        emscripten_cancel_main_loop();
    }

    MixerAudioOutput m_mixer;
    app::GameLaunch m_launch;
    Window m_window;
    FrameRenderer m_renderer;
    DesktopServices* m_services = nullptr;
    std::unique_ptr<PointerRouter> m_router;
    double m_last = -1, m_due = 0;
    int m_failedWrites = 0;
    bool m_drawDue = false, m_paused = false, m_over = false;
};

WebGame* g_game = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void holdfast_visibility(int hidden) {
    if (g_game) g_game->setHidden(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void holdfast_leave() {
    if (g_game) g_game->leave();
}

int main(int argc, char** argv) {
    app::ParseResult parsed = app::parseCommandLine(argc, argv);
    if (parsed.exit) return parsed.exitCode;
    const app::Options& options = parsed.options;
    // A scripted run plays to its end inside this call, as fast as it can, and writes its dump.
    if (options.headless) return app::runHeadless(options);

    app::LaunchConfig config = app::launchConfigOf(options);
    config.headless = false;
    // The game lives as long as the page; main returns and the browser calls its frames.
    g_game = new WebGame(config);
    if (const int status = g_game->start()) {
        delete g_game;
        g_game = nullptr;
        return status;
    }
    emscripten_set_main_loop([] { g_game->animationFrame(); }, 0, 0);
    return 0;
}
