#include "engine/scene/routine_scheduler.h"

#include <algorithm>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_impl.h"
#include "platform/log.h"

namespace platform {

using detail::RoutineState;
using detail::WaitKind;

namespace {

// Without a runtime this is 0, and since no requestFrame is then below the current frame,
// resumeDue() resumes nothing.
int currentFrame() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt ? rt->clock().frameCount : 0;
}

double currentGameTime() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt ? rt->clock().time : 0.0;
}

double currentRealTime() {
    engine::Runtime* rt = engine::Runtime::current();
    return rt ? rt->clock().realtime : 0.0;
}

// A routine that was stopped (possibly by itself) never passes another wait.
Routine::promise_type::Awaiter suspendWith(Routine::promise_type& p, WaitKind kind) {
    RoutineState* s = p.state;
    if (!s) return {&p, false};
    // None is never due in either pass, so a stopped routine that reaches a wait stays suspended
    // until its frame is freed.
    s->wait = s->stopped ? WaitKind::None : kind;
    s->requestFrame = currentFrame();
    return {&p, false};
}

}  // namespace

// The exception is swallowed here and does not reach the scheduler's resume(); the coroutine goes
// on to its final suspension and counts as done.
void Routine::promise_type::unhandled_exception() {
    Log::error("[routine] a routine ended with an exception");
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    return suspendWith(*this, WaitKind::NextFrame);
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(EndOfFrame) {
    return suspendWith(*this, WaitKind::EndOfFrame);
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitSeconds w) {
    auto a = suspendWith(*this, WaitKind::GameSeconds);
    // Game time grows by the scaled delta, so this wait stretches in slow motion and stands still
    // at time scale 0. A wait of 0.5 begun at 2.0 is due at 2.5.
    if (state) state->dueTime = currentGameTime() + double(w.seconds);
    return a;
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
    auto a = suspendWith(*this, WaitKind::RealSeconds);
    // Measured on the unscaled clock, so it runs out even while the time scale is 0.
    if (state) state->dueTime = currentRealTime() + double(w.seconds);
    return a;
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    // A condition that already holds, or an empty one, costs no frame. A stopped routine is kept
    // from this shortcut so that it still suspends.
    if (state && !state->stopped && (!w.condition || w.condition())) return {this, true};
    auto a = suspendWith(*this, WaitKind::Until);
    if (state) state->condition = std::move(w.condition);
    return a;
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(const WaitRoutine& w) {
    const auto& other = w.routine.state();
    if (state && !state->stopped && (!other || other->finished())) return {this, true};
    auto a = suspendWith(*this, WaitKind::Routine);
    // Sharing the awaited state keeps it readable after collect() has dropped it from the list.
    if (state) state->awaited = other;
    return a;
}

bool RoutineHandle::running() const {
    return m_state && !m_state->finished();
}

}  // namespace platform

namespace engine {

using platform::detail::RoutineState;
using platform::detail::WaitKind;

namespace {
// An unfinished routine's owner still exists: routines are stopped when their owner is destroyed.
bool ownerDoomed(const RoutineState& state) {
    // Both passes skip such a routine but leave it unfinished in the list; stopping it is left to
    // stopAllOf().
    return state.owner && SceneAccess::destructionPending(*state.owner);
}
}  // namespace

// A coroutine handle does not free its frame when it goes away, so the frames must be destroyed
// here.
RoutineScheduler::~RoutineScheduler() {
    stopAll();
}

platform::RoutineHandle RoutineScheduler::start(const platform::Component& owner, platform::Routine routine) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.release();
    if (!state->handle) return {};
    // Must be set before the body runs, because its first wait writes through this pointer.
    state->handle.promise().state = state.get();
    state->owner = &owner;
    state->order = m_nextOrder++;
    // Listed before the body runs, so a routine started inside that body comes after this one in
    // start order.
    m_routines.push_back(state);
    resume(*state);  // the body runs at once up to its first wait
    return platform::RoutineHandle(state);
}

void RoutineScheduler::resume(RoutineState& state) {
    // The state lives on the heap, owned by m_routines (which is only pruned when nothing runs), so this
    // reference survives the list growing while the body runs.
    if (state.finished() || !state.handle || state.running) return;
    // The old wait is cleared before the body goes on, since the body records its next wait during
    // the resumption.
    state.wait = WaitKind::None;
    state.condition = nullptr;
    state.awaited.reset();
    state.running = true;
    // Counts nesting, as a body may start another routine, which resumes inside this call.
    ++m_depth;
    state.handle.resume();
    --m_depth;
    state.running = false;
    if (state.handle.done()) state.done = true;
    // Also frees a routine that stopped itself: release() refused while `running` was set, so the
    // flag has to be cleared first.
    if (state.finished()) release(state);
}

void RoutineScheduler::release(RoutineState& state) {
    // Never free a frame whose body is on the call stack; it is freed when its resume returns.
    if (state.running || !state.handle) return;
    auto handle = state.handle;
    // Cleared before destroy(), because destructors in the frame may call back into the scheduler
    // and must not find the handle and free it twice.
    state.handle = {};
    state.wait = WaitKind::None;
    state.condition = nullptr;
    state.awaited.reset();
    handle.destroy();
}

void RoutineScheduler::stop(const platform::RoutineHandle& handle) {
    const auto& state = handle.state();
    if (!state || state->finished()) return;
    // Set before the frame is freed. If the body is running it continues to its next wait or its
    // end, and resume() then frees the frame.
    state->stopped = true;
    release(*state);
}

void RoutineScheduler::stopAllOf(const platform::Component* owner) {
    // Most components never start a routine (every destroyed preview dot, say): nothing to look for.
    if (!owner || !SceneAccess::hasOwnedRoutines(*owner)) return;
    // Of the others, most own no running routine by now: then nothing to copy.
    const auto owns = [owner](const auto& state) { return state->owner == owner && !state->finished(); };
    if (std::none_of(m_routines.begin(), m_routines.end(), owns)) return;
    // Copy: freeing a frame may run destructors that start or stop other routines.
    const auto routines = m_routines;
    for (const auto& state : routines)
        if (state->owner == owner && !state->finished()) {
            state->stopped = true;
            release(*state);
        }
}

void RoutineScheduler::stopAll() {
    // Destructors run by release() may start new routines, which land in the emptied list; the
    // loop repeats until a round adds none.
    while (!m_routines.empty()) {
        const auto routines = std::move(m_routines);
        m_routines.clear();
        for (const auto& state : routines) {
            if (!state->finished()) state->stopped = true;
            release(*state);
        }
    }
}

void RoutineScheduler::resumeDue() {
    // Read once, so the whole pass is judged by the same instant.
    const int frame = platform::currentFrame();
    const double gameTime = platform::currentGameTime();
    const double realTime = platform::currentRealTime();
    // Routines started during this pass are appended and wait for the next one.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count && i < m_routines.size(); ++i) {
        RoutineState& state = *m_routines[i];
        // A wait is first examined in the frame after it began, so even a wait of zero seconds
        // lasts until the next frame.
        if (state.finished() || state.running || state.requestFrame >= frame || ownerDoomed(state)) continue;
        bool due = false;
        switch (state.wait) {
            case WaitKind::NextFrame:
                due = true;
                break;
            case WaitKind::GameSeconds:
                // The small margin keeps rounding in the summed frame times from delaying the
                // routine by a frame.
                due = gameTime + 1e-9 >= state.dueTime;
                break;
            case WaitKind::RealSeconds:
                due = realTime + 1e-9 >= state.dueTime;
                break;
            case WaitKind::Until:
                due = !state.condition || state.condition();
                break;
            case WaitKind::Routine:
                // A routine that starts another and waits for it stands earlier in the list. If
                // the other finishes during this pass in frame 10, the waiting one was already
                // checked and goes on in frame 11.
                due = !state.awaited || state.awaited->finished();
                break;
            case WaitKind::None:
            case WaitKind::EndOfFrame:
                break;
        }
        // A condition may have stopped this routine.
        if (due && !state.finished()) resume(state);
    }
    collect();
}

// The starting frame is not tested here: a wait begun during frame 7's updates ends with frame 7.
// Each entry is visited once, so a body that waits for the end of the frame again resumes in the
// next one.
void RoutineScheduler::resumeEndOfFrame() {
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count && i < m_routines.size(); ++i) {
        RoutineState& state = *m_routines[i];
        if (!state.finished() && !state.running && state.wait == WaitKind::EndOfFrame && !ownerDoomed(state))
            resume(state);
    }
    collect();
}

void RoutineScheduler::collect() {
    if (m_depth != 0) return;
    bool any = false;
    for (const auto& state : m_routines)
        if (state->finished()) {
            release(*state);
            any = true;
        }
    // A finished state whose frame is not yet freed stays listed. Erasing keeps the others in
    // start order.
    if (any) std::erase_if(m_routines, [](const auto& s) { return s->finished() && !s->handle; });
}

// Finished states may still be listed until the next collect(), so the list's size would count too
// many.
std::size_t RoutineScheduler::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_routines.begin(), m_routines.end(), [](const auto& s) { return !s->finished(); }));
}

}  // namespace engine
