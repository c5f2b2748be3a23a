#include "engine/services/store_syncer.h"

#include <sqlite3.h>

#include <chrono>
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
    {
        std::lock_guard lock(m_mutex);
        m_wanted = true;
        m_urgent = m_urgent || urgent;
    }
    m_wake.notify_all();
}

std::string StoreSyncer::waitIdle() {
    request(true);
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return (!m_wanted && !m_busy) || m_stop; });
    return m_lastResult;
}

std::string StoreSyncer::takeError() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_error, std::string());
}

void StoreSyncer::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_wanted || m_stop; });
        // Let a burst of writes settle; an urgent request or the end cuts the wait short.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(DelayMs);
        m_wake.wait_until(lock, due, [this] { return m_urgent || m_stop; });
        if (!m_wanted) {
            if (m_stop) return;
            continue;
        }
        m_wanted = m_urgent = false;
        m_busy = true;
        lock.unlock();
        std::string error = syncOnce();
        lock.lock();
        m_busy = false;
        m_lastResult = error;
        if (!error.empty()) m_error = std::move(error);
        m_idle.notify_all();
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
