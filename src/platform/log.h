// Plain text log lines at three levels, for the game and the engine alike.
#pragma once

#include <string_view>

namespace platform {

/// Severity of a log line.
enum class LogLevel { Info, Warning, Error };

/// The engine's log; engine modules prefix their lines with their name in brackets.
struct Log {
    /// Writes an info line.
    static void info(std::string_view text);
    /// Writes a warning line.
    static void warning(std::string_view text);
    /// Writes a warning line the first time `key` is given in this run (a repeated fault, one line).
    static void warningOnce(std::string_view key, std::string_view text);
    /// Writes an error line.
    static void error(std::string_view text);
    /// Writes a line at the given level.
    static void write(LogLevel level, std::string_view text);
};

}  // namespace platform
