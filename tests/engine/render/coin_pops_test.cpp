// The "+N" pops of coins earned: they rise from the climber, stay on it while rising, never cover one
// another, and go once they have reached the coin box.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/coin_pops.h"

namespace {

using engine::CoinPop;
using engine::CoinPopLabel;
using engine::layoutCoinPops;
using platform::Rect;
using platform::Vector2;

const Vector2 Screen{1080, 1920};
const Vector2 CoinBox{900, 1640};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A hold's "+5" and a coin pick-up's "+25" earned a few frames apart by a climber hanging still (as on
// level 20 of the shipped data): at every moment both show and neither covers the other.
TEST(CoinPops, TwoAmountsEarnedTogetherNeverCoverEachOther) {
    const Vector2 head{300, 1100};
    for (float gap : {0.0f, 1 / 60.0f, 0.2f, 0.35f, 0.45f}) {
        std::vector<CoinPop> pops = {{25, 10.0f, head}, {5, 10.0f + gap, head}};
        for (float now = 10.0f + gap; now < 10.9f; now += 1 / 60.0f) {
            const std::vector<CoinPopLabel> labels = layoutCoinPops(pops, now, head, CoinBox, Screen, 1.0f);
            ASSERT_EQ(labels.size(), 2u) << "gap " << gap << " at " << now;
            EXPECT_EQ(labels[0].text, "+25");
            EXPECT_EQ(labels[1].text, "+5");
            EXPECT_FALSE(overlap(labels[0].glyphs, labels[1].glyphs)) << "gap " << gap << " at " << now - 10;
        }
    }
}

TEST(CoinPops, ARisingPopStaysOnTheClimberAndOnTheScreen) {
    struct Case {
        const char* what;
        Vector2 headThen, headNow;
        Vector2 low, high;  // where the rising pop's centre must lie
    };
    const Case cases[] = {
        // The camera follows the climber up after a hold: the pop goes with the climber on the screen.
        {"camera moves", {540, 900}, {540, 700}, {500, 700}, {580, 800}},
        // A head above the top bar or beside the screen: the pop starts where it can be read.
        {"head under the top bar", {540, 1900}, {540, 1900}, {120, 120}, {960, 1600}},
        {"head off the left edge", {-300, 900}, {-300, 900}, {120, 120}, {960, 1600}},
    };
    for (const Case& c : cases) {
        std::vector<CoinPop> pops = {{5, 1.0f, c.headThen}};
        const std::vector<CoinPopLabel> labels = layoutCoinPops(pops, 1.2f, c.headNow, CoinBox, Screen, 1.0f);
        ASSERT_EQ(labels.size(), 1u) << c.what;
        const Vector2 at = labels[0].centre;
        EXPECT_GE(at.x, c.low.x) << c.what;
        EXPECT_LE(at.x, c.high.x) << c.what;
        EXPECT_GE(at.y, c.low.y) << c.what;
        EXPECT_LE(at.y, c.high.y) << c.what;
    }
}

TEST(CoinPops, AFlyingPopEndsAtTheCoinBoxAndThenGoes) {
    std::vector<CoinPop> pops = {{5, 1.0f, {300, 900}}};
    const float nearlyOver = 1.0f + engine::CoinPopRiseTime + engine::CoinPopFlightTime - 0.001f;
    // The climber has moved on since: a pop in flight no longer follows it.
    const std::vector<CoinPopLabel> late =
        layoutCoinPops(pops, nearlyOver, Vector2{800, 200}, CoinBox, Screen, 1);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_NEAR(late[0].centre.x, CoinBox.x, 2.0f);
    EXPECT_NEAR(late[0].centre.y, CoinBox.y, 2.0f);
    EXPECT_LT(late[0].alpha, 0.05f);
    EXPECT_TRUE(layoutCoinPops(pops, nearlyOver + 0.01f, std::nullopt, CoinBox, Screen, 1).empty());
    EXPECT_TRUE(pops.empty());
}

}  // namespace
