/*
 * Passes the engine's requests to the page's JavaScript functions and decides when a copy of the
 * save folder starts. `requestSave` notes that a copy is wanted, `runDueSave` starts it once it is
 * due, and the page reports the end through `holdfast_save_done`, which may ask for another. These
 * steps share one static SaveState; the remaining functions are thin calls that mostly turn an int
 * into a bool.
 */
#include "engine/web/page.h"

#include <emscripten.h>

#include <chrono>
#include <optional>
#include <utility>

namespace engine::web {

namespace {

using Clock = std::chrono::steady_clock;

// `error` is handed out once and then emptied, while `lastError` is overwritten by each finished
// copy, so a success clears it.
struct SaveState {
    std::optional<Clock::time_point> firstRequest;  // unsynced commits since then
    bool urgent = false;
    std::string error, lastError;
};

SaveState& state() {
    static SaveState s;
    return s;
}

}  // namespace

}  // namespace engine::web

// In page_library.js.
extern "C" {
void holdfast_start_save();
int holdfast_page_hidden();
int holdfast_page_leaving();
void holdfast_show_message(const char* text);
void holdfast_frame_shown(long frame);
int holdfast_lockstep_frames(long frame);
int holdfast_lockstep_draw();
int holdfast_vibrate(unsigned ms);
int holdfast_can_vibrate();
}

namespace engine::web {

void requestSave(bool urgent) {
    SaveState& s = state();
    // Later requests do not restart the clock, so steady commits cannot put the copy off: requests
    // at 0 and 400 ms still start it at 500 ms.
    if (!s.firstRequest) s.firstRequest = Clock::now();
    s.urgent |= urgent;
}

void runDueSave() {
    SaveState& s = state();
    if (!s.firstRequest) return;
    if (!s.urgent && Clock::now() - *s.firstRequest < std::chrono::milliseconds(StoreSaveDelayMs)) return;
    // Cleared before the copy starts, so a request made while it runs counts as a new one.
    s.firstRequest.reset();
    s.urgent = false;
    holdfast_start_save();
}

std::string takeSaveError() {
    return std::exchange(state().error, std::string());
}

std::string lastSaveError() {
    return state().lastError;
}

bool pageHidden() {
    return holdfast_page_hidden() != 0;
}

bool pageLeaving() {
    return holdfast_page_leaving() != 0;
}

int lockstepFrames(long frame) {
    return holdfast_lockstep_frames(frame);
}

bool lockstepDraw() {
    return holdfast_lockstep_draw() != 0;
}

void frameShown(long frame) {
    holdfast_frame_shown(frame);
}

void showMessage(const std::string& text) {
    holdfast_show_message(text.c_str());
}

bool canVibrate() {
    return holdfast_can_vibrate() != 0;
}

bool vibrate(unsigned ms) {
    return holdfast_vibrate(ms) != 0;
}

}  // namespace engine::web

// A null or empty `error` means success. A failed copy is asked for again without urgency, so it
// waits out the usual delay unless an urgent request is already pending.
extern "C" EMSCRIPTEN_KEEPALIVE void holdfast_save_done(const char* error, int again) {
    using namespace engine::web;
    SaveState& s = state();
    const std::string text = error ? error : "";
    s.lastError = text;
    if (!text.empty()) s.error = text;
    // Commits made while the copy ran are in memory only: copy again.
    if (again || !text.empty()) requestSave(!text.empty() ? false : true);
}
