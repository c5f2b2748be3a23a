// The page's side of src/engine/web/page.cpp, linked into holdfast.js (--js-library).
mergeInto(LibraryManager.library, {
  // The copy of the save folder to IndexedDB: FS.syncfs writes every changed file of the IndexedDB
  // folders in one IndexedDB transaction, so the copy holds a whole commit or the one before it.
  // Returns at once; the result comes back through holdfast_save_done.
  holdfast_start_save: function () {
    if (Module.holdfastSaving) {
      Module.holdfastSaveAgain = true;
      return;
    }
    Module.holdfastSaving = true;
    // Counted for tests, which tell one copy from another by them.
    Module.holdfastCopiesStarted = (Module.holdfastCopiesStarted || 0) + 1;
    FS.syncfs(false, function (err) {
      Module.holdfastSaving = false;
      Module.holdfastCopiesDone = (Module.holdfastCopiesDone || 0) + 1;
      var again = Module.holdfastSaveAgain;
      Module.holdfastSaveAgain = false;
      var text = err ? String(err.message || err.name || err) : "";
      var ptr = allocateUTF8(text);
      Module._holdfast_save_done(ptr, again ? 1 : 0);
      _free(ptr);
      if (Module.onSaved) Module.onSaved(text);
    });
  },
  holdfast_page_hidden: function () {
    return document.visibilityState === "hidden" ? 1 : 0;
  },
  holdfast_page_leaving: function () {
    return Module.holdfastLeaving ? 1 : 0;
  },
  holdfast_show_message: function (text) {
    if (Module.showMessage) Module.showMessage(UTF8ToString(text));
  },
  // Lockstep (the page's ?lockstep, for tests in software-drawn browsers): the game runs only up to
  // Module.holdfastRunTo and draws only when Module.holdfastDrawNext is set. -1: play in real time.
  holdfast_lockstep_frames: function (frame) {
    if (!Module.holdfastLockstep) return -1;
    return Math.max(0, (Module.holdfastRunTo || 0) - frame);
  },
  holdfast_lockstep_draw: function () {
    if (!Module.holdfastLockstep) return 1;
    var draw = Module.holdfastDrawNext ? 1 : 0;
    Module.holdfastDrawNext = false;
    return draw;
  },
  // The game's frame count, for tests that wait for a frame before they touch.
  holdfast_frame_shown: function (frame) {
    Module.holdfastFrame = frame;
  },
  holdfast_vibrate: function (ms) {
    return navigator.vibrate && navigator.vibrate(ms) ? 1 : 0;
  },
  holdfast_can_vibrate: function () {
    return typeof navigator.vibrate === "function" ? 1 : 0;
  },
});
