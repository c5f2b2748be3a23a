// Headless input scripts: store values written before the first frame, then pointer events, UI
// clicks by object path, operation calls, application events, store writes, time-scale changes,
// switching objects and components on or off, and ad service events, each at the input step of its frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/errors.h"
#include "engine/data/files.h"
#include "platform/ads.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/settings_store.h"

namespace engine {

class Runtime;

/// One scripted event.
struct ScriptEvent {
    /// What the event does.
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Click,
        Call,
        Pause,
        Resume,
        Quit,
        Store,
        TimeScale,
        Enable,
        Ads
    };
    Kind kind = Kind::PointerDown;
    int frame = 1;                              ///< frame (from 1) at whose input step it applies
    std::optional<platform::Vector2> position;  ///< pointer events: pixels, origin bottom left
    std::string path;                           ///< click, call and enable: object path
    std::string component;  ///< call: component type (empty: the one that has the operation);
                            ///< enable: the component to switch (empty: the object itself)
    std::string op;         ///< call: operation name
    Json arg;               ///< call: argument (null for none)
    std::vector<std::pair<std::string, platform::StoredValue>> store;  ///< store: values to write
    float timeScale = 1;  ///< timeScale: the new global time scale
    bool value = true;    ///< enable: on or off
    platform::AdEvent adEvent = platform::AdEvent::InterstitialAdCompleted;  ///< ads: the event to raise
    std::string pointer;  ///< JSON pointer of the event in the script
};

/// Largest time scale a script may set (each frame runs that many physics steps).
inline constexpr float MaxScriptTimeScale = 100.0f;

/// A parsed input script.
struct InputScript {
    std::string file;                   ///< how errors name the script
    std::optional<std::uint64_t> seed;  ///< the seed the script was made with (a replay needs the same draws)
    std::vector<std::pair<std::string, platform::StoredValue>> store;  ///< values written before frame 1
    std::vector<ScriptEvent> events;                                   ///< in script order
};

/// Reads a script file; every problem goes to `errors` (the script is unusable when any was added).
InputScript readInputScript(const std::filesystem::path& file, DataErrors& errors);
/// Reads a script already parsed; `file` names it in errors.
InputScript parseInputScript(const Json& doc, const std::string& file, DataErrors& errors);

/// Plays a script into a runtime: install it as the runtime's input source.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(InputScript script);

    /// Writes the script's store values.
    void writeStore(platform::SettingsStore& store) const;
    /// Adds events to play (a frame already run is never played).
    void add(const std::vector<ScriptEvent>& events);
    /// The script as read, with the events added since.
    const InputScript& script() const { return m_script; }
    /// Applies the events of the runtime's current frame (call from the input step).
    void apply(Runtime& runtime);
    /// Problems met while playing (object or operation missing), one line each.
    const DataErrors& errors() const { return m_errors; }
    /// True once a quit event ran or a problem was met: the run should stop after this frame.
    bool stopRequested() const { return m_stop; }

  private:
    void run(Runtime& runtime, const ScriptEvent& event);
    void enable(platform::SceneObject& object, const ScriptEvent& event);
    void click(Runtime& runtime, platform::SceneObject& object, const ScriptEvent& event);
    void call(platform::SceneObject& object, const ScriptEvent& event);
    void raiseAdEvent(const ScriptEvent& event);
    void fail(const ScriptEvent& event, std::string message);

    InputScript m_script;
    std::vector<std::pair<int, platform::Vector2>> m_releases;  // click releases due at a frame
    DataErrors m_errors;
    bool m_stop = false;
};

}  // namespace engine
