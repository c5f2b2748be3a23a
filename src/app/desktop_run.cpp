#include "app/desktop_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "app/game_launch.h"
#include "engine/audio/mixer_output.h"
#include "engine/desktop/controller_rumble.h"
#include "engine/desktop/window.h"
#include "engine/desktop/window_pointer.h"
#include "engine/render/frame.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_draw.h"
#include "engine/scene/runtime.h"
#include "engine/services/services.h"
#include "platform/log.h"
#include "platform/time.h"

namespace app {

using namespace engine;

namespace fs = std::filesystem;

namespace {

// The window sizes --window-size takes, in pixels on either side.
constexpr int MinWindowSide = 16;
constexpr int MaxWindowSide = 8192;

// Minimised or in the background: game time stands still until the window comes back.
void waitWhilePaused(Runtime& runtime, Window& window, MixerAudioOutput& mixer, SqliteSettingsStore& store,
                     bool& quit) {
    runtime.applicationPause(true);
    mixer.pauseAll(true);
    // A paused game may never come back (the player switches the machine off): sync now.
    store.requestSync(true);
    while (window.paused() && !quit) {
        const WindowEvents ev = window.wait(100, [](PointerPhase, platform::Vector2) {});
        quit |= ev.quit;
    }
    if (quit) return;
    mixer.pauseAll(false);
    runtime.applicationPause(false);
}

// Vsync paces the frames and the game's frame rate caps them; without a rate of the game's the
// display's refresh rate does, since some drivers accept vsync and never wait.
void paceFrame(Window& window, std::chrono::steady_clock::time_point frameStart, bool screenshotRun) {
    using Clock = std::chrono::steady_clock;
    int target = platform::Time::targetFrameRate();
    if (target <= 0) target = window.refreshRate();
    if (target <= 0 || screenshotRun) return;
    const auto due =
        frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
    if (Clock::now() < due) std::this_thread::sleep_until(due);
}

}  // namespace

bool takeDesktopArguments(int& argc, char** argv, DesktopOptions& options) {
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string_view name, std::string& into) {
            if (a == name) {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "holdfast: %.*s needs a value\n", int(name.size()), name.data());
                    return -1;
                }
                into = argv[++i];
                return 1;
            }
            if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
                into = std::string(a.substr(name.size() + 1));
                return 1;
            }
            return 0;
        };
        std::string size, every, count;
        int took = value("--screenshot", options.screenshotFile);
        if (took == 0) took = value("--window-size", size);
        if (took == 0) took = value("--every", every);
        if (took == 0) took = value("--count", count);
        if (took < 0) return false;
        for (auto [text, into, name] :
             {std::tuple{&every, &options.every, "--every"}, std::tuple{&count, &options.count, "--count"}}) {
            if (text->empty()) continue;
            int n = 0;
            char rest = 0;
            if (std::sscanf(text->c_str(), "%d%c", &n, &rest) != 1 || n < 1 || n > 100000) {
                std::fprintf(stderr, "holdfast: %s %s: expected a whole number from 1 to 100000\n", name,
                             text->c_str());
                return false;
            }
            *into = n;
        }
        if (!size.empty()) {
            int w = 0, h = 0;
            if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2) {
                std::fprintf(stderr, "holdfast: --window-size %s: expected WIDTHxHEIGHT, e.g. 540x960\n",
                             size.c_str());
                return false;
            }
            if (w < MinWindowSide || h < MinWindowSide || w > MaxWindowSide || h > MaxWindowSide) {
                std::fprintf(
                    stderr,
                    "holdfast: --window-size %s: expected a width and a height from %d to %d pixels\n",
                    size.c_str(), MinWindowSide, MaxWindowSide);
                return false;
            }
            options.width = w;
            options.height = h;
        }
        if (took > 0) continue;
        if (a == "--fullscreen") {
            options.fullscreen = true;
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    return true;
}

std::string seriesFileName(const std::string& file, int index, int count) {
    if (count <= 1) return file;
    const fs::path path(file);
    const std::string stem = path.stem().string(),
                      ext = path.has_extension() ? path.extension().string() : ".png";
    return (path.parent_path() / fmt::format("{}-{:03}{}", stem, index, ext)).string();
}

