// Programmer-error checks with a handler that tests and tools can replace.
#pragma once

namespace platform {

/// Called when an assertion fails; the default logs the failure and aborts.
using AssertHandler = void (*)(const char* expression, const char* file, int line);

/// Installs a new assertion handler and returns the previous one.
AssertHandler setAssertHandler(AssertHandler handler);

/// Reports a failed assertion through the current handler.
void assertFailed(const char* expression, const char* file, int line);

}  // namespace platform

/// Checks a programmer invariant; a failure goes to the replaceable handler.
#define HF_ASSERT(expr) ((expr) ? (void)0 : ::platform::assertFailed(#expr, __FILE__, __LINE__))
