// Runs the timed routines of one scene: starts them, resumes them at their waits, stops them safely.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/handle.h"
#include "platform/routine.h"

namespace platform {
class Component;
}

namespace platform::detail {

/// What a suspended routine waits for.
enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until, Routine };

/// Book-keeping of one started routine.
struct RoutineState {
    std::coroutine_handle<Routine::promise_type> handle;
    const Component* owner = nullptr;  // identity only; routines end with their owner
    std::uint64_t order = 0;           // start order, the order of resumption
    WaitKind wait = WaitKind::None;
    int requestFrame = 0;  // frame in which the current wait began
    double dueTime = 0;    // for second waits
    std::function<bool()> condition;
    std::shared_ptr<RoutineState> awaited;
    bool running = false;  // its body is on the call stack right now
    bool stopped = false;
    bool done = false;
    bool finished() const { return done || stopped; }
};

}  // namespace platform::detail

namespace engine {

/// The routines of one scene in start order.
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts a routine owned by `owner`, running its body at once up to its first wait.
    platform::RoutineHandle start(const platform::Component& owner, platform::Routine routine);
    /// Stops one routine; it is never resumed.
    void stop(const platform::RoutineHandle& handle);
    /// Stops every routine owned by `owner`.
    void stopAllOf(const platform::Component* owner);
    /// Resumes the routines whose wait is over (frame step 5), in start order.
    void resumeDue();
    /// Resumes the routines waiting for the end of the frame (frame step 10).
    void resumeEndOfFrame();
    /// Stops everything (scene teardown).
    void stopAll();
    /// Routines that have neither finished nor been stopped.
    std::size_t activeCount() const;

  private:
    void resume(platform::detail::RoutineState& state);
    void release(platform::detail::RoutineState& state);
    void collect();

    std::vector<std::shared_ptr<platform::detail::RoutineState>> m_routines;
    std::uint64_t m_nextOrder = 1;
    int m_depth = 0;  // nesting of resumptions; frames are only freed when nothing runs
};

}  // namespace engine
