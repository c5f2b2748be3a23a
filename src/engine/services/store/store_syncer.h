// Moves the store's committed writes from the write-ahead log into the database with a disk sync, on a
// thread of its own, so that no frame waits for the disk. Commits reach the operating system before
// they return (a killed game loses nothing); this bounds what a power cut can lose. A commit only
// raises a flag that the thread looks at a few times a second: waking a sleeping thread costs a frame
// more than the flag does (a system call, often tens of microseconds).
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine {

/// A checkpointing thread with its own connection to the store's file.
class StoreSyncer {
  public:
    /// How long after the first unsynced commit the sync runs, so that a burst of writes costs one sync.
    static constexpr int DelayMs = 500;
    /// How often the thread looks for unsynced commits.
    static constexpr int PollMs = 100;

    explicit StoreSyncer(std::filesystem::path file);
    /// Runs a sync still asked for, then stops.
    ~StoreSyncer();
    StoreSyncer(const StoreSyncer&) = delete;
    StoreSyncer& operator=(const StoreSyncer&) = delete;

    /// Asks for a sync within about DelayMs + PollMs, or at once when `urgent` (the game is paused or
    /// quitting). Only an urgent request wakes the thread.
    void request(bool urgent = false);
    /// Blocks until every sync asked for so far has run; returns the error of the last one (empty: ok).
    std::string waitIdle();
    /// The error of a sync that failed since the last call (empty when none did).
    std::string takeError();

  private:
    void run();
    std::string syncOnce();

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;  // the thread's own connection, opened on first use
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::atomic<bool> m_written{false};  // commits made since the last sync began
    bool m_urgent = false, m_busy = false, m_stop = false;
    std::string m_error, m_lastResult;
    std::thread m_thread;
};

}  // namespace engine
