// Writes of the SQLite store: batches commit together, a write that cannot be saved is retried,
// counted and leaves the store answering what the database holds, a refused file is kept exactly as
// found, and a sync puts everything into the database file itself.
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "engine/services/store/memory_settings_store.h"
#include "engine/services/store/sqlite_settings_store.h"

namespace fs = std::filesystem;
using engine::SqliteSettingsStore;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StoreWrites : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "holdfast-writes-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path file() const { return m_dir / "progress.sqlite3"; }
    std::unique_ptr<SqliteSettingsStore> open() {
        auto r = SqliteSettingsStore::open(file());
        EXPECT_TRUE(r.store) << r.error;
        return std::move(r.store);
    }
    // Another program's connection, holding the write lock while it lives.
    sqlite3* holdWriteLock(const char* extra = "") {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(db, (std::string(extra) + "BEGIN IMMEDIATE").c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
        return db;
    }
    static void release(sqlite3* db) {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }

    fs::path m_dir;
    engine::LogCapture m_log;
};

TEST_F(StoreWrites, ABatchIsSeenAtOnceAndCommitsWhenTheOutermostEnds) {
    engine::MemorySettingsStore memory;
    auto sqlite = open();
    for (platform::SettingsStore* s : {static_cast<platform::SettingsStore*>(&memory),
                                       static_cast<platform::SettingsStore*>(sqlite.get())}) {
        {
            platform::SettingsStore::Batch outer(*s);
            s->setString("CurrentMoney", "35");
            {
                platform::SettingsStore::Batch inner(*s);
                s->setInt("ItemUnlockStatus01", 1);
            }
            s->setInt("lastSelectedItemIndex0", 1);
            s->setInt("lastSelectedItemIndex0", 2);              // the last write of a key wins
            EXPECT_EQ(s->getString("CurrentMoney", "0"), "35");  // reads see the batch before it commits
        }
        EXPECT_EQ(s->getInt("ItemUnlockStatus01", 0), 1);
        EXPECT_EQ(s->getInt("lastSelectedItemIndex0", 0), 2);
    }
    sqlite.reset();
    auto again = open();
    EXPECT_EQ(again->getString("CurrentMoney", "0"), "35");
    EXPECT_EQ(again->getInt("ItemUnlockStatus01", 0), 1);
    EXPECT_EQ(again->getInt("lastSelectedItemIndex0", 0), 2);
}

TEST_F(StoreWrites, AWriteThatCannotBeSavedIsRetriedCountedAndTheStoreAnswersWhatTheDatabaseHolds) {
    auto store = open();
    store->setInt("CurrentLevel", 3);
    store->setString("CurrentMoney", "500");
    EXPECT_EQ(store->failedWrites(), 0);

    // Another program changes a key and keeps the write lock.
    sqlite3* other = holdWriteLock("UPDATE settings SET value = 7 WHERE key = 'CurrentLevel';");
    m_log.clear();
    store->setInt("CurrentLevel", 4);
    EXPECT_EQ(store->failedWrites(), 1);
    EXPECT_EQ(store->getInt("CurrentLevel", 0), 7);  // what the other program committed
    EXPECT_NE(store->lastWriteError().find("'CurrentLevel'"), std::string::npos) << store->lastWriteError();
    EXPECT_NE(store->lastWriteError().find(file().string()), std::string::npos);
    EXPECT_TRUE(m_log.contains("trying again", platform::LogLevel::Warning));
    EXPECT_TRUE(m_log.contains("[store]", platform::LogLevel::Error));

    {  // A purchase under the lock: none of its writes is kept, not even in memory.
        platform::SettingsStore::Batch purchase(*store);
        store->setString("CurrentMoney", "350");
        store->setInt("ItemUnlockStatus01", 1);
    }
    EXPECT_EQ(store->failedWrites(), 2);
    EXPECT_EQ(store->getString("CurrentMoney", "0"), "500");
    EXPECT_FALSE(store->hasKey("ItemUnlockStatus01"));

    release(other);
    store->setInt("CurrentLevel", 5);  // the lock is gone: saving works again
    EXPECT_EQ(store->failedWrites(), 2);
    store.reset();
    EXPECT_EQ(open()->getInt("CurrentLevel", 0), 5);
}

