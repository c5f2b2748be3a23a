// The frame loop. The order of one frame is written here once; docs/frame-order.md explains it.
#include "engine/scene/runtime.h"

#include <algorithm>

#include "engine/core/log_capture.h"
#include "engine/scene/scene_impl.h"
#include "platform/assert.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"

namespace engine {

namespace {
// The one runtime being run. Process-wide because game code reaches time, input, services and the
// scene through static platform calls with no context argument; everything of the run hangs off it.
Runtime* g_current = nullptr;
// Longest real frame the clock accepts, so a stall (debugger, minimised window) does not jump the game.
constexpr double MaxRealDelta = 0.1;
}  // namespace

Runtime::Runtime(RuntimeConfig config) : m_config(config) {
    HF_ASSERT(g_current == nullptr && "one runtime runs at a time");
    g_current = this;
    m_clock.fixedStep = config.fixedStep;
    platform::Random::setSeed(config.seed);
    setLogRecorder(&m_recorder);
    m_scene = std::make_unique<platform::Scene>();
    m_liveScene = m_scene.get();
}

Runtime::~Runtime() {
    // The scene stays current while it is torn down: its destroy hooks may still look things up.
    m_scene.reset();
    m_liveScene = nullptr;
    setLogRecorder(nullptr);
    g_current = nullptr;
}

Runtime* Runtime::current() {
    return g_current;
}

}  // namespace engine

// Once per run: the runtime keeps which warnings were given, so each new run warns afresh.
void platform::Log::warningOnce(std::string_view key, std::string_view text) {
    engine::Runtime* runtime = engine::Runtime::current();
    if (!runtime || runtime->firstTime(std::string(key))) warning(text);
}

namespace engine {

void recordEvent(std::string kind, nlohmann::json fields) {
    if (g_current) g_current->recorder().record(std::move(kind), std::move(fields));
}

void Runtime::advanceClock() {
    double real =
        m_config.headless ? double(m_clock.fixedStep) : std::clamp(m_nextRealDelta, 0.0, MaxRealDelta);
    m_clock.unscaledDeltaTime = real;
    m_clock.unscaledTime += real;
    m_clock.realtime += real;
    m_clock.deltaTime = real * m_clock.timeScale;
    m_clock.time += m_clock.deltaTime;
    ++m_clock.frameCount;
}

void Runtime::inputStep() {
    if (m_inputSource) m_inputSource(*this);
    m_pointer.wentDown = m_feed.pressedThisFrame;
    m_pointer.wentUp = m_feed.releasedThisFrame;
    m_pointer.held = m_feed.down;
    m_pointer.position = m_feed.position;
    m_feed.pressedThisFrame = false;
    m_feed.releasedThisFrame = false;
}

void Runtime::runFrame() {
    platform::Scene& scene = *m_scene;
    auto& impl = scene.impl();
    advanceClock();
    m_recorder.setFrame(m_clock.frameCount);

    // 1. Input, then UI events, before any update.
    inputStep();
    if (impl.ui) impl.ui->dispatchPointer();
    m_pointer.onUi = impl.ui && impl.ui->tookPointer();

    // 2. Physics: every fixed step of game time that is due.
    m_clock.fixedAccumulator += m_clock.deltaTime;
    const double step = m_clock.fixedStep;
    while (m_clock.fixedAccumulator + 1e-9 >= step) {
        m_clock.fixedAccumulator -= step;
        if (impl.physics) impl.physics->step(float(step));
    }

    // 3. First-frame hooks of components created since the last frame.
    SceneAccess::runStarts(scene);
    // 4. Update.
    SceneAccess::runUpdates(scene, false);
    // 5. Routines whose wait is over.
    impl.routines.resumeDue();
    // 6. Tweens.
    if (impl.tweens) impl.tweens->advance(float(m_clock.deltaTime));
    // 7. Animators and their events.
    if (impl.animation) impl.animation->advance(float(m_clock.deltaTime));
    // 8. Late update.
    SceneAccess::runUpdates(scene, true);
    // 9. Render (window mode only).
    if (!m_config.headless && m_renderer) m_renderer(*this);
    // 10. Routines waiting for the end of the frame.
    impl.routines.resumeEndOfFrame();
    // 11. Destruction requests that are due.
    SceneAccess::processDestroys(scene, m_clock.time);
}

void Runtime::runFrames(int n) {
    for (int i = 0; i < n; ++i) runFrame();
}

void Runtime::pointerDown(platform::Vector2 position) {
    m_feed.down = true;
    m_feed.pressedThisFrame = true;
    m_feed.position = position;
}

void Runtime::pointerMove(platform::Vector2 position) {
    m_feed.position = position;
}

void Runtime::pointerUp(platform::Vector2 position) {
    m_feed.position = position;
    pointerUp();
}

void Runtime::pointerUp() {
    if (!m_feed.down && !m_feed.pressedThisFrame) return;
    m_feed.down = false;
    m_feed.releasedThisFrame = true;
}

void Runtime::applicationPause(bool paused) {
    SceneAccess::broadcastPause(*m_scene, paused);
}

void Runtime::applicationQuit() {
    SceneAccess::broadcastQuit(*m_scene);
}

}  // namespace engine

namespace platform {

namespace {
engine::Runtime::Clock* clock() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt ? &rt->clock() : nullptr;
}
}  // namespace

float Time::time() {
    return clock() ? float(clock()->time) : 0.0f;
}
float Time::deltaTime() {
    return clock() ? float(clock()->deltaTime) : 0.0f;
}
float Time::unscaledTime() {
    return clock() ? float(clock()->unscaledTime) : 0.0f;
}
float Time::unscaledDeltaTime() {
    return clock() ? float(clock()->unscaledDeltaTime) : 0.0f;
}
float Time::realtimeSinceStartup() {
    return clock() ? float(clock()->realtime) : 0.0f;
}
float Time::timeScale() {
    return clock() ? float(clock()->timeScale) : 1.0f;
}
void Time::setTimeScale(float scale) {
    if (clock()) clock()->timeScale = std::max(0.0f, scale);
}
int Time::frameCount() {
    return clock() ? clock()->frameCount : 0;
}
int Time::targetFrameRate() {
    return clock() ? clock()->targetFrameRate : -1;
}
void Time::setTargetFrameRate(int fps) {
    if (clock()) clock()->targetFrameRate = fps;
}
float Time::fixedDeltaTime() {
    return clock() ? clock()->fixedStep : 1.0f / 60.0f;
}

bool Input::pointerWentDown() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt && rt->pointer().wentDown;
}
bool Input::pointerHeld() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt && rt->pointer().held;
}
bool Input::pointerWentUp() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt && rt->pointer().wentUp;
}
bool Input::pointerOnUi() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt && rt->pointer().onUi;
}
Vector3 Input::pointerPosition() {
    engine::Runtime* rt = engine::Runtime::current();
    if (!rt) return {};
    return {rt->pointer().position.x, rt->pointer().position.y, 0.0f};
}
Vector2 Input::screenSize() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt ? rt->screenSize() : Vector2{1080, 1920};
}

}  // namespace platform
