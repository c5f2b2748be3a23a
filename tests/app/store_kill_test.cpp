// The game killed (SIGKILL) while it plays a win of level 1 and a purchase: right after each commit,
// right after each write statement (inside the purchase's transaction too), and at random moments.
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

struct Kill {
    std::string hookKey;  // KILL_AFTER_COMMIT or KILL_AFTER_WRITE, or empty for a kill after a delay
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
    if (k.hookKey.empty()) {
        std::this_thread::sleep_for(std::chrono::duration<double>(k.delay));
        ::kill(pid, SIGKILL);
    }
    const int status = wait(pid);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
        EXPECT_FALSE(!k.hookKey.empty()) << describe(k) << ": the game was not killed: " << errors(l);
        return false;
    }
    SCOPED_TRACE(describe(k));

    // What the killed game had committed, by its own log; a timed kill may fall between a commit and
    // its log line, so then the next state is also right.
    const HookLog got = readLog(l.logFile);
    const int done = int(got.commits.size()) - 1;
    EXPECT_LT(done, int(ref.log.commits.size()));
    if (done >= int(ref.log.commits.size())) return true;
    EXPECT_EQ(got.commits.back(), ref.log.commits[std::size_t(done)]) << "the run strayed from the reference";
    std::vector<std::string> allowed = {ref.log.commits[std::size_t(done)]};
    if (k.hookKey.empty() && done + 1 < int(ref.log.commits.size()))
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

// Runs the kills on a few threads, each in its own folder.
void killAll(const std::vector<Kill>& kills, int wantTimed = 0, unsigned seed = 1) {
    std::mutex mutex;
    std::size_t next = 0;
    int timedDone = 0;
    std::mt19937 random(seed);
    const double span = reference().seconds * 1.3;
    auto work = [&](int worker) {
        TempDir tmp("store-kill-" + std::to_string(worker));
        for (;;) {
            Kill k;
            {
                std::lock_guard lock(mutex);
                if (next < kills.size()) {
                    k = kills[next++];
                } else if (timedDone < wantTimed) {
                    k.delay = std::uniform_real_distribution<double>(0, span)(random);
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
    killAll(kills, 2, 7);
}

TEST(SlowStoreKill, EveryCommitEveryWriteAndRandomMoments) {
    const Reference& ref = reference();
    std::vector<Kill> kills;
    for (int c = 1; c < int(ref.log.commits.size()); ++c) kills.push_back({"KILL_AFTER_COMMIT", c, 0});
    for (int w = 1; w <= int(ref.log.commitsAtWrite.size()); ++w) kills.push_back({"KILL_AFTER_WRITE", w, 0});
    const int timed = std::max(0, 300 - int(kills.size())) + 20;
    std::printf("%zu kills after commits and writes, %d at random moments\n", kills.size(), timed);
    killAll(kills, timed, 20240601);
}

}  // namespace
