// The player's progress on disk: one SQLite file (WAL mode) in the save folder, one row per key. Reads
// are answered from memory: the store keeps what the database holds (write-through).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/store/save_dir.h"
#include "engine/services/store/stored_values.h"
#include "platform/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteSettingsStore;
class StoreSyncer;

/// Outcome of opening the store.
struct StoreOpenResult {
    std::unique_ptr<SqliteSettingsStore> store;  ///< null when no store could be opened
    std::string error;                           ///< why `store` is null
    std::filesystem::path movedAside;            ///< where an unusable old file was moved (empty if none)
};

/// Settings kept in an SQLite database; every write (or batch) is committed before the call returns.
class SqliteSettingsStore : public platform::SettingsStore {
  public:
    /// Name of the store's file inside the save folder.
    static constexpr std::string_view FileName = "progress.sqlite3";
    /// Tries per commit before a write counts as failed.
    static constexpr int WriteAttempts = 3;

    /// Opens (or creates, 0600) the store at `file`. Only a file that fails its integrity check or is
    /// not this game's database is renamed to `<file>.damaged-<UTC time>` (with its -wal/-shm,
    /// untouched), with a warning, and a fresh store begins. Any other failure (no permission, disk
    /// full, a lock held elsewhere) is an error naming the file, and nothing is touched.
    static StoreOpenResult open(const std::filesystem::path& file);
    /// open() of FileName inside `folder`.
    static StoreOpenResult openInFolder(const std::filesystem::path& folder);

    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    std::int32_t getInt(std::string_view key, std::int32_t fallback) const override;
    float getFloat(std::string_view key, float fallback) const override;
    std::string getString(std::string_view key, std::string_view fallback) const override;
    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    std::optional<platform::StoredValue> get(std::string_view key) const override;
    std::vector<std::pair<std::string, platform::StoredValue>> entries() const override;
    void beginBatch() override;
    void endBatch() override;

    /// Writes that failed since the store was opened: commits that failed after every try, disk syncs
    /// that failed twice, and the store's file found removed, replaced or cut short (after which every
    /// write fails). Takes in what the syncer found since the last call (cheap when it found nothing).
    int failedWrites();
    /// What the last failed write was and why it failed (empty while none has).
    const std::string& lastWriteError() const { return m_lastWriteError; }
    /// True once the store's file was found removed, replaced or cut short.
    bool lost() const { return m_lost; }
    /// Asks for the disk sync of everything committed: soon, or at once when `urgent` (pause, quit).
    void requestSync(bool urgent = false);
    /// Syncs everything committed to the disk before returning (slow); false on failure, which counts
    /// as a failed write.
    bool syncNow();
    /// Syncs and closes the store; what fails on the way counts as a failed write, so it is reported
    /// before the run's end. A lost store's log is moved aside (`<file>.lost-<UTC time>-wal`), never
    /// left beside another file. Later writes fail. The destructor closes a store still open.
    void close();

    /// The database file.
    const std::filesystem::path& file() const { return m_file; }

  private:
    using Values = StoredValues;
    using Writes = std::vector<std::pair<std::string, platform::StoredValue>>;

    SqliteSettingsStore(std::filesystem::path file, sqlite3* db);
    bool prepareStatements(std::string& error);
    bool loadAll(Values& into, std::string& error);
    void write(std::string_view key, platform::StoredValue value);
    bool holds(std::string_view key, const platform::StoredValue& value) const;
    std::int64_t dataVersion();
    bool valuesCurrent();
    bool readValues(std::string& error);
    bool commit(const Writes& writes);
    bool tryCommit(const Writes& writes, std::string& why);
    bool step(sqlite3_stmt* statement, const std::string& key, const platform::StoredValue& value,
              std::string& why);
    void reload();
    void takeSyncerNews();
    void countFailure(std::string what, std::string_view note = {});
    void keepLostLog();

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_selectAll = nullptr;
    sqlite3_stmt* m_begin = nullptr;        // BEGIN IMMEDIATE, for a batch
    sqlite3_stmt* m_commit = nullptr;       // its COMMIT
    sqlite3_stmt* m_dataVersion = nullptr;  // PRAGMA data_version: moves when someone else commits
    std::int64_t m_readVersion = -1;        // its value when m_values was read (-1: unknown)
    Values m_values;                        // what the database holds, plus an open batch's writes
    Writes m_pending;                       // the open batch's writes, in order
    std::map<std::string, std::optional<platform::StoredValue>, std::less<>> m_before;  // values under them
    int m_batchDepth = 0;
    int m_failedWrites = 0;
    std::string m_lastWriteError;
    bool m_lost = false;
    std::string m_lostWhy;  // what became of the file
    std::unique_ptr<StoreSyncer> m_syncer;
    // The log SQLite opened beside the file (device, inode), so that only the game's own is moved aside.
    unsigned long long m_logDevice = 0, m_logInode = 0;

    friend struct StoreOpener;
};

}  // namespace engine
