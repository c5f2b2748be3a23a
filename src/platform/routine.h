// Timed routines: C++20 coroutines owned by a component and resumed by the frame loop at their waits.
//
//   Routine Door::Open() {
//       co_await WaitSeconds{1.0f};
//       co_await WaitUntil{[this] { return unlocked; }};
//   }
//   handle = startRoutine(Open());
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace platform {

class Component;

namespace detail {
struct RoutineState;
/// Keeps a component's storage alive while a routine running its member function exists.
std::shared_ptr<void> keepAliveOf(Component& component);
}  // namespace detail

/// Resumes in the next frame.
struct NextFrame {};
/// Resumes at the end of this frame, after rendering.
struct EndOfFrame {};
// The wait types have constructors on purpose: g++ 12 destroys aggregate temporaries of a co_await
// expression twice, which would double-free the std::function and shared_ptr members.

/// Resumes once this many seconds of game (scaled) time have passed.
struct WaitSeconds {
    /// Waits `s` seconds of game time.
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds = 0;
};
/// Resumes once this many seconds of real (unscaled) time have passed.
struct WaitRealSeconds {
    /// Waits `s` seconds of real time.
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds = 0;
};
/// Resumes when the condition holds: tested at once, then once per frame.
struct WaitUntil {
    /// Waits until `c` returns true.
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};

class RoutineHandle;

/// Resumes when another routine has finished (at once if it already has).
struct WaitRoutine;

/// The return type of a routine body.
class Routine {
  public:
    /// Coroutine promise; routines only ever await the wait types of this header.
    struct promise_type {
        promise_type() = default;
        /// Member routines of components keep their component's storage alive.
        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&&...) {
            if constexpr (std::is_base_of_v<Component, std::remove_cvref_t<Self>>)
                keepAlive = detail::keepAliveOf(self);
        }
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        /// Awaiter that records the wait on the routine's state and suspends unless it passes at once.
        struct Awaiter {
            promise_type* promise;
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(EndOfFrame);
        Awaiter await_transform(WaitSeconds);
        Awaiter await_transform(WaitRealSeconds);
        Awaiter await_transform(WaitUntil);
        Awaiter await_transform(const WaitRoutine&);

        std::shared_ptr<void> keepAlive;
        detail::RoutineState* state = nullptr;
    };

    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }
    /// Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> release() {
        auto h = m_handle;
        m_handle = {};
        return h;
    }

  private:
    explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

/// Refers to a started routine; reads as not running once it finished or was stopped.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    /// True while the routine has neither finished nor been stopped.
    bool running() const;
    /// True when this handle refers to a routine at all.
    bool valid() const { return static_cast<bool>(m_state); }
    /// Same routine.
    bool operator==(const RoutineHandle& o) const { return m_state == o.m_state; }
    /// Engine internals.
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : m_state(std::move(s)) {}
    /// Engine internals.
    const std::shared_ptr<detail::RoutineState>& state() const { return m_state; }

  private:
    std::shared_ptr<detail::RoutineState> m_state;
};

struct WaitRoutine {
    /// Waits until `r` has finished or was stopped.
    explicit WaitRoutine(RoutineHandle r) : routine(std::move(r)) {}
    /// The routine waited for.
    RoutineHandle routine;
};

}  // namespace platform
