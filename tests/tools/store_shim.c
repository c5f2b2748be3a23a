/* A store-write hook for tests, loaded into the real program with LD_PRELOAD. It wraps SQLite's
 * statement calls to see each committed write, and the file calls under them to make the store's
 * disk fail. Every setting comes from the environment:
 *
 *   HOLDFAST_SHIM_LOG=FILE             after each commit "C <n> <every row>" and "T <microseconds
 *                                      since the program was loaded> <store file calls so far>",
 *                                      after each write statement
 *                                      "W <n> <its SQL>" (one line each, written at once)
 *   HOLDFAST_SHIM_KILL_AFTER_COMMIT=N  SIGKILL right after the N-th commit (and its log line)
 *   HOLDFAST_SHIM_KILL_AFTER_WRITE=N   SIGKILL right after the N-th write statement, committed or not
 *   HOLDFAST_SHIM_KILL_AT_IO=N         SIGKILL at the N-th write, truncation or sync of the store's
 *                                      files, before it is made (mid-commit, mid-checkpoint: anywhere)
 *   HOLDFAST_SHIM_FAIL_ERRNO=E         once HOLDFAST_SHIM_FAIL_AFTER_COMMIT (default 0) commits are
 *                                      done, writes, truncations and syncs of the store's files fail
 *                                      with errno E (28 = disk full, 5 = I/O error)
 *   HOLDFAST_SHIM_DENY_OPEN=E          opening the store's files fails with errno E (13 = no permission)
 *   HOLDFAST_SHIM_READ_ONLY=1          opening the store's database for writing fails (EACCES), as for a
 *                                      read-only file even to root; SQLite then opens it for reading
 *   HOLDFAST_SHIM_FAIL_SYNC_ERRNO=E    once HOLDFAST_SHIM_FAIL_SYNC_AFTER (default 0) syncs of the store's
 *                                      files and HOLDFAST_SHIM_FAIL_SYNC_AFTER_COMMIT (default 0) commits
 *                                      are done, every further sync (fsync, fdatasync) fails with E
 *   HOLDFAST_SHIM_FAIL_MAIN_SYNC_AFTER_COMMIT=N  once N commits are done, every sync of the store's
 *                                      files made by the program's main thread (the game's frames)
 *                                      fails with EIO
 *   HOLDFAST_SHIM_PAUSE_AFTER_COMMIT=N after the N-th commit, creates HOLDFAST_SHIM_LOG.paused and waits
 *                                      (up to 60 s) until HOLDFAST_SHIM_LOG.go exists: the test acts on
 *                                      the store while the game holds still
 *
 * The store's files are those whose path holds "progress.sqlite3". The syncer's write that starts the
 * log afresh (it stores the header's user version again as it is) is neither a commit nor a write statement
 * here. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define STORE_NAME "progress.sqlite3"

/* The row snapshot; the tests read the store back with the same query. */
static const char* const SnapshotSql =
    "SELECT group_concat(key || '=' || kind || ':' || quote(value), ' | ')"
    " FROM (SELECT key, kind, value FROM settings ORDER BY key)";

static int g_logFd = -2;
static long g_commits = 0, g_writes = 0;
static long g_storeCalls = 0; /* counted while HOLDFAST_SHIM_KILL_AT_IO or the log is set */
/* Per thread: the game's syncer commits on a thread of its own. */
static __thread sqlite3* g_committing = NULL;

static struct timespec g_start;

/* The clock starts when the program is loaded, so a test can time its kills from the same start. */
__attribute__((constructor)) static void startClock(void) {
    clock_gettime(CLOCK_MONOTONIC, &g_start);
}

static long long microsSinceStart(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)(now.tv_sec - g_start.tv_sec) * 1000000 + (now.tv_nsec - g_start.tv_nsec) / 1000;
}

