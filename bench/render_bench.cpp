// CPU time of one rendered frame of play at 1080 x 1920 on the offscreen driver (Mesa's llvmpipe
// rasterises on the CPU, so the process CPU time covers the GPU work too): the frame loop, the 3D
// scene, the HUD and the house-ads banner, waited for with glFinish. Reported as the median of runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/log_capture.h"
#include "engine/data/loader.h"
#include "engine/desktop/window.h"
#include "engine/render/frame.h"
#include "engine/scene/runtime.h"
#include "engine/services/services.h"
#include "engine/services/store/memory_settings_store.h"
#include "engine/ui/ui_system.h"
#include "platform/camera.h"
#include "platform/materials.h"
#include "platform/particles.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

using namespace platform;

namespace {

constexpr int Width = 1080, Height = 1920;

// One GL context for every benchmark of the program.
engine::FrameRenderer* renderer() {
    // The window is declared before the renderer, so at exit the renderer is destroyed first,
    // while the window that it draws in still exists.
    static engine::Window window;
    static std::unique_ptr<engine::FrameRenderer> r;
    // When opening the window or init() fails, r stays empty: the caller gets null and must skip
    // its run, and the next call tries again.
    if (!r) {
        // The last argument 0 keeps a driver already named in the environment. This has to come
        // before window.open(), because SDL reads the variable when its video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::WindowConfig c;
        c.width = Width;
        c.height = Height;
        c.hidden = true;
        c.vsync = false;
        if (!window.open(c)) return nullptr;
        r = std::make_unique<engine::FrameRenderer>();
        if (!r->init()) r.reset();
    }
    return r.get();
}

SceneObject* meshObject(Scene& s, const char* name, MeshKind kind, Vector3 pos, Vector3 scale,
                        const MaterialPtr& m, SceneObject* parent = nullptr) {
    SceneObject* o = s.createObject(name, parent);
    o->transform().setPosition(pos);
    o->transform().setLocalScale(scale);
    auto* r = o->addComponent<MeshRenderer>();
    r->setMesh(kind);
    r->setSharedMaterial(m);
    return o;
}

MaterialPtr material(const char* name, Color c, const char* texture = "") {
    auto m = std::make_shared<Material>(name);
    m->setColor(c);
    m->setMainTexture(texture);
    return m;
}

// Both anchors are the same point, so the rectangle does not stretch with its parent: size is its
// full size and pos its offset from that point. Anchor {1, 1} with pos {-200, -100} lies 200 left
// of and 100 below the top right corner.
SceneObject* uiRect(Scene& s, SceneObject* parent, const char* name, Vector2 anchor, Vector2 pos,
                    Vector2 size) {
    SceneObject* o = s.createObject(name, parent);
    auto* r = o->addComponent<RectTransform>();
    r->setAnchorMin(anchor);
    r->setAnchorMax(anchor);
    r->setAnchoredPosition(pos);
    r->setSizeDelta(size);
    return o;
}

// A moment of play: the wall with arrows stuck in it, the climber on them, the crossbow on its
// platform, rising lava, a spark effect, and the HUD.
void buildPlay(Scene& s) {
    SceneObject* cam = s.createObject("Main Camera");
    cam->transform().setPosition({0, 6, -9});
    cam->transform().setRotation(Quaternion::Euler(12, 0, 0));
    cam->addComponent<Camera>();
    meshObject(s, "Wall", MeshKind::Box, {0, 20, 3}, {10, 40, 1},
               material("Bricks", {0.7f, 0.5f, 0.4f, 1}, "bricks"));
    const MaterialPtr wood = material("Wood", {0.6f, 0.4f, 0.2f, 1}, "wood");
    const MaterialPtr steel = material("Steel", {0.8f, 0.8f, 0.85f, 1});
    for (int i = 0; i < 40; ++i) {
        // Five columns and eight rows: i % 5 picks the column and the integer division i / 5 the
        // row. For i = 7 that is column 2, row 1, so x = 2 * 1.6 - 3.2 = 0 and y = 1 + 1.3 = 2.3;
        // the last, i = 39, lands at x 3.2, y 10.1.
        const Vector3 p{float(i % 5) * 1.6f - 3.2f, 1.0f + float(i / 5) * 1.3f, 2.3f};
        SceneObject* arrow = meshObject(s, "Arrow", MeshKind::Cylinder, p, {0.08f, 0.6f, 0.08f}, wood);
        // The quarter turn about x lays the upright cylinder along z, so that it points into the
        // wall.
        arrow->transform().setRotation(Quaternion::Euler(90, 0, 0));
        meshObject(s, "Tip", MeshKind::Cone, p + Vector3{0, 0, 0.6f}, {0.15f, 0.2f, 0.15f}, steel);
    }
    const MaterialPtr skin = material("Climber", {0.9f, 0.3f, 0.2f, 1});
    SceneObject* climber = meshObject(s, "Climber", MeshKind::Capsule, {0, 5, 2}, {0.5f, 0.6f, 0.5f}, skin);
    meshObject(s, "Head", MeshKind::Sphere, {0, 6, 2}, {0.45f, 0.45f, 0.45f}, skin, climber);
    for (float x : {-0.4f, 0.4f}) {
        meshObject(s, "Arm", MeshKind::Capsule, {x, 5.6f, 2}, {0.15f, 0.4f, 0.15f}, skin, climber);
        meshObject(s, "Leg", MeshKind::Capsule, {x * 0.5f, 4.2f, 2}, {0.18f, 0.45f, 0.18f}, skin, climber);
    }
    meshObject(s, "Platform", MeshKind::Box, {0, 2.5f, -4}, {3, 0.3f, 2},
               material("Metal", {0.4f, 0.4f, 0.45f, 1}, "grid"));
    meshObject(s, "Crossbow", MeshKind::Box, {0, 3, -4}, {1.2f, 0.2f, 0.3f}, wood);
    meshObject(s, "Lava", MeshKind::Quad, {0, 0.5f, 0}, {30, 30, 1},
               material("Lava", {1, 0.5f, 0.2f, 1}, "lava"))
        ->transform()
        .setRotation(Quaternion::Euler(90, 0, 0));
    SceneObject* fx = s.createObject("Sparks");
    fx->transform().setPosition({0, 5, 1.8f});
    auto* ps = fx->addComponent<ParticleSystem>();
    // With the steady 1/60 s steps of runFrames this makes about one new spark per frame.
    ps->setEmissionRateOverTime(60);
    ps->play();

    SceneObject* canvas = s.createObject("Canvas");
    canvas->addComponent<Canvas>();
    uiRect(s, canvas, "Coins", {1, 1}, {-200, -100}, {300, 100})->addComponent<Text>()->setText("1234");
    uiRect(s, canvas, "CoinIcon", {1, 1}, {-400, -100}, {90, 90})->addComponent<Image>()->setSprite("coin");
    auto* level = uiRect(s, canvas, "Level", {0.5f, 1}, {0, -120}, {600, 120})->addComponent<Text>();
    level->setText("LEVEL 7");
    level->setFontSize(80);
    auto* bar = uiRect(s, canvas, "Progress", {0.5f, 1}, {0, -230}, {700, 40})->addComponent<Image>();
    bar->setType(ImageType::Filled);
    bar->setFillAmount(0.4f);
    uiRect(s, canvas, "Pause", {0, 1}, {100, -100}, {110, 110})->addComponent<Image>()->setSprite("pause");
}

// Frames at a steady 60 per second of real time.
void runFrames(engine::Runtime& rt, int n) {
    for (int i = 0; i < n; ++i) {
        // Set anew before each frame, so game time moves on by 1/60 s however long the drawing
        // took, and the scene goes through the same steps on a slow machine as on a fast one.
        rt.setNextFrameRealDelta(1.0 / 60);
        rt.runFrame();
    }
}

// Draws every frame from here on and times one frame per iteration, after three to warm up.
void timeRenderedFrames(benchmark::State& state, engine::Runtime& rt, engine::FrameRenderer& r,
                        const engine::HouseAdsView* ads, std::optional<double> frameMilliseconds) {
    // The runtime keeps this function after the call returns. It holds the renderer by reference
    // and ads as a bare pointer, so both must live until the last frame has run.
    rt.setRenderer([&r, ads, frameMilliseconds](engine::Runtime& run) {
        r.render(run.scene(), Width, Height, ads, frameMilliseconds);
        // Without this wait, a frame's drawing could still be running when its iteration ends, and
        // its cost would fall on a later one.
        r.finish();
    });
    // These frames already go through the renderer set above, so work done only at the first draws
    // stays out of the timing.
    runFrames(rt, 3);
    for (auto _ : state) runFrames(rt, 1);
}

void BM_RenderedPlayFrame(benchmark::State& state) {
    engine::setConsoleLogging(false);
    // The benchmark library calls this function again for each repetition and while it looks for
    // an iteration count. The scene is built afresh each time; only the GL context is kept.
    engine::FrameRenderer* r = renderer();
    if (!r) {
        state.SkipWithError("no GL ES context from the offscreen driver");
        return;
    }
    engine::RuntimeConfig config;
    config.headless = false;
    config.screenSize = {float(Width), float(Height)};
    engine::Runtime rt(config);
    buildPlay(rt.scene());
    engine::HouseAdsView ads;
    ads.bannerVisible = true;
    // A fixed frame time, not a measured one, gives the renderer the same input in every run.
    timeRenderedFrames(state, rt, *r, &ads, 16.6);
    // Read after the loop, so both counters describe the last frame drawn. buildPlay makes 90 mesh
    // objects, 80 of them arrow shafts and tips.
    state.counters["meshes"] = r->sceneRenderer().drawnMeshes();
    state.counters["particles"] = r->sceneRenderer().drawnParticles();
}
// Process CPU time counts all threads; the default would count the main thread alone and miss the
// rasteriser's workers.
BENCHMARK(BM_RenderedPlayFrame)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The game's own design data, as the window shows it in play (after the start button).
void BM_RenderedDataFrame(benchmark::State& state) {
    engine::setConsoleLogging(false);
    engine::FrameRenderer* r = renderer();
    if (!r) {
        state.SkipWithError("no GL ES context from the offscreen driver");
        return;
    }
    // Declared outside the inner block so that it outlives the runtime, whose teardown may still
    // write settings.
    engine::MemorySettingsStore store;
    engine::RuntimeConfig config;
    config.headless = false;
    config.screenSize = {float(Width), float(Height)};
    {
        engine::Runtime rt(config);
        // Must come before loadData, whose created hooks read the player's progress from the
        // current store.
        platform::SettingsStore::setCurrent(&store);
        engine::Services::installRecording();
        engine::DataErrors errors;
        std::unique_ptr<engine::LoadedData> loaded = engine::loadData(HOLDFAST_DATA_DIR, rt.scene(), errors);
        if (!errors.empty()) {
            // SkipWithError does not leave the function, so the else branch is what keeps a failed
            // load from being played and timed.
            state.SkipWithError(errors.all().front().line().c_str());
        } else {
            loaded->activate();
            // Into play: the start button, when the data has one, then a moment of the level.
            for (SceneObject* root : rt.scene().rootObjects())
                if (SceneObject* start =
                        root->name() == "Canvas" ? root->findChild("Start Panel/Start Button") : nullptr)
                    if (auto* rect = start->getComponent<RectTransform>()) {
                        const Vector2 c = engine::UiSystem::screenCenterOf(*rect);
                        rt.pointerDown(c);
                        // One frame between press and release lets the game see the button held
                        // down; the release is then handled in the first of the frames below.
                        runFrames(rt, 1);
                        rt.pointerUp(c);
                    }
            // 40 frames are two thirds of a second of game time. No renderer is set yet, so they
            // are played without being drawn.
            runFrames(rt, 40);
            timeRenderedFrames(state, rt, *r, nullptr, std::nullopt);
        }
    }
}
BENCHMARK(BM_RenderedDataFrame)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
