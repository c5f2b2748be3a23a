#include "engine/services/store/sqlite_settings_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/services/store/store_syncer.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* UpsertSql =
    "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* SelectAllSql = "SELECT key, kind, value FROM settings ORDER BY key";

// Each try waits a moment for a lock held elsewhere (the busy timeout set at open), and the tries are
// spaced out, so a lock that stays held costs under half a second per write.
constexpr int RetryPauseMs[SqliteSettingsStore::WriteAttempts - 1] = {20, 100};

void bindText(sqlite3_stmt* st, int index, std::string_view text) {
    // A null pointer would bind SQL NULL, so an empty view gets a real empty string.
    sqlite3_bind_text64(st, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Kind is kept in its own column so that a get of the wrong kind can answer with the default instead
// of converting (SQLite would happily turn "12abc" into 12). Rows that do not decode are not values.
std::optional<platform::StoredValue> decode(sqlite3_stmt* st, int kindColumn, int valueColumn) {
    const auto* kindText = sqlite3_column_text(st, kindColumn);
    const std::string_view kind = kindText ? reinterpret_cast<const char*>(kindText) : "";
    const int type = sqlite3_column_type(st, valueColumn);
    if (kind == "int" && type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(st, valueColumn);
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(v);
    } else if (kind == "float") {
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
            return static_cast<float>(sqlite3_column_double(st, valueColumn));
        // SQLite stores a NaN as NULL.
        if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    } else if (kind == "string" && type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, valueColumn));
        const int bytes = sqlite3_column_bytes(st, valueColumn);
        return std::string(text ? text : "", static_cast<std::size_t>(bytes));
    }
    return std::nullopt;
}

// Bit for bit, so that 0 and -0 (and each NaN) count as different values and are stored as given.
bool sameValue(const platform::StoredValue& a, const platform::StoredValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

}  // namespace

StoreOpenResult SqliteSettingsStore::openInFolder(const fs::path& folder) {
    return open(folder / std::string(FileName));
}

SqliteSettingsStore::SqliteSettingsStore(fs::path file, sqlite3* db) : m_file(std::move(file)), m_db(db) {}

SqliteSettingsStore::~SqliteSettingsStore() {
    close();
}

void SqliteSettingsStore::close() {
    if (!m_db) return;
    // The syncer's connection goes first, so that closing ours (the last) checkpoints the whole log
    // into the database with a sync: quitting leaves everything on the disk. The last sync runs here,
    // where its failure is still counted, and finds the file gone if it went since the last look.
    if (m_syncer) (void)m_syncer->finish();
    takeSyncerNews();
    m_syncer.reset();
    // A lost store's log is not applied to whatever is at the path now (SQLite would on closing a
    // file cut short, or on the next start beside a file put in its place).
    if (m_lost) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (sqlite3_stmt* st : {m_upsert, m_selectAll, m_begin, m_commit, m_dataVersion}) sqlite3_finalize(st);
    m_upsert = m_selectAll = m_begin = m_commit = m_dataVersion = nullptr;
    if (const int rc = sqlite3_close_v2(m_db); rc != SQLITE_OK)
        countFailure(fmt::format("could not close {}: {}", m_file.string(), sqlite3_errstr(rc)));
    m_db = nullptr;
    if (m_lost) keepLostLog();
}

void SqliteSettingsStore::keepLostLog() {
    fs::path log = m_file;
    log += "-wal";
    struct stat st {};
    if (::stat(log.c_str(), &st) != 0 || st.st_dev != m_logDevice || st.st_ino != m_logInode) return;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    fs::path kept;
    std::error_code ec;
    for (int n = 1; kept.empty() || fs::exists(fs::symlink_status(kept, ec)); ++n) {
        kept = m_file;
        kept += fmt::format(".lost-{}{}-wal", stamp, n > 1 ? fmt::format("-{}", n) : std::string());
    }
    fs::rename(log, kept, ec);
    if (ec)
        platform::Log::error(fmt::format("[store] could not move the log {} of the lost store aside: {}",
                                         log.string(), ec.message()));
    else
        platform::Log::warning(fmt::format(
            "[store] kept the log of the lost store as {}, so that it is never applied to another file",
            kept.string()));
}

