/*
 * Finds a writable save folder, opens a SQLite settings database in it and serves typed reads and
 * writes. Opening checks the file, sets the journal mode and schema, and prepares three statements
 * that the store keeps for its lifetime. A file that is merely busy is left in place with an
 * error, while one that fails otherwise is renamed aside with its companions and an empty store
 * takes its place. Reads and writes share the prepared statements by binding, stepping and
 * resetting them, so calls on one store must not overlap.
 */
#include "engine/services/sqlite_settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include <fmt/format.h>

#include "platform/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Kind is kept in its own column so that a get of the wrong kind can answer with the default
// instead of converting (SQLite would happily turn "12abc" into 12).
constexpr const char* SchemaSql =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')),"
    " value)";
// The column order matters: get() decodes column 0 as the kind and column 1 as the value.
constexpr const char* SelectSql = "SELECT kind, value FROM settings WHERE key = ?1";
// Kind and value are replaced together, so a key first set as an int and then as a string keeps no
// trace of the int.
constexpr const char* UpsertSql =
    "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* SelectAllSql = "SELECT key, kind, value FROM settings ORDER BY key";

// Another copy of the game may hold the write lock for a moment; wait rather than fail.
constexpr int BusyTimeoutMs = 2000;

// Extended result codes keep the primary code in the low byte. SQLITE_BUSY_SNAPSHOT, for instance,
// is 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// An unset variable and an empty one look the same to the caller, so resolveSaveDir only has to
// test for empty.
std::string envOr(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Creating a file is the only reliable test: root ignores mode bits, and read-only mounts and
// pseudo file systems answer differently to access().
std::string probeWritable(const fs::path& dir) {
    // The process id keeps two running copies from using the same probe file.
    const fs::path probe = dir / fmt::format(".holdfast-write-test-{}", ::getpid());
    const int fd = ::open(probe.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    // An empty text means the folder is writable; otherwise the text is the system's reason.
    return {};
}

// Appends to the file name itself, so "a.db" with "-wal" gives "a.db-wal". The / operator would
// make a path inside "a.db" instead.
fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

// Looks at the entry itself and not at what it links to, so a link with a missing target still
// counts as existing.
bool existsNoFollow(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The empty suffix stands for the database itself and comes first, so moveAside returns the
// database's new path whenever there is a database.
constexpr const char* CompanionSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Gives a stamp such as 20240101T090000Z, 16 characters long, which fits the buffer and holds no
// character that is awkward in a file name.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Renames the file and its SQLite companions to <file>.damaged-<stamp>[-n]<suffix>, so the kept copy
// still opens with its own log. Returns the first path moved to, or empty with `error` set.
fs::path moveAside(const fs::path& file, std::string& error) {
    const std::string stamp = utcStamp();
    fs::path base;
    // The first try has no number, the next ones end in -2, -3 and so on. A base counts as taken
    // if even one of its four names exists, so the moved files always share a base and never
    // overwrite an earlier copy.
    for (int n = 1;; ++n) {
        base = withSuffix(file, ".damaged-" + stamp + (n > 1 ? fmt::format("-{}", n) : std::string()));
        bool taken = false;
        for (const char* suffix : CompanionSuffixes) taken = taken || existsNoFollow(withSuffix(base, suffix));
        if (!taken) break;
    }
    fs::path first;
    for (const char* suffix : CompanionSuffixes) {
        const fs::path from = withSuffix(file, suffix);
        // Companions that do not exist are skipped. When only a stray log is present, the path
        // returned is therefore that of the log.
        if (!existsNoFollow(from)) continue;
        const fs::path to = withSuffix(base, suffix);
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            error = fmt::format("renaming {} to {} failed: {}", from.string(), to.string(), ec.message());
            return {};
        }
        if (first.empty()) first = to;
    }
    return first;
}

// Runs a statement that answers with one text row (or none).
int queryText(sqlite3* db, const char* sql, std::string& out) {
    // Stays null when preparing fails, and finalizing null does nothing, so one exit serves both
    // outcomes. A row and no row both become SQLITE_OK, and without a row the output text is left
    // as it was.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(st, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// SQLite answers a sound database with the single row "ok" and a damaged one with rows describing
// problems. The first row is kept as the reason, but stepping goes on to the end so that a read
// error on the way is noticed too.
int integrityCheck(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return rc;
    }
    std::string first;
    int rows = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(st, 0);
        if (rows++ == 0) first = text ? reinterpret_cast<const char*>(text) : "";
    }
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
    } else if (rows != 1 || first != "ok") {
        why = "integrity check failed: " + first;
        // The steps themselves succeeded, so the failure needs a code of its own. SQLITE_CORRUPT
        // is not a busy code, which makes open() move the file aside instead of reporting it as in
        // use.
        rc = SQLITE_CORRUPT;
    } else {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

// SQLITE_STATIC means SQLite keeps the pointer and makes no copy. The text must outlive the step,
// and the callers clear the bindings before they return.
void bindText(sqlite3_stmt* st, int index, std::string_view text) {
    // A null pointer would bind SQL NULL, so an empty view gets a real empty string.
    sqlite3_bind_text64(st, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Gives a value only when the kind column and the storage type of the value agree. Anything else
// comes back empty, which the getters treat like a missing key.
std::optional<platform::StoredValue> decode(sqlite3_stmt* st, int kindColumn, int valueColumn) {
    const auto* kindText = sqlite3_column_text(st, kindColumn);
    const std::string_view kind = kindText ? reinterpret_cast<const char*>(kindText) : "";
    const int type = sqlite3_column_type(st, valueColumn);
    if (kind == "int" && type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(st, valueColumn);
        // A stored 3000000000 does not fit 32 bits and falls through to the empty result instead
        // of wrapping to a negative number.
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(v);
    } else if (kind == "float") {
        // Integers are accepted too, so a value stored as 3 reads as 3.0f.
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
            return static_cast<float>(sqlite3_column_double(st, valueColumn));
        // SQLite stores a NaN as NULL.
        if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    } else if (kind == "string" && type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, valueColumn));
        // Asked for after the text, so it is the length of the UTF-8 form just fetched. Using it
        // also keeps any zero bytes inside the string.
        const int bytes = sqlite3_column_bytes(st, valueColumn);
        return std::string(text ? text : "", static_cast<std::size_t>(bytes));
    }
    return std::nullopt;
}

}  // namespace

SaveDirSources SaveDirSources::fromEnvironment(std::string_view explicitDir) {
    return {std::string(explicitDir), envOr("HOLDFAST_SAVE_DIR"), envOr("XDG_DATA_HOME"), envOr("HOME")};
}

// The first usable source decides, and a later one is not tried if that folder turns out to be
// unusable. An explicit folder that cannot be written gives an error, not a silent move to the
// home folder.
SaveDirResult resolveSaveDir(const SaveDirSources& sources) {
    SaveDirResult result;
    if (!sources.explicitDir.empty()) {
        result.dir = sources.explicitDir;
    } else if (!sources.envSaveDir.empty()) {
        result.dir = sources.envSaveDir;
    } else if (!sources.xdgDataHome.empty() && fs::path(sources.xdgDataHome).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
        result.dir = fs::path(sources.xdgDataHome) / "holdfast";
    } else if (!sources.home.empty()) {
        result.dir = fs::path(sources.home) / ".local" / "share" / "holdfast";
    } else {
        result.error = "no save folder: HOME is not set (use --save-dir DIR or HOLDFAST_SAVE_DIR)";
        platform::Log::error("[store] " + result.error);
        return result;
    }
    std::error_code ec;
    // Made absolute so that a later change of working folder does not move the store: "a/../b"
    // under /x becomes /x/b. If that fails, the path stays as given.
    if (const fs::path absolute = fs::absolute(result.dir, ec); !ec) result.dir = absolute.lexically_normal();

    const std::string shown = result.dir.string();
    fs::create_directories(result.dir, ec);
    std::error_code statEc;
    // The folder's presence decides, not the result of creating it; the creation error only
    // supplies the reason for the message.
    if (!fs::is_directory(result.dir, statEc)) {
        result.error = ec ? fmt::format("cannot create the save folder {}: {}", shown, ec.message())
                          : fmt::format("the save folder {} exists but is not a folder", shown);
    } else if (const std::string why = probeWritable(result.dir); !why.empty()) {
        result.error = fmt::format("cannot write in the save folder {}: {}", shown, why);
    }
    if (!result.ok()) platform::Log::error("[store] " + result.error);
    return result;
}

SaveDirResult resolveSaveDir(std::string_view explicitDir) {
    return resolveSaveDir(SaveDirSources::fromEnvironment(explicitDir));
}

// Opens one database file and checks it; kept out of the class so the header stays free of the
// reasons a file can be refused.
struct StoreOpener {
    // A set store means success. Otherwise why holds the reason, and busy tells open() that the
    // file must stay where it is.
    struct Attempt {
        std::unique_ptr<SqliteSettingsStore> store;
        bool busy = false;
        std::string why;
    };

    static Attempt attempt(const fs::path& file, bool create) {
        Attempt out;
        sqlite3* db = nullptr;
        // Without the create flag a missing file is an error, so checking an existing store cannot
        // quietly produce an empty one.
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle, which carries the message and must be
            // closed. It is null only when SQLite could not allocate one, and closing null does
            // nothing.
            out.why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            out.busy = isBusy(rc);
            sqlite3_close_v2(db);
            return out;
        }
        // From here the store owns the connection, so the early returns below close it through the
        // destructor.
        std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(file, db));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        // Until the file has passed its checks, closing must not checkpoint a log into it: a refused
        // file is kept exactly as it was found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        // Takes the reason as a std::string, so SQLite's message is copied before the connection
        // it belongs to is closed on return.
        auto fail = [&](int code, std::string why) {
            out.busy = isBusy(code);
            out.why = std::move(why);
            return std::move(out);
        };
        std::string why;
        // Comes before the journal and schema statements because those may write to the file.
        if ((rc = integrityCheck(db, why)) != SQLITE_OK) return fail(rc, why);

        std::string mode;
        if ((rc = queryText(db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db));
        // SQLite reports a refused switch by naming the mode still in force, not by an error code,
        // so the text has to be compared.
        if (mode != "wal")
            platform::Log::warning(fmt::format(
                "[store] {}: journal mode is '{}', not WAL; writes are still committed one by one",
                file.string(), mode));
        // FULL: a write that has returned survives a killed process and a power cut.
        if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db));
        if ((rc = sqlite3_exec(db, SchemaSql, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db));
        // An existing settings table with other columns passes the schema step, which only creates
        // a missing table. It is caught here, because the statements name columns it lacks.
        if (!store->prepareStatements(why)) return fail(sqlite3_extended_errcode(db), why);

        // The file is accepted, so closing may merge the log into the database again.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        out.store = std::move(store);
        return out;
    }
};

