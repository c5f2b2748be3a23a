// The assertion handler: by default a failed check is logged and the process aborts; tests swap in
// a handler that records instead.
#include <atomic>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/assert.h"
#include "platform/log.h"

namespace platform {

namespace {

void defaultHandler(const char* expression, const char* file, int line) {
    Log::error(
        fmt::format("[assert] {} failed at {}:{}", expression ? expression : "?", file ? file : "?", line));
    std::abort();
}

std::atomic<AssertHandler> g_handler{&defaultHandler};

}  // namespace

AssertHandler setAssertHandler(AssertHandler handler) {
    return g_handler.exchange(handler ? handler : &defaultHandler);
}

void assertFailed(const char* expression, const char* file, int line) {
    g_handler.load()(expression, file, line);
}

}  // namespace platform
