#include "engine/services/store/store_syncer.h"

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <utility>

namespace engine {

StoreSyncer::StoreSyncer(std::filesystem::path file) : m_file(std::move(file)), m_thread([this] { run(); }) {}

StoreSyncer::~StoreSyncer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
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
    request(true);
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return (!m_urgent && !m_busy) || m_stop; });
    return m_lastResult;
}

std::string StoreSyncer::takeError() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_error, std::string());
}

void StoreSyncer::run() {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> firstSeen;  // when unsynced commits were first noticed
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_for(lock, std::chrono::milliseconds(PollMs), [this] { return m_urgent || m_stop; });
        const bool written = m_written.load(std::memory_order_acquire);
        if (written && !firstSeen) firstSeen = Clock::now();
        // Let a burst of writes settle; an urgent request or the end cuts the wait short.
        const bool settled = firstSeen && Clock::now() - *firstSeen >= std::chrono::milliseconds(DelayMs);
        if (!m_urgent && !(written && (settled || m_stop))) {
            if (m_stop) return;
            continue;
        }
        // Commits made from here on wait for the next sync.
        m_written.store(false, std::memory_order_release);
        firstSeen.reset();
        m_urgent = false;
        m_busy = true;
        lock.unlock();
        std::string error = syncOnce();
        lock.lock();
        m_busy = false;
        m_lastResult = error;
        if (!error.empty()) m_error = std::move(error);
        m_idle.notify_all();
        if (m_stop && !m_written.load(std::memory_order_acquire)) return;
    }
}

std::string StoreSyncer::syncOnce() {
    if (!m_db) {
        if (sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            return why;
        }
        sqlite3_busy_timeout(m_db, 1000);
    }
    // A connection learns that the file is in WAL mode only when it first reads it; before that a
    // checkpoint does nothing.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(m_db);
    // A passive checkpoint syncs the log, copies it into the database and syncs that; it never blocks
    // the game's writes, which go on appending to the log meanwhile.
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(m_db);
    return {};
}

}  // namespace engine
