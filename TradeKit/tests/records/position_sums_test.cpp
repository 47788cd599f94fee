#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "TradeKit/records/Position.h"

namespace {

using tradeKit::Position;
using tradeKit::PositionLot;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(PositionSumsTest, VolumeAndCosts) {
    struct Case {
        std::vector<PositionLot> lots;
        unsigned volume;
        double dCost;
        int64_t iCost;
    };
    const Case cases[] = {
        {{}, 0, 0.0, 0},
        {{{100, 1}, {103, 2}}, 3, 102.0, 102},
        {{{100, 1}}, 1, 100.0, 100},
        {{{101, 0}}, 0, 0.0, 101},  // one lot: its price, whatever its volume
        {{{100, 0}, {200, 0}}, 0, 0.0, 0},
        {{{100, 1}, {101, 1}}, 2, 100.5, 101},  // half rounds up
        {{{100, 2}, {101, 1}}, 3, 100.0 + 1.0 / 3, 100},
        // Negative averages round half up as well.
        {{{-100, 1}, {-101, 1}}, 2, -100.5, -100},
        {{{-100, 1}, {-100, 2}}, 3, -100.0, -100},
        {{{-100, 2}, {-101, 1}}, 3, -100.0 - 1.0 / 3, -100},
        {{{-100, 1}, {-101, 2}}, 3, -100.0 - 2.0 / 3, -101},
        // Sums a 64-bit integer cannot hold; a double of the average would not fit either.
        {{{kMax, 2}, {kMax, 3}}, 5, static_cast<double>(kMax), kMax},
        {{{kMax, 1}, {kMax - 1, 1}}, 2, static_cast<double>(kMax), kMax},
        {{{kMin, 1000}, {kMin, 1}}, 1001, static_cast<double>(kMin), kMin},
        {{{kMax - 10, 1}, {kMax - 20, 1}}, 2, static_cast<double>(kMax - 15), kMax - 15},
    };
    for (const Case& c : cases) {
        Position position;
        position.Lots = c.lots;
        EXPECT_EQ(position.Volume(), c.volume) << c.lots.size();
        EXPECT_DOUBLE_EQ(position.d_Cost(), c.dCost) << c.lots.size();
        EXPECT_EQ(position.i_Cost(), c.iCost) << c.lots.size();
    }
}

Position Key(const char* instrument, int isSell, int isYesterday, int isHedge) {
    Position position;
    position.InstrumentId = instrument;
    position.IsSell = isSell;
    position.IsYesterday = isYesterday;
    position.IsHedge = isHedge;
    return position;
}

Position Held() {
    Position position = Key("rb2410", 1, 0, 0);
    position.OrderId = "O1";
    position.Lots = {{3500, 1}};
    position.FrozenVolume = 1;
    position.Commission = 100;
    position.Margin = 2000;
    position.FirstOpenTime = 10;
    position.OpenTime = 11;
    return position;
}

TEST(PositionSumsTest, AddingAnotherKeyChangesNothing) {
    const Position others[] = {Key("rb2411", 1, 0, 0), Key("RB2410", 1, 0, 0),
                               Key("rb2410", 0, 0, 0), Key("rb2410", 1, 1, 0),
                               Key("rb2410", 1, 0, 1)};
    for (Position other : others) {
        other.Lots = {{1, 1}};
        other.Commission = 5;
        Position position = Held();
        EXPECT_FALSE(position += other) << other.InstrumentId;
        ASSERT_EQ(position.Lots.size(), 1u);
        EXPECT_EQ(position.Commission, 100);
        EXPECT_EQ(position.FrozenVolume, 1);
        EXPECT_EQ(position.OpenTime, 11);
    }
}

TEST(PositionSumsTest, AddingTheSameKeySumsAndAppends) {
    Position other = Key("rb2410", 1, 0, 0);
    other.OrderId = "other's";
    other.Lots = {{3510, 2}, {3520, 3}};
    other.FrozenVolume = 2;
    other.Commission = 50;
    other.Margin = -500;
    other.FirstOpenTime = 20;
    other.OpenTime = 21;

    Position position = Held();
    ASSERT_TRUE(position += other);
    EXPECT_EQ(position.OrderId, "O1");
    ASSERT_EQ(position.Lots.size(), 3u);
    EXPECT_EQ(position.Lots[0].Price, 3500);
    EXPECT_EQ(position.Lots[1].Price, 3510);
    EXPECT_EQ(position.Lots[2].Volume, 3);
    EXPECT_EQ(position.Volume(), 6u);
    EXPECT_EQ(position.FrozenVolume, 3);
    EXPECT_EQ(position.Commission, 150);
    EXPECT_EQ(position.Margin, 1500);
    EXPECT_EQ(position.FirstOpenTime, 20);
    EXPECT_EQ(position.OpenTime, 21);

    // A position added to itself doubles.
    ASSERT_TRUE(position += position);
    EXPECT_EQ(position.Lots.size(), 6u);
    EXPECT_EQ(position.Commission, 300);
}

TEST(PositionSumsTest, SumsStopAtTheLimits) {
    struct Case {
        int64_t money;
        int64_t added;
        int64_t sum;
        int frozen;
        int frozenAdded;
        int frozenSum;
    };
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();
    const Case cases[] = {
        {kMax, 1, kMax, kIntMax, 1, kIntMax},
        {kMin, -1, kMin, kIntMin, -1, kIntMin},
        {kMax, kMin, -1, kIntMax, kIntMin, -1},
    };
    for (const Case& c : cases) {
        Position position = Key("rb2410", 0, 0, 0);
        position.Commission = c.money;
        position.Margin = c.money;
        position.FrozenVolume = c.frozen;
        Position other = position;
        other.Commission = c.added;
        other.Margin = c.added;
        other.FrozenVolume = c.frozenAdded;
        ASSERT_TRUE(position += other);
        EXPECT_EQ(position.Commission, c.sum);
        EXPECT_EQ(position.Margin, c.sum);
        EXPECT_EQ(position.FrozenVolume, c.frozenSum);
    }
}

}  // namespace