namespace {

// The window opens once the data, the script and the save folder are known to be good.
bool openWindow(const DesktopOptions& options, Window& window) {
    const bool screenshotRun = !options.screenshotFile.empty();
    WindowConfig wc;
    wc.width = options.width;
    wc.height = options.height;
    wc.fullscreen = options.fullscreen && !screenshotRun;
    wc.hidden = screenshotRun;
    wc.vsync = !screenshotRun;
    wc.needsDisplay = !screenshotRun;
    if (window.open(wc)) return true;
    std::fprintf(stderr, "holdfast: %s (--headless runs without a window)\n", window.error().c_str());
    return false;
}

// Draws the frames of a window run: on screen, with a picture to the save folder when F12 asks, or,
// in a screenshot run, offscreen with the pictures asked for written to files.
class WindowFrames {
  public:
    WindowFrames(const DesktopOptions& options, Window& window, FrameRenderer& renderer, GameLaunch& launch,
                 DesktopServices& services)
        : m_options(options),
          m_window(window),
          m_renderer(renderer),
          m_launch(launch),
          m_services(services),
          m_screenshotRun(!options.screenshotFile.empty()),
          // A series takes `count` pictures, `every` frames apart, from frame `frames` on.
          m_pictures(m_screenshotRun ? std::max(1, options.count) : 0),
          m_step(options.every > 0 ? options.every : 1) {}

    bool screenshotRun() const { return m_screenshotRun; }
    // The frame after which a screenshot run has taken its last picture (-1: runs until quit).
    int lastFrame() const { return m_screenshotRun ? m_options.frames + (m_pictures - 1) * m_step : -1; }
    bool picturesMissing() const { return m_screenshotRun && m_taken < m_pictures; }
    // 1 once a picture could not be written.
    int status() const { return m_status; }
    void askScreenshot() { m_asked = true; }
    // Smoothed frame time for the corner display of debug builds.
    void timeFrame(double seconds) {
        m_frameMs = m_frameMs <= 0 ? seconds * 1000 : m_frameMs * 0.9 + seconds * 100;
    }

    void draw(Runtime& rt, bool takeAnyway = false) {
        const platform::Vector2 size = m_window.drawableSize();
        const int w = int(size.x), h = int(size.y);
        std::optional<double> shownMs;
#ifndef NDEBUG
        if (!m_screenshotRun) shownMs = m_frameMs;
#endif
        const HouseAdsView ads = m_services.ads.view();
        m_renderer.render(rt.scene(), w, h, &ads, shownMs);
        if (m_screenshotRun && !takeAnyway && !pictureDue(rt)) return;
        if (m_screenshotRun || m_asked) takePicture(w, h);
        if (!m_screenshotRun) m_window.present();
    }

  private:
    bool pictureDue(Runtime& rt) const {
        return m_taken < m_pictures && int(rt.clock().frameCount) >= m_options.frames + m_taken * m_step;
    }
    void takePicture(int w, int h) {
        const fs::path file = m_screenshotRun
                                  ? fs::path(seriesFileName(m_options.screenshotFile, m_taken, m_pictures))
                                  : screenshotName(m_launch.saveDir());
        const std::string error = writePng(readFramebuffer(w, h), file);
        if (error.empty())
            platform::Log::info("[screenshot] wrote " + file.string());
        else if (m_screenshotRun)
            m_status = 1;
        if (m_screenshotRun) ++m_taken;
        m_asked = false;
    }

