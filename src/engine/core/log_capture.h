// Test and tool hooks of the log: quieting the console and collecting the lines written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace engine {

/// Turns the console copy of log lines on or off; the event recorder receives every line regardless.
void setConsoleLogging(bool enabled);
/// True when log lines also go to the console (the default).
bool consoleLogging();

class EventRecorder;

/// The recorder that receives every log line (the running runtime's; null: none).
void setLogRecorder(EventRecorder* recorder);

/// Hands one written line to the event recorder and the live captures; returns whether the
/// console should show it too. Called by platform::Log for every line.
bool deliverLogLine(platform::LogLevel level, std::string_view text);

/// One line as it was written.
struct LogLine {
    platform::LogLevel level = platform::LogLevel::Info;  ///< severity
    std::string text;                                     ///< the text, module prefix included
};

/// Collects every log line written while it exists (unaffected by clearing the event recorder) and
/// optionally keeps the console quiet meanwhile.
class LogCapture {
  public:
    /// Starts collecting; with `quietConsole`, console output is off until destruction.
    explicit LogCapture(bool quietConsole = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The lines collected so far, in order.
    std::vector<LogLine> lines() const;
    /// True when some collected line contains `needle` (and has `level`, when given).
    bool contains(std::string_view needle, std::optional<platform::LogLevel> level = std::nullopt) const;
    /// Forgets the lines collected so far.
    void clear();

  private:
    friend bool deliverLogLine(platform::LogLevel level, std::string_view text);
    std::vector<LogLine> m_lines;
    bool m_restoreConsole = false;
    bool m_previousConsole = true;
};

}  // namespace engine
