// The game killed (SIGKILL) while it plays a win of level 1 and a purchase: right after each commit,
// right after each write statement (inside the purchase's transaction too), at random calls of the
// store's files (in the middle of a commit or a checkpoint), and after random delays.
// After every kill the store passes its integrity check, holds exactly what had been committed, and
// the game starts on it. The default run kills a few times; the Slow* tests (label "slow") hundreds.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>

#include "app/program_run.h"
#include "app/store_probe.h"

namespace {

using namespace store_probe;
using program_run::TempDir;

// Kills made, and those that fell between the game's first and last commit.
std::atomic<int> g_kills{0}, g_killsInPlay{0};

struct Kill {
    std::string hookKey;  // KILL_AFTER_COMMIT, KILL_AFTER_WRITE, KILL_AT_IO, or empty: after a delay
    int at = 0;           // commit or write number
    double delay = 0;     // seconds, for a timed kill
};

std::string describe(const Kill& k) {
    return k.hookKey.empty() ? "after " + std::to_string(k.delay) + " s"
                             : k.hookKey + "=" + std::to_string(k.at);
}

// Plays until the kill, then checks the store and starts the game on it. False when the game ended
// before a timed kill came (nothing to check).
bool killAndCheck(const Kill& k, const fs::path& dir) {
    const Reference& ref = reference();
    fs::remove_all(dir);
    fs::create_directories(dir);
    Launch l;
    l.saveDir = dir / "save";
    l.script = dir / "script.json";
    l.logFile = dir / "hook.log";
    std::ofstream(l.script) << winAndBuyScript().dump();
    if (!k.hookKey.empty()) l.hook[k.hookKey] = std::to_string(k.at);
    const pid_t pid = start(l);
    if (pid <= 0) return false;
    if (k.hookKey.empty()) {
        std::this_thread::sleep_for(std::chrono::duration<double>(k.delay));
        ::kill(pid, SIGKILL);
    }
    const int status = wait(pid);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
        // The count of file calls varies with when the syncer ran, so a late one may never come.
        EXPECT_TRUE(k.hookKey.empty() || k.hookKey == "KILL_AT_IO")
            << describe(k) << ": the game was not killed: " << errors(l);
        return false;
    }
    SCOPED_TRACE(describe(k));
    ++g_kills;

    // What the killed game had committed, by its own log; a timed kill may fall between a commit and
    // its log line, so then the next state is also right.
    const HookLog got = readLog(l.logFile);
    const int done = int(got.commits.size()) - 1;
    if (done > 2 && done + 1 < int(ref.log.commits.size())) ++g_killsInPlay;
    EXPECT_LT(done, int(ref.log.commits.size()));
    if (done >= int(ref.log.commits.size())) return true;
    EXPECT_EQ(got.commits.back(), ref.log.commits[std::size_t(done)]) << "the run strayed from the reference";
    std::vector<std::string> allowed = {ref.log.commits[std::size_t(done)]};
    const bool anywhere = k.hookKey.empty() || k.hookKey == "KILL_AT_IO";
    if (anywhere && done + 1 < int(ref.log.commits.size()))
        allowed.push_back(ref.log.commits[std::size_t(done) + 1]);

    const fs::path file = l.saveDir / "progress.sqlite3";
    const Readback back = readBack(file);
    EXPECT_TRUE(back.sound) << back.problem;
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), back.rows), allowed.end())
        << "store holds: " << back.rows << "\ncommitted: " << allowed.front();
    // Never half a purchase: the coins are spent exactly when the climber is owned.
    EXPECT_EQ(back.rows.find("CurrentMoney=string:'35'") != std::string::npos,
              back.rows.find("ItemUnlockStatus01=int:1") != std::string::npos)
        << back.rows;

    // The game starts on what was left, without moving anything aside.
    Launch again;
    again.saveDir = l.saveDir;
    again.frames = 2;
    EXPECT_EQ(run(again), 0) << errors(again);
    for (const auto& entry : fs::directory_iterator(l.saveDir))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
    EXPECT_EQ(errors(again).find("[store]"), std::string::npos) << errors(again);
    return true;
}

// `n` kills at random calls of the store's files (mid-commit and mid-checkpoint among them).
std::vector<Kill> atRandomCalls(int n, unsigned seed) {
    std::mt19937 random(seed);
    const long calls = std::max(1L, reference().log.commitCalls.back() * 9 / 10);
    std::vector<Kill> kills;
    for (int i = 0; i < n; ++i)
        kills.push_back({"KILL_AT_IO", int(std::uniform_int_distribution<long>(1, calls)(random)), 0});
    return kills;
}