    const DesktopOptions& m_options;
    Window& m_window;
    FrameRenderer& m_renderer;
    GameLaunch& m_launch;
    DesktopServices& m_services;
    const bool m_screenshotRun;
    const int m_pictures, m_step;
    int m_taken = 0, m_status = 0;
    bool m_asked = false;
    double m_frameMs = 0;
};

// Runs frames until the game, the player or the screenshots end the run; the launch's status when it
// stopped the run, else 0.
int playFrames(GameLaunch& launch, Window& window, MixerAudioOutput& mixer, FrameRenderer& renderer,
               WindowFrames& frames, bool& quit) {
    using Clock = std::chrono::steady_clock;
    Runtime& runtime = launch.runtime();
    Clock::time_point frameStart = Clock::now();
    int failedWrites = 0;
    while (!quit) {
        const Clock::time_point now = Clock::now();
        const double real = std::chrono::duration<double>(now - frameStart).count();
        frameStart = now;
        // Screenshot runs step like headless runs, so a picture after N frames is always the same one.
        runtime.setNextFrameRealDelta(frames.screenshotRun() ? double(runtime.clock().fixedStep) : real);
        frames.timeFrame(real);
        const bool goOn = launch.runFrame();
        if (launch.status() != 0) return launch.status();
        if (launch.store().failedWrites() != failedWrites) {
            failedWrites = launch.store().failedWrites();
            renderer.setNotice("Progress not saved: " + launch.store().lastWriteError() +
                               ". Playing on from the last save.");
        }
        // Nothing reads the recorded calls in a window run (no dump); keep a long session's memory flat.
        if (!frames.screenshotRun() && runtime.recorder().size() > 20000) runtime.recorder().clear();
        if (!goOn) break;
        if (frames.lastFrame() > 0 && runtime.clock().frameCount >= frames.lastFrame()) break;
        if (quit) break;
        if (window.paused()) {
            waitWhilePaused(runtime, window, mixer, launch.store(), quit);
            frameStart = Clock::now();
            continue;
        }
        paceFrame(window, frameStart, frames.screenshotRun());
    }
    return 0;
}

}  // namespace

int runDesktop(const DesktopOptions& options) {
    const bool screenshotRun = !options.screenshotFile.empty();
    // Pictures need no display and make no sound; the environment may still choose otherwise.
    if (screenshotRun) preferOffscreenDevices();

    LaunchConfig config = options.launch;
    config.headless = false;
    config.screenSize = {float(options.width), float(options.height)};
    if (screenshotRun)
        for (int i = 0, n = std::max(1, options.count); i < n; ++i)
            config.outputs.emplace_back("--screenshot", seriesFileName(options.screenshotFile, i, n));
    // Torn down in reverse: the renderer before its window, then the run (its teardown hooks may still
    // play sounds) before the mixer.
    MixerAudioOutput mixer;
    GameLaunch launch(config);
    if (const int status = launch.prepare()) return status;

    Window window;
    if (!openWindow(options, window)) return 1;
    FrameRenderer renderer;
    if (!renderer.init()) {
        std::fprintf(stderr, "holdfast: the renderer cannot run on this GL context\n");
        return 1;
    }
    Runtime& runtime = launch.runtime();
    runtime.setScreenSize(window.drawableSize());

    launch.installServices(ServiceBackEnds::Desktop);
    DesktopServices& services = *Services::desktop();
    services.java.setRumbleDevice(std::make_unique<ControllerRumble>());
    if (mixer.open()) platform::AudioOutput::setCurrent(&mixer);
    launch.activate();

    PointerRouter router(runtime, &services.ads, [&] { return window.drawableSize(); });
    WindowFrames frames(options, window, renderer, launch, services);
    bool quit = false;
    ScriptPlayer* player = launch.player();
    runtime.setInputSource([&](Runtime& rt) {
        const WindowEvents ev = window.pump(std::ref(router));
        if (ev.resized || rt.screenSize() != window.drawableSize()) rt.setScreenSize(window.drawableSize());
        quit |= ev.quit;
        if (ev.screenshot) frames.askScreenshot();
        if (player) player->apply(rt);
    });
    // Screenshot runs draw every frame, so what moves on screen moves as in play, and write the frames
    // asked for.
    runtime.setRenderer([&](Runtime& rt) { frames.draw(rt); });

    if (const int stopped = playFrames(launch, window, mixer, renderer, frames, quit)) return stopped;
    if (quit) runtime.applicationQuit();
    // The script stopped the run early: the pictures still due show its last frame.
    while (frames.picturesMissing() && frames.status() == 0) frames.draw(runtime, true);
    if (frames.status() != 0) return frames.status();
    return launch.finish();
}

}  // namespace app
