// Suffix notation of large coin amounts: conversion, the suffix walk, normalising and ordering.
#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "game/shop/money_count.h"

using game::MoneyCount;

namespace {

int incorrectLines(const engine::LogCapture& log) {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.text == "Incorrect Money Value" && l.level == platform::LogLevel::Error) ++n;
    return n;
}

TEST(MoneyCountTest, ConvertMoney) {
    const struct {
        std::int64_t amount;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1K"},
        {1500, "1.5K"},
        {1560, "1.6K"},
        {2500000, "2.5M"},
        {1000000000000000, "1A"},
        {-5000, "-5000"},   // below 1000 (negative) keeps no suffix
        {999999, "1000K"},  // rounding happens after the walk
    };
    for (const auto& c : cases) EXPECT_EQ(MoneyCount::ConvertMoney(c.amount), c.text) << c.amount;
}

TEST(MoneyCountTest, PowToStringValue) {
    const struct {
        int pow;
        const char* suffix;
    } cases[] = {{0, ""},   {1, "K"},  {4, "T"},  {5, "A"},  {6, "C"},  {13, "J"},
                 {14, "L"}, {20, "S"}, {21, "U"}, {26, "Z"}, {27, "Z"}, {-1, "Z"}};
    for (const auto& c : cases) EXPECT_EQ(MoneyCount::PowToStringValue(c.pow), c.suffix) << c.pow;
}

TEST(MoneyCountTest, NextStringValueWalksThePowersThenTwoLetters) {
    // Walking from empty gives exactly the power table.
    std::string s;
    for (int pow = 1; pow <= 26; ++pow) {
        s = MoneyCount::NextStringValue(s);
        EXPECT_EQ(s, MoneyCount::PowToStringValue(pow)) << pow;
    }
    const struct {
        const char* from;
        const char* to;
    } cases[] = {{"Z", "AA"}, {"AZ", "BA"}, {"ZZ", "AAA"}, {"AA", "AB"}, {"C", "D"}};
    for (const auto& c : cases) EXPECT_EQ(MoneyCount::NextStringValue(c.from), c.to) << c.from;
}

TEST(MoneyCountTest, BadCharactersAreLoggedAndKept) {
    engine::LogCapture log;
    MoneyCount m;
    m.setStringValue("Ab");
    EXPECT_EQ(m.StringValue(), "Ab");
    EXPECT_EQ(incorrectLines(log), 1);
    m.setStringValue("a1");
    EXPECT_EQ(incorrectLines(log), 3);

    // The walk logs the bad letter and carries on to its left; nothing changed means unchanged.
    log.clear();
    EXPECT_EQ(MoneyCount::NextStringValue("Bz"), "Cz");
    EXPECT_EQ(incorrectLines(log), 1);
    EXPECT_EQ(MoneyCount::NextStringValue("?"), "?");
}

TEST(MoneyCountTest, NumValueNormalisesFromTheHeldSuffix) {
    MoneyCount m;
    m.setNumValue(1500);
    EXPECT_DOUBLE_EQ(m.NumValue(), 1.5);
    EXPECT_EQ(m.StringValue(), "K");
    m.setNumValue(2500000);  // read in thousands now: two steps further
    EXPECT_DOUBLE_EQ(m.NumValue(), 2.5);
    EXPECT_EQ(m.StringValue(), "B");
    EXPECT_EQ(m.ToString(), "2.5B");

    // Number first, suffix second: the given suffix replaces the normalised one.
    const MoneyCount given(5000, "T");
    EXPECT_DOUBLE_EQ(given.NumValue(), 5.0);
    EXPECT_EQ(given.StringValue(), "T");
    MoneyCount p;
    p.SetValueWithPower(12.25, 6);
    EXPECT_EQ(p.ToString(), "12.3C");
}

TEST(MoneyCountTest, Ordering) {
    const MoneyCount k5(5, "K"), k7(7, "K"), b1(1, "B"), aa1(1, "AA"), z999(999, "Z");
    EXPECT_TRUE(k7 > k5);
    EXPECT_TRUE(k5 < k7);
    EXPECT_TRUE(aa1 > z999);  // a longer suffix is always the greater amount
    EXPECT_TRUE(z999 < aa1);
    EXPECT_TRUE(b1 < k5);  // single letters compare in alphabet order
    EXPECT_TRUE(k5 >= MoneyCount(5, "K"));
    EXPECT_TRUE(k5 <= MoneyCount(5, "K"));
    EXPECT_FALSE(k5 > MoneyCount(5, "K"));
    EXPECT_TRUE(k5 == MoneyCount(5, "K"));
    EXPECT_TRUE((k5 + k7) == MoneyCount());
    EXPECT_TRUE((k7 - k5) == MoneyCount());
}

}  // namespace