TEST_F(StoreWrites, AnotherProgramsDatabaseIsMovedAsideExactlyAsItWas) {
    // A sound database in rollback mode whose settings table is not the game's.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  db, "CREATE TABLE settings (name TEXT, setting BLOB); INSERT INTO settings VALUES ('a', 1)",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = readFile(file());
    ASSERT_EQ(before.substr(18, 2), std::string("\x01\x01", 2));  // rollback journal, not WAL

    auto result = SqliteSettingsStore::open(file());
    ASSERT_TRUE(result.store) << result.error;
    ASSERT_FALSE(result.movedAside.empty());
    EXPECT_EQ(readFile(result.movedAside), before);
    EXPECT_TRUE(m_log.contains("not this game's", platform::LogLevel::Warning));
}

TEST_F(StoreWrites, ASyncPutsEveryCommittedWriteIntoTheDatabaseFileItself) {
    auto store = open();
    store->setInt("CurrentLevel", 6);
    store->setString("CurrentMoney", "4294967296");
    EXPECT_TRUE(store->syncNow());
    // The database file alone, as a power cut that lost the log would leave it.
    const fs::path copy = m_dir / "copy.sqlite3";
    fs::copy_file(file(), copy);
    auto alone = SqliteSettingsStore::open(copy);
    ASSERT_TRUE(alone.store) << alone.error;
    EXPECT_EQ(alone.store->getInt("CurrentLevel", 0), 6);
    EXPECT_EQ(alone.store->getString("CurrentMoney", "0"), "4294967296");
}

TEST_F(StoreWrites, ACommitReachesTheDatabaseFileWithoutBeingAsked) {
    // Nobody asks for a sync: the syncer finds the commit on its own look, half a second later.
    auto store = open();
    store->setInt("CurrentLevel", 7);
    const fs::path copy = m_dir / "copy.sqlite3";
    int level = 0;
    for (int tries = 0; tries < 100 && level != 7; ++tries) {  // gives up after ten seconds
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The database file alone, as a power cut that lost the log would leave it.
        fs::remove(copy);
        fs::copy_file(file(), copy);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'CurrentLevel'", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            level = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    EXPECT_EQ(level, 7);
}

}  // namespace

TEST_F(StoreWrites, StoringAgainWhatIsStoredCommitsNothingYetAnotherProgramsChangeIsWrittenOver) {
    auto store = open();
    store->setInt("ItemUnlockStatus00", 1);
    store->setString("CurrentMoney", "500");
    ASSERT_TRUE(store->syncNow());  // the syncer's own commits are done

    // Under another program's write lock, a commit would fail: values stored again need none.
    sqlite3* other = holdWriteLock();
    store->setInt("ItemUnlockStatus00", 1);
    {
        platform::SettingsStore::Batch unlocks(*store);
        store->setInt("ItemUnlockStatus00", 0);
        store->setInt("ItemUnlockStatus00", 1);  // back to what is stored
        store->setString("CurrentMoney", "500");
    }
    EXPECT_EQ(store->failedWrites(), 0) << store->lastWriteError();
    {  // A real change in the batch still commits it whole, so it fails whole under the lock.
        platform::SettingsStore::Batch purchase(*store);
        store->setString("CurrentMoney", "500");
        store->setInt("ItemUnlockStatus01", 1);
    }
    EXPECT_EQ(store->failedWrites(), 1);
    EXPECT_FALSE(store->hasKey("ItemUnlockStatus01"));
    release(other);

    // Another program changes what the store last read: the same values written again are saved.
    other = holdWriteLock(
        "UPDATE settings SET value = 0 WHERE key = 'ItemUnlockStatus00';"
        "UPDATE settings SET value = '7' WHERE key = 'CurrentMoney';");
    release(other);
    store->setInt("ItemUnlockStatus00", 1);
    other = holdWriteLock("UPDATE settings SET value = '8' WHERE key = 'CurrentMoney';");
    release(other);
    {
        platform::SettingsStore::Batch batch(*store);
        store->setString("CurrentMoney", "7");  // what the store holds since its last read
        store->setInt("lastSelectedItemIndex0", 2);
    }
    EXPECT_EQ(store->failedWrites(), 1);
    store.reset();
    auto again = open();
    EXPECT_EQ(again->getInt("ItemUnlockStatus00", 0), 1);
    EXPECT_EQ(again->getString("CurrentMoney", "0"), "7");
    EXPECT_EQ(again->getInt("lastSelectedItemIndex0", 0), 2);
}
