// Stored settings: defaults of a fresh store, encodings, the balance as text and its HUD refresh, the
// composite keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "engine/services/store/memory_settings_store.h"
#include "game/session/app_data.h"
#include "game/session/constants.h"

using game::AppData;

namespace {

// Checks the settings accessors from both sides: some tests write through AppData and look at the
// raw store, others plant raw values and read them back through AppData. That pins the stored form
// as well as the value. The store belongs to the test object, so each test starts without entries.
class AppDataTest : public ::testing::Test {
  protected:
    AppDataTest() { platform::SettingsStore::setCurrent(&store); }
    // The current store and the coins hook outlive a test, so both are cleared here while the
    // store member still exists; a hook may also hold references to a test's locals.
    ~AppDataTest() override {
        AppData::setRefreshCoinsUIHook(nullptr);
        platform::SettingsStore::setCurrent(nullptr);
    }
    engine::Runtime rt;
    engine::MemorySettingsStore store;
};

TEST_F(AppDataTest, FreshStoreReadsAsANewPlayer) {
    EXPECT_EQ(AppData::currentLevel(), 1);
    EXPECT_EQ(AppData::currentMoney(), 0);
    EXPECT_FLOAT_EQ(AppData::Sound(), 1.0f);
    EXPECT_TRUE(AppData::Vibration());
    EXPECT_TRUE(AppData::isFirstRun());
    EXPECT_TRUE(store.entries().empty()) << "reads never write";
}

TEST_F(AppDataTest, BalanceIsDecimalTextAndRoundTripsBeyond32Bits) {
    // 2147483648 is one more than a signed 32-bit int can hold; the two limits cover the longest
    // texts, with and without a sign.
    for (std::int64_t v :
         {std::int64_t(2'147'483'648), std::int64_t(-7), std::numeric_limits<std::int64_t>::max(),
          std::numeric_limits<std::int64_t>::min()}) {
        AppData::setCurrentMoney(v);
        EXPECT_EQ(AppData::currentMoney(), v);
        EXPECT_EQ(store.getString("CurrentMoney", ""), std::to_string(v));
    }
}

TEST_F(AppDataTest, EveryBalanceWriteRefreshesTheCoinsEvenWhenUnchanged) {
    int refreshes = 0;
    // Starts at a value that no write here produces, so reading 40 later proves the hook ran after
    // the store was updated.
    std::int64_t seen = -1;
    AppData::setRefreshCoinsUIHook([&] {
        ++refreshes;
        seen = AppData::currentMoney();  // the new value is stored before the refresh
    });
    AppData::setCurrentMoney(40);
    AppData::setCurrentMoney(AppData::currentMoney() + 0);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(seen, 40);
    AppData::setRefreshCoinsUIHook(nullptr);
    AppData::setCurrentMoney(41);  // no HUD: stored only
    EXPECT_EQ(AppData::currentMoney(), 41);
}

TEST_F(AppDataTest, UnreadableBalanceReadsZeroWarnsOnceAndIsKept) {
    // Trailing letters, no digits, a number beyond 64 bits and a fraction: none may be read in
    // part, so "12abc" gives 0 and not 12.
    for (const char* bad : {"12abc", "", "99999999999999999999", "1.5"}) {
        SCOPED_TRACE(bad);
        // A new capture for each text: two reads of one bad text must log one line, and the next
        // bad text must warn again.
        engine::LogCapture logs;
        store.setString("CurrentMoney", bad);
        EXPECT_EQ(AppData::currentMoney(), 0);
        EXPECT_EQ(AppData::currentMoney(), 0);
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.lines()[0].level, platform::LogLevel::Warning);
        // The fallback "?" differs from all the bad texts, so a deleted key would not pass for the
        // stored empty one.
        EXPECT_EQ(store.getString("CurrentMoney", "?"), bad);
    }
    store.setString("CurrentMoney", " +25 ");
    EXPECT_EQ(AppData::currentMoney(), 25);
}

TEST_F(AppDataTest, FlagsReadTrueOnlyForOne) {
    for (auto [key, read] :
         {std::pair{"Vibration", &AppData::Vibration}, std::pair{"FirstRun", &AppData::isFirstRun}}) {
        SCOPED_TRACE(key);
        // 2 and -1 would count as true in a plain non-zero test.
        for (int stored : {2, 0, -1}) {
            store.setInt(key, stored);
            EXPECT_FALSE(read());
        }
        store.setInt(key, 1);
        EXPECT_TRUE(read());
    }
    // 2 reads as false, so the toggle writes 1, not 0.
    store.setInt("Vibration", 2);
    AppData::setVibration(!AppData::Vibration());
    EXPECT_EQ(store.getInt("Vibration", -5), 1);
    AppData::setIsFirstRun(false);
    EXPECT_EQ(store.getInt("FirstRun", -5), 0);
}

TEST_F(AppDataTest, SoundZeroIsOffAndStaysOffWhenNegated) {
    AppData::setSound(0.0f);
    EXPECT_FALSE(AppData::Sound() > 0);
    // Negating 0.0f gives -0.0f, which is still not above zero, so toggling by sign cannot turn a
    // zero volume on.
    AppData::setSound(-AppData::Sound());
    EXPECT_FALSE(AppData::Sound() > 0);
    AppData::setSound(-1.0f);
    AppData::setSound(-AppData::Sound());
    EXPECT_FLOAT_EQ(AppData::Sound(), 1.0f);
}

TEST_F(AppDataTest, LevelIsAPlainInt) {
    AppData::setCurrentLevel(AppData::currentLevel() + 1);
    EXPECT_EQ(store.getInt("CurrentLevel", 0), 2);
}

TEST_F(AppDataTest, CompositeKeysAreConcatenatedDecimals) {
    EXPECT_EQ(AppData::lastSelectedItemIndexKey(2), "lastSelectedItemIndex2");
    // The two numbers follow each other without a separator: 1 and 10 give "110".
    EXPECT_EQ(AppData::itemUnlockStatusKey(1, 10), "ItemUnlockStatus110");
    EXPECT_EQ(AppData::itemUnlockStatusKey(1, 11), "ItemUnlockStatus111");
    EXPECT_EQ(AppData::itemUnlockStatusKey(0, 0), "ItemUnlockStatus00");
    EXPECT_EQ(game::Constants::UseAdsRemoteSetting, "UseAds");
}

}  // namespace
