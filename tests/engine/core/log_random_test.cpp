/*
 * Checks three process-wide services of the platform layer: the seeded random source, the log and
 * the assertion handler. The random tests set a seed and then judge the drawn values by
 * repeatability, range ends and spread, so a seed fixes their outcome. The log test sends lines
 * out once and compares what a scoped capture and the runtime's event recorder each received. The
 * assertion tests first swap in a handler that fills a shared list and put the former one back,
 * then let the default handler end a child process.
 */
#include <cfloat>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/event_recorder.h"
#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "platform/assert.h"
#include "platform/log.h"
#include "platform/random.h"

using platform::Random;

namespace {

// --- Random ----------------------------------------------------------------------------------

std::vector<float> drawMixed(std::uint64_t seed) {
    Random::setSeed(seed);
    std::vector<float> out;
    // One round adds 1 + 1 + 1 + 3 = 6 floats, 300 in total. Mixing the kinds of draw means that
    // one of them using up a varying amount of generator state would shift the values after it.
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<float>(Random::rangeInt(-1000, 1000)));
        out.push_back(Random::rangeFloat(-5.0f, 5.0f));
        out.push_back(Random::value());
        const auto p = Random::insideUnitSphere();
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST(Random, SameSeedSameSequence) {
    EXPECT_EQ(drawMixed(42), drawMixed(42));
    EXPECT_NE(drawMixed(42), drawMixed(43));

    // Pinned so that a replay recorded on one machine or library replays on any other.
    Random::setSeed(1);
    // Elements in braces are evaluated left to right, so the draws land in sequence; as arguments
    // of one function call their order would be left to the compiler.
    const int first[] = {Random::rangeInt(0, 1000), Random::rangeInt(0, 1000), Random::rangeInt(0, 1000)};
    EXPECT_EQ(std::vector<int>(std::begin(first), std::end(first)), (std::vector<int>{528, 462, 930}));
}

TEST(Random, IntRangeIsHalfOpenAndEmptyRangeGivesItsStart) {
    Random::setSeed(7);
    struct Case {
        int min, max;
    };
    for (const Case c :
         {Case{-3, 3}, Case{0, 1}, Case{10, 12}, Case{INT_MIN, INT_MIN + 2}, Case{INT_MAX - 2, INT_MAX}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::rangeInt(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // The width equals the count of distinct values: {-3, 3} gives 3 - (-3) = 6, namely -3 to
        // 2.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(static_cast<long long>(c.max) - c.min)) << c.min;
    }
    // This range is 2^32 - 1 values wide, more than an int can hold, so a width computed in int
    // would overflow.
    for (int i = 0; i < 100; ++i) {
        const int v = Random::rangeInt(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
    EXPECT_EQ(Random::rangeInt(5, 5), 5);
    EXPECT_EQ(Random::rangeInt(5, 3), 5);
}

TEST(Random, FloatRangeReachesBothEnds) {
    // A range holding only three floats: a closed range must produce all three, the ends included.
    const float lo = 1.0f;
    const float mid = std::nextafter(lo, 2.0f);
    const float hi = std::nextafter(mid, 2.0f);
    Random::setSeed(3);
    std::set<float> seen;
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::rangeFloat(lo, hi);
        ASSERT_TRUE(v == lo || v == mid || v == hi) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(Random::rangeFloat(2.5f, 2.5f), 2.5f);
    // Extreme ends cannot overflow into infinity.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(std::isfinite(Random::rangeFloat(-FLT_MAX, FLT_MAX)));
    // Both ends are allowed here, so a caller scaling value() to an index must be ready for
    // exactly 1.
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, InsideUnitSphereStaysInsideAndFillsIt) {
    Random::setSeed(11);
    int farOut = 0;
    platform::Vector3 sum;
    for (int i = 0; i < 2000; ++i) {
        const auto p = Random::insideUnitSphere();
        ASSERT_LE(p.sqrMagnitude(), 1.0f);
        // A ball holds 0.5^1.5, about 35%, of its volume within squared radius 0.5, so uniform
        // draws count about 65% here, near 1290 of 2000; 500 is a loose floor.
        if (p.sqrMagnitude() > 0.5f) ++farOut;
        sum += p;
    }
    // Uniform in volume: about 35% of points lie beyond radius sqrt(0.5); the mean is near the centre.
    EXPECT_GT(farOut, 500);
    EXPECT_LT((sum / 2000.0f).magnitude(), 0.1f);
}

// --- Log -------------------------------------------------------------------------------------

TEST(Log, EveryLineReachesTheRecorderAndCaptures) {
    engine::Runtime runtime;
    auto& recorder = runtime.recorder();
    // Taken before the first line is logged, so that earlier events stay out of the comparison
    // below.
    const std::size_t from = recorder.events().size();
    {
        engine::LogCapture capture;
        EXPECT_FALSE(engine::consoleLogging());
        platform::Log::info("[test] one");
        platform::Log::warning("[test] two");
        platform::Log::error("[test] three");
        platform::Log::write(platform::LogLevel::Info, "[test] four");

        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1].level, platform::LogLevel::Warning);
        EXPECT_EQ(lines[2].text, "[test] three");
        EXPECT_TRUE(capture.contains("two", platform::LogLevel::Warning));
        EXPECT_FALSE(capture.contains("two", platform::LogLevel::Error));
    }
    EXPECT_TRUE(engine::consoleLogging());  // the capture gave the console back

    std::vector<std::pair<std::string, std::string>> logged;
    for (const auto& e : recorder.since(from))
        if (e.kind == "log") logged.emplace_back(e.fields.at("level"), e.fields.at("text"));
    const std::vector<std::pair<std::string, std::string>> expected = {{"info", "[test] one"},
                                                                       {"warning", "[test] two"},
                                                                       {"error", "[test] three"},
                                                                       {"info", "[test] four"}};
    EXPECT_EQ(logged, expected);
}

// --- Assert ----------------------------------------------------------------------------------

std::vector<std::string> g_failures;

// Handlers are plain function pointers without a context, hence the file-level list. Returning
// lets the code after a failed assertion go on.
void recordFailure(const char* expression, const char* /*file*/, int /*line*/) {
    g_failures.push_back(expression);
}

TEST(Assert, HandlerIsReplaceable) {
    g_failures.clear();
    const auto previous = platform::setAssertHandler(&recordFailure);
    const int two = 2;
    HF_ASSERT(two == 2);
    HF_ASSERT(two == 3);
    // Restores the former handler and, by the returned pointer, proves that recordFailure was the
    // one installed.
    EXPECT_EQ(platform::setAssertHandler(previous), &recordFailure);
    EXPECT_EQ(g_failures, std::vector<std::string>{"two == 3"});
}

TEST(AssertDeathTest, DefaultHandlerLogsAndAborts) {
    // In this style the child runs the test binary afresh instead of only forking, so threads of
    // the parent cannot leave it with held locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int two = 2;
    EXPECT_DEATH(HF_ASSERT(two == 3), "\\[assert\\] two == 3 failed at .*log_random_test.cpp");
}

}  // namespace
