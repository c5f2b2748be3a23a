// platform::Log on spdlog: one stderr console sink at info; every line also reaches the recorder.
#include <memory>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/core/log_capture.h"
#include "platform/log.h"

namespace platform {

namespace {

// Kept out of spdlog's registry so nothing else can replace or drop it, and never destroyed so
// that lines written during static teardown still have somewhere to go.
spdlog::logger& consoleLogger() {
    static auto* logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto* l = new spdlog::logger("holdfast", std::move(sink));
        l->set_pattern("%H:%M:%S.%e %^%-7l%$ %v");
        l->set_level(spdlog::level::info);
        l->flush_on(spdlog::level::info);
        return l;
    }();
    return *logger;
}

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
