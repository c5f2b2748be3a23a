// The player's progress on disk: one SQLite file (WAL mode) in the save folder, one row per key.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Where the save folder may come from, most preferred first.
struct SaveDirSources {
    std::string explicitDir;  ///< --save-dir (empty when not given)
    std::string envSaveDir;   ///< HOLDFAST_SAVE_DIR
    std::string xdgDataHome;  ///< XDG_DATA_HOME (ignored unless absolute)
    std::string home;         ///< HOME

    /// The given --save-dir plus the process environment.
    static SaveDirSources fromEnvironment(std::string_view explicitDir);
};

/// A save folder that exists and can be written, or why there is none.
struct SaveDirResult {
    std::filesystem::path dir;  ///< the folder (also set on failure: the one that was tried)
    std::string error;          ///< empty on success; otherwise names the folder and the reason
    /// True when the folder is usable.
    bool ok() const { return error.empty(); }
};

/// Picks the save folder (explicit > HOLDFAST_SAVE_DIR > $XDG_DATA_HOME/holdfast >
/// ~/.local/share/holdfast), creates it and checks that a file can be created in it.
SaveDirResult resolveSaveDir(const SaveDirSources& sources);

/// resolveSaveDir() over the process environment.
SaveDirResult resolveSaveDir(std::string_view explicitDir = {});

class SqliteSettingsStore;

/// Outcome of opening the store.
struct StoreOpenResult {
    std::unique_ptr<SqliteSettingsStore> store;  ///< null when no store could be opened
    std::string error;                           ///< why `store` is null
    std::filesystem::path movedAside;            ///< where an unusable old file was moved (empty if none)
};

/// Settings kept in an SQLite database; every write is committed before the call returns.
class SqliteSettingsStore : public platform::SettingsStore {
public:
    /// Name of the store's file inside the save folder.
    static constexpr std::string_view FileName = "progress.sqlite3";

    /// Opens (or creates) the store at `file`. A file that is not a sound store is renamed to
    /// `<file>.damaged-<UTC time>` (with its -wal/-shm), a warning is logged and a fresh store begins.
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

    /// The database file.
    const std::filesystem::path& file() const { return m_file; }

private:
    SqliteSettingsStore(std::filesystem::path file, sqlite3* db);
    bool prepareStatements(std::string& error);
    void write(std::string_view key, const platform::StoredValue& value);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_selectAll = nullptr;

    friend struct StoreOpener;
};

}  // namespace engine