static long envLong(const char* name, long fallback) {
    const char* v = getenv(name);
    return v && *v ? strtol(v, NULL, 10) : fallback;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static ssize_t realWrite(int fd, const void* buf, size_t n) {
    static ssize_t (*fn)(int, const void*, size_t);
    if (!fn) fn = REAL(write);
    return fn(fd, buf, n);
}

static void logLine(const char* text) {
    if (g_logFd == -2) {
        const char* path = getenv("HOLDFAST_SHIM_LOG");
        g_logFd = path && *path ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }
    if (g_logFd < 0) return;
    size_t n = strlen(text);
    while (n > 0) {
        const ssize_t w = realWrite(g_logFd, text, n);
        if (w <= 0) return;
        text += w;
        n -= (size_t)w;
    }
}

/* Signals the test through HOLDFAST_SHIM_LOG.paused, then waits for HOLDFAST_SHIM_LOG.go. */
static void pauseHere(void) {
    const char* log = getenv("HOLDFAST_SHIM_LOG");
    if (!log || !*log) return;
    char paused[4096], go[4096];
    snprintf(paused, sizeof paused, "%s.paused", log);
    snprintf(go, sizeof go, "%s.go", log);
    const int fd = open(paused, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    for (int i = 0; i < 6000 && access(go, F_OK) != 0; ++i) {
        const struct timespec tick = {0, 10 * 1000 * 1000};
        nanosleep(&tick, NULL);
    }
}

static int (*realStep(void))(sqlite3_stmt*) {
    static int (*fn)(sqlite3_stmt*);
    if (!fn) fn = REAL(sqlite3_step);
    return fn;
}

static void logCommit(sqlite3* db) {
    ++g_commits;
    char head[64];
    snprintf(head, sizeof head, "C %ld ", g_commits);
    char* line = NULL;
    sqlite3_stmt* st = NULL;
    if (sqlite3_prepare_v2(db, SnapshotSql, -1, &st, NULL) == SQLITE_OK && realStep()(st) == SQLITE_ROW) {
        const unsigned char* rows = sqlite3_column_text(st, 0);
        line = sqlite3_mprintf("%s%s\n", head, rows ? (const char*)rows : "");
    } else {
        line = sqlite3_mprintf("%s\n", head);
    }
    sqlite3_finalize(st);
    logLine(line);
    sqlite3_free(line);
    char when[64];
    snprintf(when, sizeof when, "T %lld %ld\n", microsSinceStart(),
             __atomic_load_n(&g_storeCalls, __ATOMIC_RELAXED));
    logLine(when);
    if (g_commits == envLong("HOLDFAST_SHIM_KILL_AFTER_COMMIT", -1)) kill(getpid(), SIGKILL);
    if (g_commits == envLong("HOLDFAST_SHIM_PAUSE_AFTER_COMMIT", -1)) pauseHere();
}

static int onCommit(void* db) {
    g_committing = (sqlite3*)db;
    return 0; /* let it commit */
}

/* Called when a statement call returns: a commit has happened when the hook ran and the call ended
 * well with the connection back in autocommit. */
static void afterCall(sqlite3* db, int rc) {
    if (g_committing != db) return;
    g_committing = NULL;
    if ((rc == SQLITE_DONE || rc == SQLITE_ROW || rc == SQLITE_OK) && sqlite3_get_autocommit(db))
        logCommit(db);
}

int sqlite3_open_v2(const char* file, sqlite3** db, int flags, const char* vfs) {
    static int (*fn)(const char*, sqlite3**, int, const char*);
    if (!fn) fn = REAL(sqlite3_open_v2);
    const int rc = fn(file, db, flags, vfs);
    if (rc == SQLITE_OK && *db) sqlite3_commit_hook(*db, onCommit, *db);
    return rc;
}

/* The syncer's write that starts the log afresh changes no row: it is not one of the game's commits. */
static int isLogRestartSql(const char* sql) {
    return sql && strstr(sql, "the syncer restarts the log") != NULL;
}

static int isLogRestart(sqlite3_stmt* st) {
    return isLogRestartSql(sqlite3_sql(st));
}

int sqlite3_step(sqlite3_stmt* st) {
    const int rc = realStep()(st);
    sqlite3* db = sqlite3_db_handle(st);
    if (isLogRestart(st)) {
        if (g_committing == db) g_committing = NULL;
        return rc;
    }
    afterCall(db, rc);
    if (rc == SQLITE_DONE && !sqlite3_stmt_readonly(st)) {
        const char* sql = sqlite3_sql(st);
        char* line = sqlite3_mprintf("W %ld %.40s\n", ++g_writes, sql ? sql : "");
        logLine(line);
        sqlite3_free(line);
        if (g_writes == envLong("HOLDFAST_SHIM_KILL_AFTER_WRITE", -1)) kill(getpid(), SIGKILL);
    }
    return rc;
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*cb)(void*, int, char**, char**), void* arg, char** err) {
    static int (*fn)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
    if (!fn) fn = REAL(sqlite3_exec);
    const int rc = fn(db, sql, cb, arg, err);
    if (isLogRestartSql(sql)) {
        if (g_committing == db) g_committing = NULL;
        return rc;
    }
    afterCall(db, rc);
    return rc;
}

/* --- The store's files ------------------------------------------------------------------------ */

static int isStoreFd(int fd) {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = 0;
    return strstr(target, STORE_NAME) != NULL;
}

/* Non-zero (and errno set) when this call on `fd` is to fail. Counts the store's calls and kills the
 * program at the one asked for. */
static int failing(int fd) {
    const long killAt = envLong("HOLDFAST_SHIM_KILL_AT_IO", -1);
    const long e = envLong("HOLDFAST_SHIM_FAIL_ERRNO", 0);
    const int counting = killAt > 0 || (getenv("HOLDFAST_SHIM_LOG") && *getenv("HOLDFAST_SHIM_LOG"));
    if (!counting && e <= 0) return 0;
    if (fd == g_logFd || !isStoreFd(fd)) return 0;
    if (counting && __atomic_add_fetch(&g_storeCalls, 1, __ATOMIC_RELAXED) == killAt) kill(getpid(), SIGKILL);
    if (e <= 0 || g_commits < envLong("HOLDFAST_SHIM_FAIL_AFTER_COMMIT", 0)) return 0;
    errno = (int)e;
    return 1;
}

static int denied(const char* path, int flags) {
    if (!path || !strstr(path, STORE_NAME)) return 0;
    const long e = envLong("HOLDFAST_SHIM_DENY_OPEN", 0);
    if (e > 0) {
        errno = (int)e;
        return 1;
    }
    /* Only the database itself: its companions stay writable, as beside a file the player made read-only. */
    const size_t n = strlen(path), m = strlen(STORE_NAME);
    if (envLong("HOLDFAST_SHIM_READ_ONLY", 0) > 0 && (flags & (O_WRONLY | O_RDWR)) && n >= m &&
        strcmp(path + n - m, STORE_NAME) == 0) {
        errno = EACCES;
        return 1;
    }
    return 0;
}

static long g_syncs = 0;

/* Non-zero (and errno set) when this sync of `fd` is to fail. */
static int syncFailing(int fd) {
    const long mainAfter = envLong("HOLDFAST_SHIM_FAIL_MAIN_SYNC_AFTER_COMMIT", -1);
    if (mainAfter >= 0 && fd != g_logFd && isStoreFd(fd) && syscall(SYS_gettid) == getpid() &&
        __atomic_load_n(&g_commits, __ATOMIC_RELAXED) >= mainAfter) {
        errno = EIO;
        return 1;
    }
    const long e = envLong("HOLDFAST_SHIM_FAIL_SYNC_ERRNO", 0);
    if (e <= 0 || fd == g_logFd || !isStoreFd(fd)) return 0;
    if (__atomic_add_fetch(&g_syncs, 1, __ATOMIC_RELAXED) <= envLong("HOLDFAST_SHIM_FAIL_SYNC_AFTER", 0))
        return 0;
    if (__atomic_load_n(&g_commits, __ATOMIC_RELAXED) < envLong("HOLDFAST_SHIM_FAIL_SYNC_AFTER_COMMIT", 0))
        return 0;
    errno = (int)e;
    return 1;
}

ssize_t write(int fd, const void* buf, size_t n) {
    if (failing(fd)) return -1;
    return realWrite(fd, buf, n);
}

#define WRAP_FD(ret, name, params, args) \
    ret name params {                    \
        static ret(*fn) params;          \
        if (failing(fd)) return -1;      \
        if (!fn) fn = REAL(name);        \
        return fn args;                  \
    }

WRAP_FD(ssize_t, pwrite, (int fd, const void* buf, size_t n, off_t off), (fd, buf, n, off))
WRAP_FD(ssize_t, pwrite64, (int fd, const void* buf, size_t n, off64_t off), (fd, buf, n, off))
WRAP_FD(int, ftruncate, (int fd, off_t len), (fd, len))
WRAP_FD(int, ftruncate64, (int fd, off64_t len), (fd, len))
#define WRAP_SYNC(name)                                \
    int name(int fd) {                                 \
        static int (*fn)(int);                         \
        if (failing(fd) || syncFailing(fd)) return -1; \
        if (!fn) fn = REAL(name);                      \
        return fn(fd);                                 \
    }

WRAP_SYNC(fsync)
WRAP_SYNC(fdatasync)
WRAP_FD(int, fallocate, (int fd, int mode, off_t off, off_t len), (fd, mode, off, len))
WRAP_FD(int, fallocate64, (int fd, int mode, off64_t off, off64_t len), (fd, mode, off, len))

/* posix_fallocate answers with the error instead of setting errno. */
int posix_fallocate(int fd, off_t off, off_t len) {
    static int (*fn)(int, off_t, off_t);
    if (failing(fd)) return errno;
    if (!fn) fn = REAL(posix_fallocate);
    return fn(fd, off, len);
}

int posix_fallocate64(int fd, off64_t off, off64_t len) {
    static int (*fn)(int, off64_t, off64_t);
    if (failing(fd)) return errno;
    if (!fn) fn = REAL(posix_fallocate64);
    return fn(fd, off, len);
}

#define WRAP_OPEN(name)                          \
    int name(const char* path, int flags, ...) { \
        static int (*fn)(const char*, int, ...); \
        mode_t mode = 0;                         \
        if (flags & (O_CREAT | O_TMPFILE)) {     \
            va_list ap;                          \
            va_start(ap, flags);                 \
            mode = (mode_t)va_arg(ap, int);      \
            va_end(ap);                          \
        }                                        \
        if (denied(path, flags)) return -1;      \
        if (!fn) fn = REAL(name);                \
        return fn(path, flags, mode);            \
    }

WRAP_OPEN(open)
WRAP_OPEN(open64)

#define WRAP_OPENAT(name)                                 \
    int name(int dir, const char* path, int flags, ...) { \
        static int (*fn)(int, const char*, int, ...);     \
        mode_t mode = 0;                                  \
        if (flags & (O_CREAT | O_TMPFILE)) {              \
            va_list ap;                                   \
            va_start(ap, flags);                          \
            mode = (mode_t)va_arg(ap, int);               \
            va_end(ap);                                   \
        }                                                 \
        if (denied(path, flags)) return -1;               \
        if (!fn) fn = REAL(name);                         \
        return fn(dir, path, flags, mode);                \
    }

WRAP_OPENAT(openat)
WRAP_OPENAT(openat64)