// A result can hold both a store and a movedAside path: the old file was set aside and the store
// is new and empty.
StoreOpenResult SqliteSettingsStore::open(const fs::path& file) {
    StoreOpenResult result;
    const bool exists = existsNoFollow(file);
    std::error_code ec;
    // This status follows links, unlike the existence test above, so a link to a missing target is
    // refused here before SQLite could create that target.
    if (exists && !fs::is_regular_file(fs::status(file, ec))) {
        // Moving a folder or device out of the way is not ours to do.
        result.error = fmt::format("the store {} is not a regular file", file.string());
        platform::Log::error("[store] " + result.error);
        return result;
    }
    // A log without its database would be replayed into a new one; treat it as damage too.
    const bool strayLog = !exists && existsNoFollow(withSuffix(file, "-wal"));
    if (exists || strayLog) {
        std::string why = "write-ahead log without its database";
        if (exists) {
            StoreOpener::Attempt attempt = StoreOpener::attempt(file, false);
            if (attempt.store) {
                result.store = std::move(attempt.store);
                return result;
            }
            // A lock says nothing about damage, so a busy file is neither renamed nor replaced.
            if (attempt.busy) {
                result.error = fmt::format("the store {} is in use by another program ({})", file.string(),
                                           attempt.why);
                platform::Log::error("[store] " + result.error);
                return result;
            }
            why = attempt.why;
        }
        std::string moveError;
        result.movedAside = moveAside(file, moveError);
        if (result.movedAside.empty()) {
            result.error = fmt::format("the store {} cannot be used ({}) and could not be moved aside: {}",
                                       file.string(), why, moveError);
            platform::Log::error("[store] " + result.error);
            return result;
        }
        platform::Log::warning(fmt::format("[store] {} cannot be used ({}); kept it as {} and started afresh",
                                           file.string(), why, result.movedAside.string()));
    }
    // Reached when there was no file at all or when the old one has been moved away, so creating
    // cannot touch earlier settings.
    StoreOpener::Attempt fresh = StoreOpener::attempt(file, true);
    if (!fresh.store) {
        result.error = fmt::format("cannot create the store {}: {}", file.string(), fresh.why);
        platform::Log::error("[store] " + result.error);
        return result;
    }
    result.store = std::move(fresh.store);
    return result;
}

