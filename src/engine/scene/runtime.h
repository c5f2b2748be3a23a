// The engine's run of a scene: clock, input state and the one function that orders a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/event_recorder.h"

#include "platform/math.h"
#include "platform/scene.h"

namespace engine {

class LifecycleObserver;

/// How a run is set up.
struct RuntimeConfig {
    std::uint64_t seed = 1;          ///< seed of the game's random generator
    bool headless = true;            ///< headless runs step a simulated clock by exactly one fixed step
    float fixedStep = 1.0f / 60.0f;  ///< game time of one physics step
    platform::Vector2 screenSize{1080, 1920};  ///< screen size in pixels (headless: the reference canvas)
};

/// Primary pointer as delivered by the platform (window) or a script, before a frame consumes it.
struct PointerFeed {
    bool down = false;               ///< button or first touch currently pressed
    platform::Vector2 position;      ///< pixels, origin bottom left
    bool pressedThisFrame = false;   ///< a press happened since the last frame (even if already released)
    bool releasedThisFrame = false;  ///< a release happened since the last frame
};

/// State a concern keeps for one run (installed services, the assets in use, the settings store in
/// use): made on first use and destroyed with the runtime, after its scene.
class RunState {
  public:
    virtual ~RunState() = default;
};

/// Owns the scene, the clock and everything that lives for one run, and runs frames in the
/// documented order. One runtime runs at a time.
class Runtime {
  public:
    explicit Runtime(RuntimeConfig config = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime being run (null when none).
    static Runtime* current();

    /// This run's record of log lines, sounds, haptics and service calls.
    EventRecorder& recorder() { return m_recorder; }
    /// This run's state of type T, made on first use.
    template <class T>
    T& state() {
        for (auto& [type, s] : m_states)
            if (type == typeid(T)) return static_cast<T&>(*s);
        m_states.emplace_back(typeid(T), std::make_unique<T>());
        return static_cast<T&>(*m_states.back().second);
    }
    /// The observer of objects coming and going in this run (see lifecycle_observer.h), or null.
    LifecycleObserver* lifecycleObserver() const { return m_lifecycleObserver; }
    /// Installs it (null removes it); the caller keeps ownership.
    void setLifecycleObserver(LifecycleObserver* observer) { m_lifecycleObserver = observer; }
    /// True the first time `key` is asked in this run (warnings given once per run).
    bool firstTime(const std::string& key) { return m_once.insert(key).second; }

    /// The scene this runtime runs.
    platform::Scene& scene() { return *m_scene; }
    /// The scene Scene::current() answers: this runtime's, also while it is being torn down.
    platform::Scene* liveScene() const { return m_liveScene; }
    /// Runs one whole frame; headless runs advance the clock by exactly one fixed step.
    void runFrame();
    void runFrames(int n);
    /// Real seconds of the next frame when not headless (the window measures them).
    void setNextFrameRealDelta(double seconds) { m_nextRealDelta = seconds; }

    /// Pointer press at a screen position, applied at the next input step.
    void pointerDown(platform::Vector2 position);
    /// Pointer movement, applied at the next input step.
    void pointerMove(platform::Vector2 position);
    /// Pointer release, applied at the next input step.
    void pointerUp(platform::Vector2 position);
    /// Pointer release at the last known position.
    void pointerUp();
    /// Sends the application pause (true) or resume (false) hook to every active component.
    void applicationPause(bool paused);
    /// Sends the application quit hook to every active component.
    void applicationQuit();

    /// Called at the start of the input step (the window polls its events here; scripts feed events).
    void setInputSource(std::function<void(Runtime&)> source) { m_inputSource = std::move(source); }
    /// Called at the render step (window mode only).
    void setRenderer(std::function<void(Runtime&)> renderer) { m_renderer = std::move(renderer); }

    /// Screen size in pixels.
    platform::Vector2 screenSize() const { return m_config.screenSize; }
    /// Changes the screen size (window resized).
    void setScreenSize(platform::Vector2 size) { m_config.screenSize = size; }
    /// The configuration this runtime was made with.
    const RuntimeConfig& config() const { return m_config; }

    /// Clock state, read by platform::Time.
    struct Clock {
        double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0, realtime = 0;
        double timeScale = 1;
        double fixedAccumulator = 0;
        int frameCount = 0;
        int targetFrameRate = -1;
        float fixedStep = 1.0f / 60.0f;
    };
    Clock& clock() { return m_clock; }

    /// Primary pointer state of the frame being run, read by platform::Input.
    struct PointerState {
        bool wentDown = false, held = false, wentUp = false;
        bool onUi = false;  ///< the UI handled this frame's press or release
        platform::Vector2 position;
    };
    /// Pointer state of this frame.
    const PointerState& pointer() const { return m_pointer; }

  private:
    void advanceClock();
    void inputStep();

    RuntimeConfig m_config;
    // Declared before the scene, so the scene's teardown hooks still find them.
    std::vector<std::pair<std::type_index, std::unique_ptr<RunState>>> m_states;
    EventRecorder m_recorder;
    std::set<std::string> m_once;
    LifecycleObserver* m_lifecycleObserver = nullptr;
    std::unique_ptr<platform::Scene> m_scene;
    platform::Scene* m_liveScene = nullptr;
    Clock m_clock;
    PointerFeed m_feed;
    PointerState m_pointer;
    double m_nextRealDelta = 0;
    std::function<void(Runtime&)> m_inputSource;
    std::function<void(Runtime&)> m_renderer;
};

/// Records an event in the running runtime's recorder; dropped when no runtime runs.
void recordEvent(std::string kind, nlohmann::json fields);

}  // namespace engine
