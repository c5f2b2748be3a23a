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
            if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
                std::fprintf(stderr, "holdfast: --window-size %s: expected WIDTHxHEIGHT, e.g. 540x960\n",
                             size.c_str());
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

    // The window opens once the data, the script and the save folder are known to be good.
    Window window;
    WindowConfig wc;
    wc.width = options.width;
    wc.height = options.height;
    wc.fullscreen = options.fullscreen && !screenshotRun;
    wc.hidden = screenshotRun;
    wc.vsync = !screenshotRun;
    wc.needsDisplay = !screenshotRun;
    if (!window.open(wc)) {
        std::fprintf(stderr, "holdfast: %s (--headless runs without a window)\n", window.error().c_str());
        return 1;
    }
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
    bool quit = false, screenshotAsked = false;
    ScriptPlayer* player = launch.player();
    runtime.setInputSource([&](Runtime& rt) {
        const WindowEvents ev = window.pump(std::ref(router));
        if (ev.resized || rt.screenSize() != window.drawableSize()) rt.setScreenSize(window.drawableSize());
        quit |= ev.quit;
        screenshotAsked |= ev.screenshot;
        if (player) player->apply(rt);
    });

    // Smoothed frame time for the corner display of debug builds.
    double frameMs = 0;
    // A series takes `count` pictures, `every` frames apart, from frame `frames` on.
    const int pictures = screenshotRun ? std::max(1, options.count) : 0;
    const int step = options.every > 0 ? options.every : 1;
    int picturesTaken = 0;
    auto pictureDue = [&](Runtime& rt) {
        return picturesTaken < pictures &&
               int(rt.clock().frameCount) >= options.frames + picturesTaken * step;
    };
    int status = 0;
    auto draw = [&](Runtime& rt, bool takeAnyway = false) {
        const platform::Vector2 size = window.drawableSize();
        const int w = int(size.x), h = int(size.y);
        std::optional<double> shownMs;
#ifndef NDEBUG
        if (!screenshotRun) shownMs = frameMs;
#endif
        const HouseAdsView ads = services.ads.view();
        renderer.render(rt.scene(), w, h, &ads, shownMs);
        if (screenshotRun && !takeAnyway && !pictureDue(rt)) return;
        if (screenshotRun || screenshotAsked) {
            const fs::path file =
                screenshotRun ? fs::path(seriesFileName(options.screenshotFile, picturesTaken, pictures))
                              : screenshotName(launch.saveDir());
            const std::string error = writePng(readFramebuffer(w, h), file);
            if (error.empty())
                platform::Log::info("[screenshot] wrote " + file.string());
            else if (screenshotRun)
                status = 1;
            if (screenshotRun) ++picturesTaken;
            screenshotAsked = false;
        }
        if (!screenshotRun) window.present();
    };
    runtime.setRenderer([&](Runtime& rt) {
        // Screenshot runs draw every frame, so what moves on screen moves as in play, and write the
        // frames asked for.
        draw(rt);
    });

    using Clock = std::chrono::steady_clock;
    Clock::time_point frameStart = Clock::now();
    int failedWrites = 0;
    const int lastFrame = screenshotRun ? options.frames + (pictures - 1) * step : -1;
    while (!quit) {
        const Clock::time_point now = Clock::now();
        const double real = std::chrono::duration<double>(now - frameStart).count();
        frameStart = now;
        // Screenshot runs step like headless runs, so a picture after N frames is always the same one.
        runtime.setNextFrameRealDelta(screenshotRun ? double(runtime.clock().fixedStep) : real);
        frameMs = frameMs <= 0 ? real * 1000 : frameMs * 0.9 + real * 100;
        const bool goOn = launch.runFrame();
        if (launch.status() != 0) return launch.status();
        if (launch.store().failedWrites() != failedWrites) {
            failedWrites = launch.store().failedWrites();
            renderer.setNotice("Progress not saved: " + launch.store().lastWriteError() +
                               ". Playing on from the last save.");
        }
        // Nothing reads the recorded calls in a window run (no dump); keep a long session's memory flat.
        if (!screenshotRun && runtime.recorder().size() > 20000) runtime.recorder().clear();
        if (!goOn) break;
        if (lastFrame > 0 && runtime.clock().frameCount >= lastFrame) break;
        if (quit) break;
        if (window.paused()) {
            waitWhilePaused(runtime, window, mixer, launch.store(), quit);
            frameStart = Clock::now();
            continue;
        }
        paceFrame(window, frameStart, screenshotRun);
    }
    if (quit) runtime.applicationQuit();
    // The script stopped the run early: the pictures still due show its last frame.
    while (screenshotRun && picturesTaken < pictures && status == 0) draw(runtime, true);
    if (status != 0) return status;
    return launch.finish();
}

}  // namespace app
