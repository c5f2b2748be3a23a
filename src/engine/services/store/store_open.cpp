// Opening the store: which files are damaged (moved aside, kept) and which failures are the machine's
// (an error naming the file, nothing touched).
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>

#include <fmt/format.h>

#include "engine/services/store/sqlite_settings_store.h"
#include "engine/services/store/store_syncer.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* SchemaSql =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')),"
    " value)";

// Another copy of the game may hold the lock for a moment at start; wait rather than fail. A write
// waits less, since it is tried again (and each wait stalls a frame).
constexpr int OpenBusyMs = 2000;
constexpr int WriteBusyMs = 100;

#ifdef __EMSCRIPTEN__
// The page's files live in its memory and reach IndexedDB whole, between frames, never inside a
// transaction (src/engine/web): a rollback journal (WAL needs shared memory), kept in memory too, on a
// file no other connection opens. Every file operation of the page is a call into JavaScript; a
// journal file, a lock check and syncs per commit would cost more than the commit.
constexpr const char *JournalPragma = "PRAGMA journal_mode=MEMORY", *JournalMode = "memory",
                     *JournalModeShown = "MEMORY";
constexpr const char* PagePragmas[] = {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA synchronous=OFF"};
#else
constexpr const char *JournalPragma = "PRAGMA journal_mode=WAL", *JournalMode = "wal",
                     *JournalModeShown = "WAL";
#endif

bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The two answers that say the file itself is spoilt; everything else is the machine's trouble.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

bool existsNoFollow(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

constexpr const char* CompanionSuffixes[] = {"", "-wal", "-shm", "-journal"};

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
    for (int n = 1;; ++n) {
        base = withSuffix(file, ".damaged-" + stamp + (n > 1 ? fmt::format("-{}", n) : std::string()));
        bool taken = false;
        for (const char* suffix : CompanionSuffixes)
            taken = taken || existsNoFollow(withSuffix(base, suffix));
        if (!taken) break;
    }
    fs::path first;
    for (const char* suffix : CompanionSuffixes) {
        const fs::path from = withSuffix(file, suffix);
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

// The error text of the connection, with the system's reason when there is one.
std::string reason(sqlite3* db, int rc) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db && sqlite3_system_errno(db) != 0)
        why += fmt::format(" ({})", std::strerror(sqlite3_system_errno(db)));
    return why;
}

int integrityCheck(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = reason(db, rc);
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
        rc = sqlite3_extended_errcode(db);
        why = reason(db, rc);
    } else if (rows != 1 || first != "ok") {
        why = "integrity check failed: " + first;
        rc = SQLITE_CORRUPT;
    } else {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

// A settings table that exists must have the game's three columns; one without them is another
// program's database, which the game cannot use.
int schemaCheck(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('settings')", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = reason(db, rc);
        sqlite3_finalize(st);
        return rc;
    }
    int columns = 0, found = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(st, 0);
        const std::string_view name = text ? reinterpret_cast<const char*>(text) : "";
        ++columns;
        found += name == "key" || name == "kind" || name == "value";
    }
    if (rc != SQLITE_DONE) {
        rc = sqlite3_extended_errcode(db);
        why = reason(db, rc);
    } else if (columns > 0 && found != 3) {
        why = "its settings table is not this game's (expected the columns key, kind and value)";
        rc = SQLITE_NOTADB;
    } else {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

// What SQLite made beside the file while trying to open it, taken away again when the open failed on
// the machine's account: an empty log and an index that were not there before.
void removeNewCompanions(const fs::path& file, bool hadLog, bool hadIndex) {
    std::error_code ec;
    const fs::path log = withSuffix(file, "-wal"), index = withSuffix(file, "-shm");
    if (!hadLog && fs::exists(log, ec) && fs::file_size(log, ec) == 0) fs::remove(log, ec);
    if (!hadIndex && !fs::exists(log, ec)) fs::remove(index, ec);
}

}  // namespace

// Opens one database file and checks it; kept out of the class so the header stays free of the
// reasons a file can be refused.
struct StoreOpener {
    struct Attempt {
        std::unique_ptr<SqliteSettingsStore> store;
        bool damaged = false, busy = false;
        std::string why;
    };

    static Attempt attempt(const fs::path& file, bool create) {
        Attempt out;
        if (create) {
            // Made here, so that it is the player's alone; SQLite gives its log the same mode.
            if (std::string why = createPrivateFile(file); !why.empty()) {
                out.why = why;
                return out;
            }
        }
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            out.why = reason(db, rc);
            out.busy = isBusy(rc);
            sqlite3_close_v2(db);
            return out;
        }
        std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(file, db));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, OpenBusyMs);
        // Until the file has passed its checks nothing may change it: no checkpoint on close, no switch
        // to WAL, no table made. A refused file is kept exactly as it was found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        std::string why;
        if ((rc = integrityCheck(db, why)) != SQLITE_OK) return failed({rc, why}, isDamage(rc));
        if ((rc = schemaCheck(db, why)) != SQLITE_OK) return failed({rc, why}, isDamage(rc));
        // Accepted: from here on a failure is the machine's (a full disk, a lock), never damage.
        if (std::optional<Trouble> trouble = setUp(file, db, *store)) return failed(*trouble, false);

        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        sqlite3_busy_timeout(db, WriteBusyMs);
        // That change of setting expired the prepared statements: made again here, at open, and the
        // values read with the version they were read at.
        if (!store->prepareStatements(why) || !store->readValues(why)) return failed({SQLITE_OK, why}, false);
        out.store = std::move(store);
        return out;
    }

  private:
    // A step that failed: the code it ended with (which says whether a lock was in the way) and why.
    struct Trouble {
        int rc;
        std::string why;
    };

    static Attempt failed(Trouble trouble, bool damaged) {
        Attempt out;
        out.damaged = damaged;
        out.busy = isBusy(trouble.rc);
        out.why = std::move(trouble.why);
        return out;
    }

    static int exec(sqlite3* db, const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? rc : sqlite3_extended_errcode(db);
    }

    // Runs each statement in turn, stopping at the first that fails.
    static std::optional<Trouble> execAll(sqlite3* db, std::initializer_list<const char*> statements) {
        for (const char* sql : statements)
            if (const int rc = exec(db, sql); rc != SQLITE_OK) return Trouble{rc, reason(db, rc)};
        return std::nullopt;
    }

    // Asks for the journal mode the store is kept in; `mode` is the one the file ends up in.
    static int journalMode(sqlite3* db, std::string& mode) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, JournalPragma, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            if (sqlite3_step(st) == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(st, 0);
                mode = text ? reinterpret_cast<const char*>(text) : "";
            } else {
                rc = sqlite3_extended_errcode(db);
            }
        }
        sqlite3_finalize(st);
        return rc;
    }

    // Readies an accepted file for play: its journal, its table, the values it holds, a proof that it
    // can be written, and the syncer beside it.
    static std::optional<Trouble> setUp(const fs::path& file, sqlite3* db, SqliteSettingsStore& store) {
        std::string mode;
        if (const int rc = journalMode(db, mode); rc != SQLITE_OK) return Trouble{rc, reason(db, rc)};
        if (mode != JournalMode)
            platform::Log::warning(
                fmt::format("[store] {}: journal mode is '{}', not {}; writes are still committed one by one",
                            file.string(), mode, JournalModeShown));
        // NORMAL: a commit reaches the operating system before it returns, so a killed game loses
        // nothing; the disk sync runs off the frame, on the syncer's thread. The syncer also takes the
        // checkpoints, so none falls inside a frame.
        // The table's CHECK on `kind` guards the file against other programs; this connection only ever
        // binds the three kinds itself, and SQLite evaluates that IN list by building a temporary index
        // on every write: two thirds of a commit's work, inside a frame.
        if (auto trouble = execAll(db, {"PRAGMA synchronous=NORMAL", "PRAGMA wal_autocheckpoint=0",
                                        "PRAGMA ignore_check_constraints=ON", SchemaSql}))
            return trouble;
#ifdef __EMSCRIPTEN__
        for (const char* pragma : PagePragmas)
            if (auto trouble = execAll(db, {pragma})) return trouble;
#endif
        std::string why;
        if (!store.prepareStatements(why)) return Trouble{SQLITE_OK, why};
        if (!store.loadAll(store.m_values, why)) return Trouble{SQLITE_OK, why};
        // Prove that the game can write before anything is played: a file SQLite could only open for
        // reading, or a write lock another program holds, would otherwise fail every write of the run.
        if (sqlite3_db_readonly(db, "main") == 1) return Trouble{SQLITE_READONLY, "the file is read-only"};
        if (auto trouble = execAll(db, {"BEGIN IMMEDIATE", "ROLLBACK"})) return trouble;
        if (mode == JournalMode) return attachSyncer(file, store);
        return std::nullopt;
    }

    static std::optional<Trouble> attachSyncer(const fs::path& file, SqliteSettingsStore& store) {
        // Opened now, beside the game's connection: a syncer that opened the path later could find
        // another file there and sync the game's log into it.
        auto syncer = std::make_unique<StoreSyncer>(file);
        if (!syncer->openError().empty()) return Trouble{SQLITE_OK, syncer->openError()};
        store.m_syncer = std::move(syncer);
        struct stat log {};
        if (::stat(withSuffix(file, "-wal").c_str(), &log) == 0) {
            store.m_logDevice = log.st_dev;
            store.m_logInode = log.st_ino;
        }
        return std::nullopt;
    }
};

