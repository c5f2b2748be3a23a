/*
 * Maps the player's settings and progress to keys in the current settings store. Each call goes
 * straight to the store, and the getters hand over the default they want for a key with nothing
 * stored. The coin balance takes a longer path: the setter writes decimal text and then runs one
 * shared refresh hook, while the getter checks the stored kind, parses the text and turns a
 * failure into 0.
 */
#include "game/session/app_data.h"

#include <cctype>
#include <charconv>

#include "game/session/constants.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace game {

namespace {

// Function-local, so the hook exists at its first use whatever the order in which static objects
// are built. The returned reference lets the installer replace it in place.
std::function<void()>& refreshCoinsUIHook() {
    static std::function<void()> hook;
    return hook;
}

platform::SettingsStore& store() {
    return platform::SettingsStore::current();
}

// Decimal 64-bit text with optional surrounding blanks and sign, as the balance has always been written.
bool parseMoney(std::string_view text, std::int64_t& out) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // std::from_chars takes a minus but not a plus, so "+250" has to lose its sign to read as 250.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both checks are needed: "12abc" parses without an error but stops at the a, while a number
    // beyond 64 bits is consumed whole and reported only through ec.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

float AppData::Sound() {
    return store().getFloat(Constants::SoundStatePrefsTag, 1.0f);
}
void AppData::setSound(float value) {
    store().setFloat(Constants::SoundStatePrefsTag, value);
}

bool AppData::Vibration() {
    return store().getInt(Constants::VibrationPrefsTag, 1) == 1;
}
void AppData::setVibration(bool on) {
    store().setInt(Constants::VibrationPrefsTag, on ? 1 : 0);
}

bool AppData::isFirstRun() {
    return store().getInt(Constants::IsFirstRunPrefsTag, 1) == 1;
}
void AppData::setIsFirstRun(bool firstRun) {
    store().setInt(Constants::IsFirstRunPrefsTag, firstRun ? 1 : 0);
}

bool AppData::hintSeen(std::string_view key) {
    return store().getInt(key, 0) == 1;
}

void AppData::setHintSeen(std::string_view key) {
    store().setInt(key, 1);
}

int AppData::currentLevel() {
    return store().getInt(Constants::CurrentLevelPrefsTag, 1);
}
void AppData::setCurrentLevel(int level) {
    store().setInt(Constants::CurrentLevelPrefsTag, level);
}

std::int64_t AppData::currentMoney() {
    const std::optional<platform::StoredValue> stored = store().get(Constants::CurrentMoneyPrefsTag);
    if (stored && !std::holds_alternative<std::string>(*stored)) {
        // Only text is a balance; a number under the key is left alone for whoever repairs the store.
        const char* kind = std::holds_alternative<std::int32_t>(*stored) ? "an int" : "a float";
        platform::Log::warningOnce("[AppData] CurrentMoney kind",
                                   std::string("[AppData] stored CurrentMoney is ") + kind +
                                       ", not the decimal text of a balance; reading 0");
        return 0;
    }
    // A missing key becomes "0" and so passes the parse below without a warning.
    const std::string text = stored ? std::get<std::string>(*stored) : std::string("0");
    std::int64_t value = 0;
    if (parseMoney(text, value)) return value;
    // Warn once per bad text, not on every HUD refresh; the text stays for whoever repairs the store.
    platform::Log::warningOnce("[AppData] CurrentMoney " + text, "[AppData] stored CurrentMoney \"" + text +
                                                                     "\" is not a whole number; reading 0");
    return 0;
}

void AppData::setCurrentMoney(std::int64_t value) {
    // Stored before the hook runs, so a refresh that reads the balance back gets the new amount.
    store().setString(Constants::CurrentMoneyPrefsTag, std::to_string(value));
    if (auto hook = refreshCoinsUIHook()) hook();  // a copy: the HUD may replace the hook while refreshing
}

void AppData::setRefreshCoinsUIHook(std::function<void()> hook) {
    refreshCoinsUIHook() = std::move(hook);
}

std::string AppData::lastSelectedItemIndexKey(int tab) {
    return std::string(Constants::lastSelectedItemIndexPrefsTag) + std::to_string(tab);
}

std::string AppData::itemUnlockStatusKey(int tab, int item) {
    // Tab 2, item 13 gives "ItemUnlockStatus213". Flags already stored are found only while this
    // format stays the same.
    return std::string(Constants::ItemUnlockStatusPrefsTag) + std::to_string(tab) + std::to_string(item);
}

}  // namespace game