StoreOpenResult SqliteSettingsStore::openInFolder(const fs::path& folder) {
    return open(folder / std::string(FileName));
}

SqliteSettingsStore::SqliteSettingsStore(fs::path file, sqlite3* db) : m_file(std::move(file)), m_db(db) {}

// The statements go before the connection they belong to. Those never prepared are null, so a
// store that failed halfway can be destroyed too.
SqliteSettingsStore::~SqliteSettingsStore() {
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_selectAll);
    sqlite3_close_v2(m_db);
}

bool SqliteSettingsStore::prepareStatements(std::string& error) {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {SelectSql, &m_select}, {UpsertSql, &m_upsert}, {SelectAllSql, &m_selectAll}};
    for (const auto& [sql, slot] : statements) {
        // The persistent flag tells SQLite that these statements will be kept and reused for a
        // long time.
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

// A missing key, an undecodable row and a read error all return empty; only the read error is
// logged.
std::optional<platform::StoredValue> SqliteSettingsStore::get(std::string_view key) const {
    std::optional<platform::StoredValue> out;
    bindText(m_select, 1, key);
    const int rc = sqlite3_step(m_select);
    if (rc == SQLITE_ROW)
        out = decode(m_select, 0, 1);
    else if (rc != SQLITE_DONE)
        platform::Log::error(fmt::format("[store] could not read '{}' from {}: {}", key, m_file.string(),
                                         sqlite3_errmsg(m_db)));
    // Resetting ends the read, which would otherwise stay open on the database. It must follow
    // decode, since the column pointers become invalid here.
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return out;
}

void SqliteSettingsStore::write(std::string_view key, const platform::StoredValue& value) {
    bindText(m_upsert, 1, key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_text(m_upsert, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int(m_upsert, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_text(m_upsert, 2, "float", -1, SQLITE_STATIC);
        // Widening a float to double is exact, so getFloat returns the same float that was set.
        sqlite3_bind_double(m_upsert, 3, static_cast<double>(*f));
    } else {
        sqlite3_bind_text(m_upsert, 2, "string", -1, SQLITE_STATIC);
        bindText(m_upsert, 3, std::get<std::string>(value));
    }
    // Autocommit: the step is the whole transaction, durable once it returns.
    if (sqlite3_step(m_upsert) != SQLITE_DONE)
        platform::Log::error(fmt::format("[store] could not save '{}' in {}: {}", key, m_file.string(),
                                         sqlite3_errmsg(m_db)));
    // Also needed after a failed step, so that the next write can bind again. The caller learns of
    // a failure only through the log.
    sqlite3_reset(m_upsert);
    sqlite3_clear_bindings(m_upsert);
}

// There is no conversion between kinds: a key stored as the float 2.0 gives the fallback here.
std::int32_t SqliteSettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
    const auto v = get(key);
    const auto* i = v ? std::get_if<std::int32_t>(&*v) : nullptr;
    return i ? *i : fallback;
}

float SqliteSettingsStore::getFloat(std::string_view key, float fallback) const {
    const auto v = get(key);
    const auto* f = v ? std::get_if<float>(&*v) : nullptr;
    return f ? *f : fallback;
}

std::string SqliteSettingsStore::getString(std::string_view key, std::string_view fallback) const {
    // Not const, so the string can be moved out below instead of copied.
    auto v = get(key);
    auto* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s ? std::move(*s) : std::string(fallback);
}

void SqliteSettingsStore::setInt(std::string_view key, std::int32_t value) { write(key, value); }

void SqliteSettingsStore::setFloat(std::string_view key, float value) { write(key, value); }

void SqliteSettingsStore::setString(std::string_view key, std::string_view value) {
    // The temporary string lives until write() returns, as long as its binding needs it.
    write(key, std::string(value));
}

// Goes through decode, so a row whose kind and value disagree counts as absent, in line with the
// getters.
bool SqliteSettingsStore::hasKey(std::string_view key) const { return get(key).has_value(); }

std::vector<std::pair<std::string, platform::StoredValue>> SqliteSettingsStore::entries() const {
    std::vector<std::pair<std::string, platform::StoredValue>> out;
    int rc;
    while ((rc = sqlite3_step(m_selectAll)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(m_selectAll, 0));
        const int keyBytes = sqlite3_column_bytes(m_selectAll, 0);
        // Rows that do not decode are left out of the list without a message.
        if (auto value = decode(m_selectAll, 1, 2))
            out.emplace_back(std::string(key ? key : "", static_cast<std::size_t>(keyBytes)), std::move(*value));
    }
    // The loop ends on a read error as well as after the last row. The entries read until then are
    // still returned.
    if (rc != SQLITE_DONE)
        platform::Log::error(
            fmt::format("[store] could not list {}: {}", m_file.string(), sqlite3_errmsg(m_db)));
    // Lets the next call start from the first row again; this statement has no parameters to
    // clear.
    sqlite3_reset(m_selectAll);
    return out;
}

}  // namespace engine
