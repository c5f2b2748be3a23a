// Work in forked copies: forkEach's answers come back in item order whatever the jobs, a copy that dies
// gives no answer; a ForkedServer keeps its own state between requests, one started by a server is
// reached through it, a dead one answers nothing (without stopping the asker), and closing the first
// copy of a chain ends every copy in it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/fork_pool.h"

namespace {

using app::ForkedServer;

TEST(ForkEach, AnswersInItemOrderAndNoneForACopyThatDied) {
    for (int jobs : {1, 3, 8}) {
        const auto out = app::forkEach(6, jobs, [](int i) -> std::string {
            if (i == 4) ::_exit(1);
            ::usleep(static_cast<useconds_t>((6 - i) * 2000));  // later items end first
            return std::string(static_cast<std::size_t>(i) * 5000, static_cast<char>('a' + i));
        });
        ASSERT_EQ(out.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            if (i == 4) {
                EXPECT_FALSE(out[4].has_value()) << "jobs " << jobs;
                continue;
            }
            ASSERT_TRUE(out[i].has_value()) << "jobs " << jobs << " item " << i;
            EXPECT_EQ(*out[i], std::string(static_cast<std::size_t>(i) * 5000, static_cast<char>('a' + i)));
        }
    }
}

TEST(ForkEach, PackedValuesComeBackAsTheyWere) {
    struct Value {
        int kind;
        double height;
    };
    const std::vector<Value> values{{1, 0.1}, {2, 1e-300}, {3, -12.345678901234567}};
    const auto back =
        app::unpacked<Value>(app::forkEach(1, 1, [&](int) { return app::packed(values); })[0].value());
    ASSERT_EQ(back.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].kind, values[i].kind);
        EXPECT_EQ(back[i].height, values[i].height);
    }
    EXPECT_TRUE(app::unpacked<Value>(std::string(sizeof(Value) - 1, 'x')).empty());
}

// A server of the chain: "count" counts its own requests, "pid" tells its process, "start" starts the next
// server (a copy of this one), "next:R" passes R on to it, "big" answers 3 MiB, "die" ends it without an
// answer.
int requests = 0;
ForkedServer next;

std::string serveChain(const std::string& r) {
    ++requests;
    if (r == "count") return std::to_string(requests);
    if (r == "pid") return std::to_string(::getpid());
    if (r == "start") return next.start(serveChain) ? "started" : "refused";
    if (r.rfind("next:", 0) == 0) return next.ask(r.substr(5)).value_or("no answer");
    if (r == "big") return std::string(3u << 20, 'b');
    if (r == "die") ::_exit(3);
    return "?";
}

bool processGone(int pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(ForkedServer, KeepsItsStateAndReachesTheServersItStarted) {
    ForkedServer first;
    ASSERT_TRUE(first.start(serveChain));
    EXPECT_EQ(first.ask("count"), "1");
    EXPECT_EQ(first.ask("count"), "2");
    EXPECT_EQ(requests, 0) << "the requests were served in this process";
    EXPECT_EQ(first.ask("start"), "started");
    EXPECT_EQ(first.ask("next:count"), "4") << "the second copy goes on counting from where it was made";
    EXPECT_EQ(first.ask("next:start"), "started");
    const std::string third = first.ask("next:next:pid").value_or("");
    const std::string second = first.ask("next:pid").value_or("");
    ASSERT_FALSE(third.empty());
    ASSERT_NE(third, second);

    EXPECT_EQ(first.ask("next:next:big").value_or("").size(), 3u << 20) << "a big answer crosses whole";

    first.close();
    EXPECT_FALSE(first.running());
    EXPECT_TRUE(processGone(std::stoi(second)));
    EXPECT_TRUE(processGone(std::stoi(third))) << "closing the first copy ends the copies it reached";
}

TEST(ForkedServer, ACopyThatDiedAnswersNothing) {
    ForkedServer first;
    ASSERT_TRUE(first.start(serveChain));
    ASSERT_EQ(first.ask("start"), "started");
    EXPECT_EQ(first.ask("next:die"), "no answer") << "the copy in between notices";
    EXPECT_EQ(first.ask("next:count"), "no answer");
    EXPECT_EQ(first.ask("count"), "4");
    EXPECT_FALSE(first.ask("die").has_value());
    EXPECT_FALSE(first.running());
    EXPECT_FALSE(first.ask("count").has_value()) << "asking a closed copy neither hangs nor stops the asker";
}

}  // namespace
