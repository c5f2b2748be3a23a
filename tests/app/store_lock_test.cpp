// One copy of the game per save folder: a second copy started on a folder another copy plays on is
// refused before it opens the store (exit 2, naming the folder), so the two can never answer from
// what each loaded at start and spend the same coins twice. The lock goes with the copy that holds
// it, even when that copy is killed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/program_run.h"
#include "app/store_probe.h"

namespace {

using namespace store_probe;
using program_run::TempDir;

// Every file in the folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = program_run::slurp(e.path());
    return out;
}

TEST(StoreLock, ASecondCopyOnTheSameFolderIsRefusedUntilTheFirstHasGoneEvenKilled) {
    TempDir tmp;
    // 1000 coins stored; then the first copy holds still inside its run, after its first commit.
    Launch first;
    first.saveDir = tmp.path / "save";
    first.script = tmp.path / "coins.json";
    first.frames = 2;
    std::ofstream(first.script) << R"({"store": {"CurrentMoney": {"string": "1000"}}})";
    ASSERT_EQ(run(first), 0) << errors(first);
    // Its first commit on the second start: a value not stored yet (one already stored commits nothing).
    std::ofstream(first.script) << R"({"store": {"StoreLockTestMark": {"int": 1}}})";
    first.frames = 930;
    first.logFile = tmp.path / "first.log";
    first.hook = {{"PAUSE_AFTER_COMMIT", "1"}};
    const pid_t pid = start(first);
    ASSERT_TRUE(waitForPause(first, pid)) << errors(first);
    const auto before = contents(first.saveDir);

    // The second copy would buy with the same coins.
    Launch second;
    second.saveDir = first.saveDir;
    second.outputs = tmp.path / "second";
    second.dump = tmp.path / "second.json";
    second.script = tmp.path / "buy.json";
    std::ofstream(second.script) << R"({"store": {"CurrentMoney": {"string": "600"}}})";
    EXPECT_EQ(run(second), 2);
    const std::string err = errors(second);
    EXPECT_NE(err.find("in use by another copy of the game"), std::string::npos) << err;
    EXPECT_NE(err.find(first.saveDir.string()), std::string::npos) << err;
    // Refused before the store: nothing in the folder changed, no dump was written.
    EXPECT_EQ(contents(first.saveDir), before);
    EXPECT_FALSE(fs::exists(second.dump));

    // The first copy dies holding the lock; the operating system lets it go.
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(wait(pid)));
    Launch next;
    next.saveDir = first.saveDir;
    next.outputs = tmp.path / "next";
    next.frames = 2;
    next.dump = tmp.path / "next.json";
    ASSERT_EQ(run(next), 0) << errors(next);
    EXPECT_EQ(json::parse(program_run::slurp(next.dump)).back()["store"]["CurrentMoney"],
              json({{"string", "1000"}}));
    // The lock file stays, the player's alone.
    struct stat st {};
    ASSERT_EQ(::stat((first.saveDir / "holdfast.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
}

}  // namespace
