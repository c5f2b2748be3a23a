#include "engine/services/store/store_syncer.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

#include <fmt/format.h>

namespace engine {

namespace {

std::string errorOf(sqlite3* db) {
    std::string why = sqlite3_errmsg(db);
    if (const int e = sqlite3_system_errno(db); e != 0) why += fmt::format(" ({})", std::strerror(e));
    return why;
}

}  // namespace

StoreSyncer::StoreSyncer(std::filesystem::path file) : m_file(std::move(file)) {
    if (sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        m_openError = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, 1000);
    // A connection learns that the file is in WAL mode only when it first reads it; before that a
    // checkpoint does nothing.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_openError = errorOf(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    m_knownSize = fileSize();
    m_thread = std::thread([this] { run(); });
}

StoreSyncer::~StoreSyncer() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    sqlite3_close_v2(m_db);
}

void StoreSyncer::request(bool urgent) {
    m_written.store(true, std::memory_order_release);
    if (!urgent) return;
    {
        std::lock_guard lock(m_mutex);
        m_urgent = true;
    }
    m_wake.notify_all();
}

std::string StoreSyncer::waitIdle() {
    if (!m_thread.joinable()) return m_openError;
    request(true);
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return (!m_urgent && !m_busy) || m_stop; });
    return m_lastResult;
}

std::string StoreSyncer::finish() {
    if (!m_thread.joinable()) return m_openError;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_urgent = true;
    }
    m_wake.notify_all();
    m_thread.join();
    return m_lastResult;
}

StoreSyncer::News StoreSyncer::takeNews() {
    std::lock_guard lock(m_mutex);
    m_hasNews.store(false, std::memory_order_release);
    return std::exchange(m_news, News{});
}

void StoreSyncer::report(std::string failedSync, std::string lost) {
    // Called with the mutex held.
    if (!failedSync.empty()) m_news.failedSync = std::move(failedSync);
    if (!lost.empty()) m_news.lost = std::move(lost);
    m_hasNews.store(true, std::memory_order_release);
}

void StoreSyncer::run() {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> firstSeen;  // when unsynced commits were first noticed
    Clock::time_point lastLook = Clock::now();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_for(lock, std::chrono::milliseconds(PollMs), [this] { return m_urgent || m_stop; });
        const bool written = m_written.load(std::memory_order_acquire);
        if (written && !firstSeen) firstSeen = Clock::now();
        // Let a burst of writes settle; an urgent request or the end cuts the wait short.
        const bool settled = firstSeen && Clock::now() - *firstSeen >= std::chrono::milliseconds(DelayMs);
        if (!m_urgent && !(written && (settled || m_stop))) {
            if (m_stop) return;
            // Nothing to sync: now and then make sure the file is still there, so that a store removed
            // while nothing is written is noticed too.
            if (!m_lost && Clock::now() - lastLook >= std::chrono::milliseconds(IdleLookMs)) {
                lastLook = Clock::now();
                lock.unlock();
                std::string lost = lookAtFile();
                lock.lock();
                if (!lost.empty()) {
                    m_lost = true;
                    report({}, std::move(lost));
                }
            }
            continue;
        }
        // Commits made from here on wait for the next sync.
        m_written.store(false, std::memory_order_release);
        firstSeen.reset();
        m_urgent = false;
        m_busy = true;
        const bool last = m_stop;
        lock.unlock();
        const bool wasLost = m_lost;
        std::string error = sync(last);
        lastLook = Clock::now();
        lock.lock();
        m_busy = false;
        m_lastResult = error;
        if (!error.empty() && !wasLost) {
            if (m_lost)
                report({}, std::move(error));
            else
                report(std::move(error), {});
        }
        m_idle.notify_all();
        if (m_stop && !m_written.load(std::memory_order_acquire)) return;
    }
}

std::string StoreSyncer::sync(bool last) {
    // A lost store is synced no more: its log belongs to a file that has gone.
    if (m_lost) return "the store's file has gone";
    if (std::string lost = lookAtFile(); !lost.empty()) {
        m_lost = true;
        return lost;
    }
    std::string error = checkpoint(last);
    if (!error.empty()) {
        // A disk that failed once may answer the next time; twice counts as a failed write.
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryPauseMs));
        error = checkpoint(last);
    }
    if (error.empty()) m_knownSize = fileSize();
    return error;
}

std::string StoreSyncer::checkpoint(bool last) {
    // A passive checkpoint syncs the log, copies it into the database and syncs that; it never blocks
    // the game's writes, which go on appending to the log meanwhile.
    int frames = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) != SQLITE_OK)
        return errorOf(m_db);
    if (frames > 0 && copied == frames && !last) return restartLog();
    return {};
}

std::string StoreSyncer::restartLog() {
    // Every frame is in the database now, so the next write starts the log again from its beginning,
    // and SQLite syncs the log's new header before that write's frames. Left to the game, that sync
    // would fall inside a frame; a write that changes nothing (the header's user version stored again
    // as it is: a row stored again unchanged writes no page) makes this thread take it instead. A game
    // commit meanwhile waits for it (the busy timeout).
    int version = 0;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        version = sqlite3_column_int(st, 0);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) {
        const std::string sql =
            fmt::format("/* the syncer restarts the log */ PRAGMA user_version = {}", version);
        rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // The game writing at that moment restarts the log itself: one sync in its frame, nothing lost.
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return {};
    return errorOf(m_db);
}

std::int64_t StoreSyncer::fileSize() {
    sqlite3_file* f = nullptr;
    sqlite3_int64 size = -1;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f && f->pMethods &&
        f->pMethods->xFileSize(f, &size) == SQLITE_OK)
        return size;
    return -1;
}

std::string StoreSyncer::lookAtFile() {
    // SQLite compares the file at the path with the one it holds open: a stat, no second open.
    int moved = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
        struct stat st {};
        if (::stat(m_file.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return "was removed";
        return "was replaced by another file";
    }
    // The database file only ever grows (the game never vacuums): smaller, someone cut it short.
    const std::int64_t size = fileSize();
    if (size >= 0 && size < m_knownSize)
        return fmt::format("was cut short (from {} to {} bytes)", m_knownSize, size);
    if (size > m_knownSize) m_knownSize = size;
    return {};
}

}  // namespace engine