bool SqliteSettingsStore::prepareStatements(std::string& error) {
    // Prepared once: parsing a transaction's BEGIN and COMMIT again for every batch is a third of its cost.
    // Called again once the connection's settings are final (a change of them expires every statement,
    // which SQLite would otherwise prepare again inside the first frame that writes).
    for (sqlite3_stmt** slot : {&m_upsert, &m_selectAll, &m_begin, &m_commit, &m_dataVersion}) {
        sqlite3_finalize(*slot);
        *slot = nullptr;
    }
    const std::pair<const char*, sqlite3_stmt**> statements[] = {{UpsertSql, &m_upsert},
                                                                 {SelectAllSql, &m_selectAll},
                                                                 {"BEGIN IMMEDIATE", &m_begin},
                                                                 {"COMMIT", &m_commit},
                                                                 {"PRAGMA data_version", &m_dataVersion}};
    for (const auto& [sql, slot] : statements) {
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

bool SqliteSettingsStore::loadAll(Values& into, std::string& error) {
    into.clear();
    int rc;
    while ((rc = sqlite3_step(m_selectAll)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(m_selectAll, 0));
        const int keyBytes = sqlite3_column_bytes(m_selectAll, 0);
        if (auto value = decode(m_selectAll, 1, 2))
            into.emplace(std::string(key ? key : "", static_cast<std::size_t>(keyBytes)), std::move(*value));
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(m_db);
    sqlite3_reset(m_selectAll);
    return rc == SQLITE_DONE;
}

std::optional<platform::StoredValue> SqliteSettingsStore::get(std::string_view key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

std::int32_t SqliteSettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
    return storedInt(m_values, key, fallback);
}

float SqliteSettingsStore::getFloat(std::string_view key, float fallback) const {
    return storedFloat(m_values, key, fallback);
}

std::string SqliteSettingsStore::getString(std::string_view key, std::string_view fallback) const {
    return storedString(m_values, key, fallback);
}

bool SqliteSettingsStore::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

std::vector<std::pair<std::string, platform::StoredValue>> SqliteSettingsStore::entries() const {
    return {m_values.begin(), m_values.end()};
}

void SqliteSettingsStore::setInt(std::string_view key, std::int32_t value) {
    write(key, value);
}

void SqliteSettingsStore::setFloat(std::string_view key, float value) {
    write(key, value);
}

void SqliteSettingsStore::setString(std::string_view key, std::string_view value) {
    write(key, std::string(value));
}

bool SqliteSettingsStore::holds(std::string_view key, const platform::StoredValue& value) const {
    const auto it = m_values.find(key);
    return it != m_values.end() && sameValue(it->second, value);
}

std::int64_t SqliteSettingsStore::dataVersion() {
    if (!m_dataVersion) return -1;
    std::int64_t version = -1;
    if (sqlite3_step(m_dataVersion) == SQLITE_ROW) version = sqlite3_column_int64(m_dataVersion, 0);
    sqlite3_reset(m_dataVersion);
    return version;
}

bool SqliteSettingsStore::valuesCurrent() {
    // A lost or closed store still reports every write as failed, whatever it held.
    takeSyncerNews();
    if (m_lost || !m_db) return false;
    // Nobody else (another program, or the syncer restarting the log) has committed since the values
    // were read: this connection's own commits leave the version as it is.
    const std::int64_t version = dataVersion();
    return version >= 0 && version == m_readVersion;
}

bool SqliteSettingsStore::readValues(std::string& error) {
    // The version first: a commit by someone else during the read makes the values count as old.
    const std::int64_t version = dataVersion();
    Values stored;
    if (!loadAll(stored, error)) return false;
    m_values = std::move(stored);
    m_readVersion = version;
    return true;
}

void SqliteSettingsStore::write(std::string_view key, platform::StoredValue value) {
    if (m_batchDepth > 0) {
        if (m_before.find(key) == m_before.end()) m_before.emplace(std::string(key), get(key));
        m_pending.emplace_back(std::string(key), value);
        m_values.insert_or_assign(std::string(key), std::move(value));
        return;
    }
    // The database holds it already: a commit would write nothing new. Values someone else may have
    // changed are read again before that is decided.
    if (holds(key, value)) {
        if (valuesCurrent()) return;
        reload();
        if (holds(key, value) && valuesCurrent()) return;
    }
    if (commit({{std::string(key), value}}))
        m_values.insert_or_assign(std::string(key), std::move(value));
    else
        reload();
}

void SqliteSettingsStore::beginBatch() {
    ++m_batchDepth;
}

void SqliteSettingsStore::endBatch() {
    if (m_batchDepth == 0 || --m_batchDepth > 0) return;
    Writes writes = std::exchange(m_pending, {});
    auto before = std::exchange(m_before, {});
    // A key that ends the batch holding what the database held before it writes nothing new (the level
    // start stores the shop's first unlocks again each time). The others still share one transaction.
    const auto unchanged = [&](const auto& w) {
        const auto was = before.find(w.first);
        return was != before.end() && was->second && holds(w.first, *was->second);
    };
    if (std::any_of(writes.begin(), writes.end(), unchanged)) {
        if (!valuesCurrent() && !m_lost && m_db) {
            // Someone else committed since the values were read: what the database holds now decides.
            const std::int64_t version = dataVersion();
            Values stored;
            std::string readError;
            if (loadAll(stored, readError)) {
                for (auto& [key, was] : before) {
                    const auto it = stored.find(key);
                    was = it == stored.end() ? std::nullopt : std::optional(it->second);
                }
                for (const auto& [key, value] : writes) stored.insert_or_assign(key, value);
                m_values = std::move(stored);
                m_readVersion = version;
            }
        }
        if (valuesCurrent()) std::erase_if(writes, unchanged);
    }
    if (writes.empty() || commit(writes)) return;
    // Nothing of the batch was stored: answer what the database holds.
    for (auto& [key, value] : before) {
        if (value)
            m_values.insert_or_assign(key, std::move(*value));
        else
            m_values.erase(key);
    }
    reload();
}

bool SqliteSettingsStore::step(sqlite3_stmt* st, const std::string& key, const platform::StoredValue& value,
                               std::string& why) {
    bindText(st, 1, key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_text(st, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_text(st, 2, "float", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, static_cast<double>(*f));
    } else {
        sqlite3_bind_text(st, 2, "string", -1, SQLITE_STATIC);
        bindText(st, 3, std::get<std::string>(value));
    }
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) why = sqlite3_errmsg(m_db);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return ok;
}

bool SqliteSettingsStore::tryCommit(const Writes& writes, std::string& why) {
    // One write commits by itself; several share one transaction, so a kill or a failure between them
    // leaves none of them stored.
    if (writes.size() == 1) return step(m_upsert, writes[0].first, writes[0].second, why);
    auto run = [&](sqlite3_stmt* st) {
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        if (!done) why = sqlite3_errmsg(m_db);
        sqlite3_reset(st);
        return done;
    };
    bool ok = run(m_begin);
    for (std::size_t i = 0; ok && i < writes.size(); ++i)
        ok = step(m_upsert, writes[i].first, writes[i].second, why);
    ok = ok && run(m_commit);
    if (!ok && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool SqliteSettingsStore::commit(const Writes& writes) {
    takeSyncerNews();
    // The keys are only named when something goes wrong.
    const auto keysOf = [&writes] {
        std::string keys;
        for (const auto& w : writes) keys += (keys.empty() ? "'" : ", '") + w.first + "'";
        return keys;
    };
    // The file has gone: whatever is committed now would land in a log nobody will read.
    if (m_lost || !m_db) {
        countFailure(fmt::format("could not save {} in {}: the store {}", keysOf(), m_file.string(),
                                 m_db ? m_lostWhy : "is closed"));
        return false;
    }
    std::string why;
    for (int attempt = 1; attempt <= WriteAttempts; ++attempt) {
        if (tryCommit(writes, why)) {
            if (attempt > 1)
                platform::Log::info(
                    fmt::format("[store] saved {} in {} at try {}", keysOf(), m_file.string(), attempt));
            if (m_syncer) m_syncer->request();
            return true;
        }
        if (attempt == WriteAttempts) break;
        platform::Log::warning(fmt::format("[store] could not save {} in {} ({}); trying again", keysOf(),
                                           m_file.string(), why));
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryPauseMs[attempt - 1]));
    }
    countFailure(fmt::format("could not save {} in {}: {}", keysOf(), m_file.string(), why),
                 fmt::format("tried {} times", WriteAttempts));
    return false;
}

void SqliteSettingsStore::reload() {
    // Answer what the database holds, whatever else may have changed it; when even reading fails, the
    // values from before the failed write stay. A lost store keeps what it held.
    if (m_lost || !m_db) return;
    std::string readError;
    (void)readValues(readError);
}

void SqliteSettingsStore::countFailure(std::string what, std::string_view note) {
    ++m_failedWrites;
    m_lastWriteError = std::move(what);
    platform::Log::error(fmt::format("[store] {} ({}the game goes on with what is stored)", m_lastWriteError,
                                     note.empty() ? std::string() : std::string(note) + "; "));
}

int SqliteSettingsStore::failedWrites() {
    takeSyncerNews();
    return m_failedWrites;
}

void SqliteSettingsStore::requestSync(bool urgent) {
    if (m_syncer && !m_lost) m_syncer->request(urgent);
}

bool SqliteSettingsStore::syncNow() {
    if (m_lost) return false;
    const std::string error = m_syncer ? m_syncer->waitIdle() : std::string();
    takeSyncerNews();
    return error.empty();
}

void SqliteSettingsStore::takeSyncerNews() {
    if (!m_syncer || !m_syncer->hasNews()) return;
    StoreSyncer::News news = m_syncer->takeNews();
    if (!news.failedSync.empty())
        countFailure(fmt::format("could not sync {} to the disk: {}", m_file.string(), news.failedSync),
                     "tried twice; what was saved since the last sync can be lost in a power cut");
    if (!news.lost.empty() && !m_lost) {
        m_lost = true;
        m_lostWhy = news.lost + " while the game was running";
        countFailure(
            fmt::format("the store {} {}; nothing is saved from here on", m_file.string(), m_lostWhy));
    }
}

}  // namespace engine
