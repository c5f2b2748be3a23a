// Where every log line goes besides the console: the event recorder (tests, state dump) and any
// live LogCapture.
#include "engine/core/log_capture.h"

#include <mutex>

#include "engine/core/event_recorder.h"

namespace engine {

namespace {

// The log is the process's: its console switch and captures outlive any run, and lines go to the
// recorder of the run in progress, if any.
struct LogState {
    std::mutex mutex;
    bool console = true;
    std::vector<LogCapture*> captures;
    EventRecorder* recorder = nullptr;
};

// Never destroyed: lines may still be written while other statics are torn down.
LogState& logState() {
    static auto* state = new LogState;
    return *state;
}

const char* levelName(platform::LogLevel level) {
    switch (level) {
        case platform::LogLevel::Warning:
            return "warning";
        case platform::LogLevel::Error:
            return "error";
        case platform::LogLevel::Info:
            break;
    }
    return "info";
}

}  // namespace

bool deliverLogLine(platform::LogLevel level, std::string_view text) {
    auto& state = logState();
    std::lock_guard lock(state.mutex);
    if (state.recorder)
        state.recorder->recordWith(
            "log", [&](EventWriter& w) { w.field("level", levelName(level)).field("text", text); });
    for (LogCapture* capture : state.captures) capture->m_lines.push_back({level, std::string(text)});
    return state.console;
}

void setLogRecorder(EventRecorder* recorder) {
    std::lock_guard lock(logState().mutex);
    logState().recorder = recorder;
}

void setConsoleLogging(bool enabled) {
    std::lock_guard lock(logState().mutex);
    logState().console = enabled;
}

bool consoleLogging() {
    std::lock_guard lock(logState().mutex);
    return logState().console;
}

LogCapture::LogCapture(bool quietConsole) {
    auto& state = logState();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
    if (quietConsole) {
        m_restoreConsole = true;
        m_previousConsole = state.console;
        state.console = false;
    }
}

LogCapture::~LogCapture() {
    auto& state = logState();
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
    if (m_restoreConsole) state.console = m_previousConsole;
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(logState().mutex);
    return m_lines;
}

bool LogCapture::contains(std::string_view needle, std::optional<platform::LogLevel> level) const {
    std::lock_guard lock(logState().mutex);
    for (const auto& line : m_lines)
        if ((!level || line.level == *level) && line.text.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(logState().mutex);
    m_lines.clear();
}

}  // namespace engine
