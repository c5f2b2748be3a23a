// What the engine reaches of the page it runs in: the save folder kept in IndexedDB, the page's
// visibility, its vibrations and the words the page shows. Only the browser build has this concern.
#pragma once

#include <string>

namespace engine::web {

/// The folder the page keeps in IndexedDB (mounted and read back by the page before main starts).
constexpr const char* SaveDir = "/save";

/// Asks for the save folder to be copied to IndexedDB: within StoreSaveDelayMs of the first request
/// since the last copy, or at the next frame when `urgent`.
void requestSave(bool urgent);
/// Runs between frames: starts the copy that is due (one at a time; a request made meanwhile gets a
/// copy of its own after it).
void runDueSave();
/// The error of a copy that failed since the last call (empty when none did).
std::string takeSaveError();
/// The error of the last copy, kept until a copy succeeds (the red band shows it meanwhile).
std::string lastSaveError();

/// How long after the first unsynced commit the copy starts.
constexpr int StoreSaveDelayMs = 500;

/// True while the page is hidden (another tab, the phone locked).
bool pageHidden();
/// True once the page is being left (pagehide).
bool pageLeaving();
/// Under the page's lockstep (tests): how many frames the game may run now; -1 without lockstep.
int lockstepFrames(long frame);
/// Under the page's lockstep: whether this animation frame draws (always true without lockstep).
bool lockstepDraw();
/// Tells the page the game's frame count after an animation frame (Module.holdfastFrame).
void frameShown(long frame);
/// Shows a message over the canvas (a refused start, an error) and logs it.
void showMessage(const std::string& text);
/// Whether the browser has navigator.vibrate (phones' Chrome and Firefox; not Safari, not desktops).
bool canVibrate();
/// Starts a vibration of `ms` (0 stops one); false when the browser refuses it.
bool vibrate(unsigned ms);

}  // namespace engine::web