StoreOpenResult SqliteSettingsStore::open(const fs::path& file) {
    StoreOpenResult result;
    auto error = [&](std::string text) {
        result.error = std::move(text);
        platform::Log::error("[store] " + result.error);
        return std::move(result);
    };
    const bool exists = existsNoFollow(file);
    std::error_code ec;
    // Moving a folder or device out of the way is not ours to do.
    if (exists && !fs::is_regular_file(fs::status(file, ec)))
        return error(fmt::format("the store {} is not a regular file", file.string()));
    // A log without its database would be replayed into a new one; treat it as damage too.
    const bool strayLog = !exists && existsNoFollow(withSuffix(file, "-wal"));
    if (exists || strayLog) {
        std::string why = "write-ahead log without its database";
        if (exists) {
            const bool hadLog = existsNoFollow(withSuffix(file, "-wal"));
            const bool hadIndex = existsNoFollow(withSuffix(file, "-shm"));
            StoreOpener::Attempt attempt = StoreOpener::attempt(file, false);
            if (!attempt.store && !attempt.damaged) removeNewCompanions(file, hadLog, hadIndex);
            if (attempt.store) {
                result.store = std::move(attempt.store);
                return result;
            }
            if (attempt.busy)
                return error(
                    fmt::format("the store {} is in use by another program ({}); nothing was changed",
                                file.string(), attempt.why));
            if (!attempt.damaged)
                return error(fmt::format("cannot use the store {}: {}; nothing was changed", file.string(),
                                         attempt.why));
            why = attempt.why;
        }
        std::string moveError;
        result.movedAside = moveAside(file, moveError);
        if (result.movedAside.empty())
            return error(fmt::format("the store {} cannot be used ({}) and could not be moved aside: {}",
                                     file.string(), why, moveError));
        platform::Log::warning(fmt::format("[store] {} cannot be used ({}); kept it as {} and started afresh",
                                           file.string(), why, result.movedAside.string()));
    }
    StoreOpener::Attempt fresh = StoreOpener::attempt(file, true);
    if (!fresh.store) return error(fmt::format("cannot create the store {}: {}", file.string(), fresh.why));
    result.store = std::move(fresh.store);
    return result;
}

}  // namespace engine
