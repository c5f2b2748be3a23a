// Moves the store's committed writes from the write-ahead log into the database with a disk sync, on a
// thread of its own, so that no frame waits for the disk. Commits reach the operating system before
// they return (a killed game loses nothing); this bounds what a power cut can lose. A commit only
// raises a flag that the thread looks at a few times a second: waking a sleeping thread costs a frame
// more than the flag does (a system call, often tens of microseconds).
// Before each sync (and once a second while idle) the thread also looks whether the store's file is
// still the one the game opened: removed, replaced by another file or cut short, the store is lost,
// and nothing more is synced into it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
    /// A sync that failed is tried once more after this pause before it counts as failed.
    static constexpr int RetryPauseMs = 100;
    /// How often an idle thread looks whether the store's file is still there.
    static constexpr int IdleLookMs = 1000;

    /// What the thread found since it was last asked.
    struct News {
        std::string failedSync;  ///< why a sync failed twice (empty: none did)
        std::string lost;        ///< what became of the store's file (empty: it is still there)
    };

    /// Opens its own connection to `file` at once, so that it syncs the file the game opened even if
    /// another takes its place later; openError() says when it could not.
    explicit StoreSyncer(std::filesystem::path file);
    /// Runs a sync still asked for, then stops.
    ~StoreSyncer();
    StoreSyncer(const StoreSyncer&) = delete;
    StoreSyncer& operator=(const StoreSyncer&) = delete;

    /// Why the connection could not be opened (empty when it was; the thread then runs).
    const std::string& openError() const { return m_openError; }
    /// Asks for a sync within about DelayMs + PollMs, or at once when `urgent` (the game is paused or
    /// quitting). Only an urgent request wakes the thread.
    void request(bool urgent = false);
    /// Blocks until every sync asked for so far has run; returns the error of the last one (empty: ok).
    std::string waitIdle();
    /// Runs the last sync (the log is left as it is: the closing connection removes it) and stops the
    /// thread; returns that sync's error (empty: ok). What it found is also in the news.
    std::string finish();
    /// True when there is news to take (cheap: one atomic load, for every frame).
    bool hasNews() const { return m_hasNews.load(std::memory_order_acquire); }
    /// The failures found since the last call.
    News takeNews();

  private:
    void run();
    std::string sync(bool last);
    std::string checkpoint(bool last);
    std::string restartLog();
    std::string lookAtFile();
    std::int64_t fileSize();
    void report(std::string failedSync, std::string lost);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;  // the thread's own connection
    std::string m_openError;
    std::int64_t m_knownSize = 0;  // the file's size after the last look; it only ever grows
    bool m_lost = false;           // the thread's own: set once the file has gone
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::atomic<bool> m_written{false};  // commits made since the last sync began
    std::atomic<bool> m_hasNews{false};
    bool m_urgent = false, m_busy = false, m_stop = false;
    News m_news;
    std::string m_lastResult;
    std::thread m_thread;
};

}  // namespace engine
