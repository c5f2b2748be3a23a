// The player's progress as properties that read and write the settings store directly, with nothing
// cached: a value written anywhere is what the next read sees everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace game {

/// Level, coin balance, sound and vibration switches, the first-run flag and the first-time hints.
class AppData {
  public:
    /// Sound switch: on when greater than 0 (the settings panel negates it). Default 1.
    static float Sound();
    /// Stores the sound switch.
    static void setSound(float value);

    /// Vibration switch: true exactly when the stored int is 1. Default true.
    static bool Vibration();
    /// Stores 1 or 0.
    static void setVibration(bool on);

    /// True until the player taps during the aiming tutorial: stored int is 1. Default true.
    static bool isFirstRun();
    /// Stores 1 or 0.
    static void setIsFirstRun(bool firstRun);

    /// True once a first-time hint stored under `key` (LavaHintPrefsTag, PickUpHintPrefsTag) has been
    /// shown: stored int is 1. Default false.
    static bool hintSeen(std::string_view key);
    /// Stores 1: the hint is not shown again.
    static void setHintSeen(std::string_view key);

    /// 1-based number of the level to play next. Default 1.
    static int currentLevel();
    /// Stores the level number.
    static void setCurrentLevel(int level);

    /// Coin balance, kept as decimal text because it outgrows the store's 32-bit int. Default 0; text
    /// that does not parse (only a damaged store holds such) reads as 0, logs one warning and is kept.
    static std::int64_t currentMoney();
    /// Stores the balance as decimal text, then refreshes the HUD's coin texts (also when unchanged).
    static void setCurrentMoney(std::int64_t value);

    /// The HUD refresh the balance setter calls. The session manager installs its HUD's RefreshCoinsUI
    /// here when it is created and clears it when it goes; while none is set the setter only stores.
    static void setRefreshCoinsUIHook(std::function<void()> hook);

    /// Key of a shop tab's selected item: "lastSelectedItemIndex" + tab number.
    static std::string lastSelectedItemIndexKey(int tab);
    /// Key of a shop item's owned flag: "ItemUnlockStatus" + tab number + item index.
    static std::string itemUnlockStatusKey(int tab, int item);
};

}  // namespace game