// Runs the kills on a few threads, each in its own folder.
void killAll(const std::vector<Kill>& kills, int wantTimed = 0, unsigned seed = 1) {
    std::mutex mutex;
    std::size_t next = 0;
    int timedDone = 0;
    std::mt19937 random(seed);
    // From a little before the game's first write (after the store was made) to a little after its
    // last: most timed kills fall while the game is playing and saving.
    const HookLog& ref = reference().log;
    const double from = ref.commitSeconds.size() > 3 ? ref.commitSeconds[3] * 0.8 : 0.0;
    const double to = std::max(from, ref.commitSeconds.back()) * 1.1 + 0.005;
    auto work = [&](int worker) {
        TempDir tmp("store-kill-" + std::to_string(worker));
        for (;;) {
            Kill k;
            {
                std::lock_guard lock(mutex);
                if (next < kills.size()) {
                    k = kills[next++];
                } else if (timedDone < wantTimed) {
                    k.delay = std::uniform_real_distribution<double>(from, to)(random);
                    ++timedDone;  // taken back below when the game ended first
                } else {
                    return;
                }
            }
            if (!killAndCheck(k, tmp.path / "run") && k.hookKey.empty()) {
                std::lock_guard lock(mutex);
                --timedDone;
            }
        }
    };
    std::vector<std::thread> threads;
    const int workers = int(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
    for (int i = 0; i < workers; ++i) threads.emplace_back(work, i);
    for (auto& t : threads) t.join();
}

TEST(StoreKill, TheReferenceRunCommitsTheWinAndThePurchase) {
    const Reference& ref = reference();
    ASSERT_GT(ref.levelUp, 0);
    ASSERT_GT(ref.purchase, ref.levelUp);
    // Coins, selection and ownership are three writes of one transaction: one commit.
    EXPECT_GE(ref.purchaseWrites.size(), 3u);
    EXPECT_NE(ref.log.commits[std::size_t(ref.purchase)].find("lastSelectedItemIndex0=int:1"),
              std::string::npos);
    EXPECT_EQ(ref.log.commits[std::size_t(ref.purchase) - 1].find("ItemUnlockStatus01"), std::string::npos);
}

TEST(StoreKill, AFewKillsLoseNothingCommittedAndNeverHalfAPurchase) {
    const Reference& ref = reference();
    ASSERT_GT(ref.purchase, 0);
    std::vector<Kill> kills = {{"KILL_AFTER_COMMIT", 3, 0},
                               {"KILL_AFTER_COMMIT", ref.levelUp, 0},
                               {"KILL_AFTER_COMMIT", ref.purchase, 0}};
    // Every write after the level went up: those of the purchase among them.
    for (int w = 1; w <= int(ref.log.commitsAtWrite.size()); ++w)
        if (ref.log.commitsAtWrite[std::size_t(w) - 1] >= ref.levelUp)
            kills.push_back({"KILL_AFTER_WRITE", w, 0});
    for (const Kill& k : atRandomCalls(3, 7)) kills.push_back(k);
    killAll(kills, 2, 7);
}

TEST(SlowStoreKill, EveryCommitEveryWriteAndRandomMoments) {
    const Reference& ref = reference();
    std::vector<Kill> kills;
    for (int c = 1; c < int(ref.log.commits.size()); ++c) kills.push_back({"KILL_AFTER_COMMIT", c, 0});
    for (int w = 1; w <= int(ref.log.commitsAtWrite.size()); ++w) kills.push_back({"KILL_AFTER_WRITE", w, 0});
    const std::size_t exact = kills.size();
    for (const Kill& k : atRandomCalls(200, 20240601)) kills.push_back(k);
    const int timed = std::max(0, 300 - int(kills.size())) + 60;
    std::printf("%zu kills after commits and writes, %zu at random file calls, %d after random delays\n",
                exact, kills.size() - exact, timed);
    g_kills = g_killsInPlay = 0;
    killAll(kills, timed, 20240601);
    std::printf("%d kills, %d of them during play\n", g_kills.load(), g_killsInPlay.load());
    EXPECT_GE(g_kills.load(), 300);
}

}  // namespace
