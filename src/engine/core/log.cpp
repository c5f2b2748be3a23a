// platform::Log on spdlog: one stderr console sink at info; every line also reaches the recorder.
#include <memory>
#include <string_view>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/core/log_capture.h"
#include "platform/log.h"

namespace platform {

namespace {

constexpr const char* LinePattern = "%H:%M:%S.%e %^%-7l%$ %v";

// Takes a line through the logger with the sink shut, and through a formatter like the sink's, so
// that the library's first-call costs (binding its symbols, reading the time zone) are paid at
// start-up rather than by the first line of play.
void rehearse(spdlog::logger& logger) {
    spdlog::sinks::sink& sink = *logger.sinks().front();
    sink.set_level(spdlog::level::off);
    const std::string_view text = "rehearsal";
    logger.log(spdlog::level::info, "{}", text);
    sink.set_level(spdlog::level::trace);
    spdlog::pattern_formatter formatter(LinePattern);
    spdlog::memory_buf_t line;
    formatter.format(spdlog::details::log_msg("holdfast", spdlog::level::info, text), line);
}

// Kept out of spdlog's registry so nothing else can replace or drop it, and never destroyed so
// that lines written during static teardown still have somewhere to go.
spdlog::logger& consoleLogger() {
    static auto* logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto* l = new spdlog::logger("holdfast", std::move(sink));
        l->set_pattern(LinePattern);
        l->set_level(spdlog::level::info);
        l->flush_on(spdlog::level::info);
        rehearse(*l);
        return l;
    }();
    return *logger;
}

// Built before main: the first line of a run (often in the middle of play) then costs what any
// other line costs.
[[maybe_unused]] const bool consoleReady = (consoleLogger(), true);

spdlog::level::level_enum toSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Info:
            break;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    if (engine::deliverLogLine(level, text)) consoleLogger().log(toSpdlog(level), "{}", text);
}

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}

void Log::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}

void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}

}  // namespace platform
