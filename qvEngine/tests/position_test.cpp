#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "TradingMarket.h"
#include "qvEngine/Log.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/records/SPos.h"
#include "qvEngine/records/SPositionInfo.h"

namespace {

using qvEngine::CContract;
using qvEngine::RefPtr;
using qvEngine::SPos;
using qvEngine::SPositionInfo;

class PositionTest : public ::testing::Test, protected WithTradingMarket {};

TEST_F(PositionTest, KeyEquality) {
    struct Case {
        SPos a;
        SPos b;
        bool equal;
    };
    const Case cases[] = {
        {{"rb2410", 1, 0, 1}, {"rb2410", 1, 0, 1}, true},
        // Domestic exchanges keep today's and yesterday's, speculation and hedge apart.
        {{"rb2410", 1, 0, 1}, {"rb2410", 1, 1, 1}, false},
        {{"rb2410", 1, 0, 1}, {"rb2410", 1, 0, 3}, false},
        {{"rb2410", 1, 0, 1}, {"rb2410", 0, 0, 1}, false},
        {{"rb2410", 1, 0, 1}, {"RB2410", 1, 0, 1}, false},  // ids compare byte for byte
        // A known foreign instrument has one position per direction.
        {{"cl2412", 1, 0, 1}, {"cl2412", 1, 1, 1}, true},
        {{"cl2412", 0, 1, 1}, {"cl2412", 0, 0, 3}, true},
        {{"cl2412", 1, 0, 1}, {"cl2412", 0, 0, 1}, false},
        // Unknown to the market node (also a foreign variety code): distinguished.
        {{"zz9999", 1, 0, 1}, {"zz9999", 1, 1, 1}, false},
        {{"gc", 1, 0, 1}, {"gc", 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.GetDebugString() << "| " << c.b.GetDebugString();
        EXPECT_EQ(c.b == c.a, c.equal) << c.a.GetDebugString() << "| " << c.b.GetDebugString();
    }
}

TEST_F(PositionTest, KeyOrder) {
    struct Case {
        SPos a;
        SPos b;
        bool less;
    };
    const Case cases[] = {
        {{"rb", 1, 1, 3}, {"rb2410", 0, 0, 1}, true},  // a proper prefix first
        {{"rb2410", 0, 0, 1}, {"rb", 1, 1, 3}, false},
        {{"m2409", 1, 0, 1}, {"rb2410", 0, 0, 1}, true},
        {{"rb2410", 0, 1, 3}, {"rb2410", 1, 0, 1}, true},  // then the direction
        {{"rb2410", 1, 0, 3}, {"rb2410", 1, 1, 1}, true},  // then yesterday
        {{"rb2410", 1, 1, 1}, {"rb2410", 1, 1, 3}, true},  // then the aim
        {{"rb2410", 1, 1, 3}, {"rb2410", 1, 1, 1}, false},
        {{"rb2410", 1, 1, 1}, {"rb2410", 1, 1, 1}, false},
        // Keys of a known foreign instrument that differ below the direction are neither less.
        {{"cl2412", 1, 0, 1}, {"cl2412", 1, 1, 3}, false},
        {{"cl2412", 1, 1, 3}, {"cl2412", 1, 0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less) << c.a.GetDebugString() << "| " << c.b.GetDebugString();
    }
}

// One lot as the tests write it: contract number, volume, frozen, margin, commission, price.
struct Lot {
    const char* contract;
    uint32_t volume;
    int frozen;
    int64_t margin;
    int64_t commission;
    int64_t price = 3500;
};

SPositionInfo::Detail MakeLot(const Lot& lot) {
    SPositionInfo::Detail d;
    d.ContractNo = lot.contract;
    d.Volume = lot.volume;
    d.FrozenVolume = lot.frozen;
    d.Margin = lot.margin;
    d.Commission = lot.commission;
    d.Price = lot.price;
    return d;
}

TEST_F(PositionTest, CloseLotByLot) {
    struct Case {
        const char* name;
        int direction;
        std::vector<Lot> lots;
        std::vector<CContract> contracts;
        int64_t price;
        // released
        int volume;
        int64_t margin;
        int64_t commission;
        int64_t gain;
        std::vector<Lot> left;
    };
    // rb2410: multiplier 10, no decimals: one lot moved by one price unit is 10 yuan, 1000 cents.
    const Case cases[] = {
        {"part of a lot releases its per-lot share",
         1,
         {{"A", 10, 0, 1000, 55}},
         {{"A", 3}},
         3510,
         3,
         300,
         15,
         3 * 10 * 1000,
         {{"A", 7, 0, 700, 40}}},
        {"the rest of it releases all that is left",
         1,
         {{"A", 7, 0, 700, 40}},
         {{"A", 7}},
         3510,
         7,
         700,
         40,
         7 * 10 * 1000,
         {}},
        {"an unknown contract only counts its volume",
         1,
         {{"A", 10, 0, 1000, 55}},
         {{"Z", 4}},
         3510,
         4,
         0,
         0,
         0,
         {{"A", 10, 0, 1000, 55}}},
        {"more than the lot closes the lot, gain on the contract's volume",
         1,
         {{"A", 2, 0, 200, 10}},
         {{"A", 5}},
         3510,
         5,
         200,
         10,
         5 * 10 * 1000,
         {}},
        {"a short lot gains when the price falls",
         0,
         {{"A", 4, 0, 400, 8}},
         {{"A", 1}},
         3490,
         1,
         100,
         2,
         10 * 1000,
         {{"A", 3, 0, 300, 6}}},
        {"an unset direction realises no gain",
         -1,
         {{"A", 4, 0, 400, 8}},
         {{"A", 1}},
         3490,
         1,
         100,
         2,
         0,
         {{"A", 3, 0, 300, 6}}},
        {"frozen lots thaw with the close",
         1,
         {{"A", 10, 5, 1000, 0}, {"B", 10, 2, 1000, 0}},
         {{"A", 3}, {"B", 3}},
         3500,
         6,
         600,
         0,
         0,
         {{"A", 7, 2, 700, 0}, {"B", 7, 0, 700, 0}}},
        {"negative margin shares truncate toward zero",
         1,
         {{"A", 3, 0, -100, -10}},
         {{"A", 1}},
         3500,
         1,
         -33,
         -3,
         0,
         {{"A", 2, 0, -67, -7}}},
        {"contracts apply in order, first matching lot only",
         1,
         {{"A", 5, 0, 500, 5}, {"A", 5, 0, 500, 5}, {"B", 1, 0, 100, 1}},
         {{"A", 2}, {"A", 3}, {"B", 1}},
         3501,
         6,
         600,
         6,
         6 * 1000,
         {{"A", 5, 0, 500, 5}}},
        {"no contracts, no change",
         1,
         {{"A", 1, 0, 100, 1}},
         {},
         9999,
         0,
         0,
         0,
         0,
         {{"A", 1, 0, 100, 1}}},
    };
    for (const Case& c : cases) {
        SPositionInfo position(SPos("rb2410", c.direction));
        for (const Lot& lot : c.lots) {
            position.Open(MakeLot(lot));
        }
        int volume = -1;
        int64_t margin = -1, commission = -1, gain = -1;
        position.Close(c.contracts, c.price, volume, margin, commission, gain);
        EXPECT_EQ(volume, c.volume) << c.name;
        EXPECT_EQ(margin, c.margin) << c.name;
        EXPECT_EQ(commission, c.commission) << c.name;
        EXPECT_EQ(gain, c.gain) << c.name;
        ASSERT_EQ(position.Details.size(), c.left.size()) << c.name;
        for (size_t i = 0; i < c.left.size(); ++i) {
            const SPositionInfo::Detail& d = position.Details[i];
            EXPECT_EQ(d.ContractNo, c.left[i].contract) << c.name;
            EXPECT_EQ(d.Volume, c.left[i].volume) << c.name;
            EXPECT_EQ(d.FrozenVolume, c.left[i].frozen) << c.name;
            EXPECT_EQ(d.Margin, c.left[i].margin) << c.name;
            EXPECT_EQ(d.Commission, c.left[i].commission) << c.name;
        }
    }
}

TEST_F(PositionTest, CloseRoundsTheGainPerLotWithTheInstrumentsDecimals) {
    // x2409: 3 decimals, multiplier 5. A move of 0.001 is 0.005 yuan a lot: 0.5 cents -> 1 cent.
    SPositionInfo position(SPos("x2409", 1));
    position.Open(MakeLot({"A", 10, 0, 0, 0, 1000}));
    int volume;
    int64_t margin, commission, gain;
    position.Close({{"A", 4}}, 1001, volume, margin, commission, gain);
    EXPECT_EQ(gain, 4);
    position.Close({{"A", 4}}, 999, volume, margin, commission, gain);
    EXPECT_EQ(gain, -4);
}

TEST_F(PositionTest, GrossGainCostAndSums) {
    struct Case {
        const char* instrument;
        const char* product;
        int direction;
        std::vector<Lot> lots;
        int64_t last;
        int64_t gain;
    };
    const Case cases[] = {
        // 10 price units x multiplier 10 x 100 cents, per lot.
        {"rb2410", "", 1, {{"A", 1, 0, 0, 0, 3500}}, 3510, 10000},
        {"rb2410", "", 1, {{"A", 2, 0, 0, 0, 3500}, {"B", 3, 0, 0, 0, 3510}}, 3510, 20000},
        {"rb2410", "", 0, {{"A", 2, 0, 0, 0, 3500}}, 3510, -20000},
        {"rb2410", "", -1, {{"A", 2, 0, 0, 0, 3500}}, 3510, 20000},  // unset counts as long
        {"rb2410", "", 1, {{"A", 2, 0, 0, 0, 3500}}, 0, 0},
        {"rb2410", "", 0, {{"A", 2, 0, 0, 0, 3500}}, -5, 0},
        // 3 decimals: 0.001 x 5 = 0.005 yuan rounds to 1 cent per lot before the lots multiply.
        {"x2409", "", 1, {{"A", 3, 0, 0, 0, 1000}}, 1001, 3},
        // No decimals for the instrument: the product code's; unknown product: nothing.
        {"zc2412", "gc", 1, {{"A", 1, 0, 0, 0, 5000}}, 5001, 150},
        {"zc2412", "zz", 1, {{"A", 1, 0, 0, 0, 5000}}, 5001, 0},
    };
    for (const Case& c : cases) {
        SPositionInfo position(SPos(c.instrument, c.direction));
        position.ProductCode = c.product;
        for (const Lot& lot : c.lots) {
            position.Open(MakeLot(lot));
        }
        EXPECT_EQ(position.GrossGain(c.last), c.gain) << c.instrument << " " << c.last;
        EXPECT_EQ(position.GrossGainValue, c.gain);
        EXPECT_EQ(position.LastPrice, c.last);
    }

    SPositionInfo position(SPos("rb2410", 1));
    EXPECT_TRUE(position.IsEmpty());
    EXPECT_EQ(position.Cost(), 0.0);
    EXPECT_EQ(position.GrossCost(), 0);
    position.Open(MakeLot({"A", 2, 0, 100, 7, 3500}));
    position.Open(MakeLot({"B", 3, 0, 150, 9, 3510}));
    EXPECT_FALSE(position.IsEmpty());
    EXPECT_EQ(position.Volume(), 5u);
    EXPECT_DOUBLE_EQ(position.Cost(), 3506.0);
    EXPECT_EQ(position.Margin(), 250);
    EXPECT_EQ(position.Commission(), 16);
    EXPECT_EQ(position.GrossCost(), (3500 * 2 + 3510 * 3) * 10 * 100);
}

TEST_F(PositionTest, ExtremeAmountsSaturateInsteadOfWrapping) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    SPositionInfo position(SPos("rb2410", 1));
    position.Open(MakeLot({"A", 4'000'000'000u, 0, kMax, kMax, kMax}));
    position.Open(MakeLot({"B", 4'000'000'000u, 0, kMax, kMax, kMax}));
    EXPECT_EQ(position.Volume(), std::numeric_limits<uint32_t>::max());
    EXPECT_DOUBLE_EQ(position.Cost(), static_cast<double>(kMax));
    EXPECT_EQ(position.Margin(), kMax);
    EXPECT_EQ(position.GrossCost(), kMax);
    EXPECT_EQ(position.GrossGain(1), std::numeric_limits<int64_t>::min());
}

// A lot whose amount leaves the int64 range stops at the limit by itself, and the lots after it
// still count: a later lot moves the sum back off the limit. The margins sum in the same pass.
// The event log's lines.
std::vector<std::string> LogLines() {
    std::ifstream in(qvEngine::CLog::instance()->Path());
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(PositionTest, ASaturatedLotLeavesTheOthersCounted) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kBig = 100'000'000'000'000'000;  // x 10 fits, x 1000 does not
    struct Case {
        const char* name;
        int direction;
        int64_t last;
        std::vector<Lot> lots;  // rb2410: 1 price unit = 10 x 100 cents per lot
        int64_t gain;
    };
    const Case cases[] = {
        {"move",
         1,
         1'000'000,
         {{"A", 1, 0, 7, 0, kMin + 10}, {"B", 1, 0, 5, 0, 1'001'000}},
         kMax - 1'000'000},
        {"scaled",
         1,
         kBig + 1000,
         {{"A", 1, 0, 0, 0, 1000}, {"B", 1, 0, 0, 0, kBig + 2000}},
         kMax - 1'000'000},
        {"volume",
         1,
         10'000'000'001'000,
         {{"A", 1000, 0, 0, 0, 1000}, {"B", 1, 0, 0, 0, 10'000'000'002'000}},
         kMax - 1'000'000},
        {"sum",
         1,
         3'000'000'000'001'000,
         {{"A", 2, 0, kMax, 0, 1000},
          {"B", 2, 0, 5, 0, 1000},
          {"C", 1, 0, 0, 0, 3'000'000'000'002'000}},
         kMax - 1'000'000},
        {"short",
         0,
         1000,
         {{"A", 1, 0, 0, 0, kBig + 1000}, {"B", 1, 0, 0, 0, 0}},
         kMax - 1'000'000},
        {"down", 1, 1000, {{"A", 1, 0, 0, 0, kBig + 1000}, {"B", 1, 0, 0, 0, 0}}, kMin + 1'000'000},
    };
    for (const Case& c : cases) {
        SPositionInfo position(SPos("rb2410", c.direction));
        for (const Lot& lot : c.lots) {
            position.Open(MakeLot(lot));
        }
        int64_t margin = -1;
        const size_t before = LogLines().size();
        EXPECT_EQ(position.GrossGain(c.last, 10, 0, margin), c.gain) << c.name;
        // The saturated lot (or sum) is logged, as every saturated amount is.
        const std::vector<std::string> lines = LogLines();
        ASSERT_GT(lines.size(), before) << c.name;
        EXPECT_NE(lines.back().find("金额溢出: 持仓盈亏"), std::string::npos) << lines.back();
        EXPECT_EQ(margin, position.Margin()) << c.name;
        EXPECT_EQ(position.GrossGain(c.last), c.gain) << c.name;  // the node's facts: the same
    }
}

// Without a market node every instrument is unknown: keys compare on all fields, values are 0.
TEST(PositionWithoutMarketTest, BehavesAsForAnUnknownInstrument) {
    ASSERT_EQ(qvCore::Instance(), nullptr);
    EXPECT_FALSE(SPos("cl2412", 1, 0, 1) == SPos("cl2412", 1, 1, 1));
    EXPECT_TRUE(SPos("cl2412", 1, 0, 1) < SPos("cl2412", 1, 1, 1));
    EXPECT_EQ(SPos("cl2412", 1, 1, 3).GetDebugString(), "cl2412 多 套保 昨 ");

    SPositionInfo position(SPos("cl2412", 1));
    position.Open(MakeLot({"A", 2, 0, 100, 6, 3500}));
    EXPECT_EQ(position.GrossGain(3600), 0);
    EXPECT_EQ(position.GrossCost(), 0);
    int volume;
    int64_t margin, commission, gain;
    position.Close({{"A", 1}}, 3600, volume, margin, commission, gain);
    EXPECT_EQ(volume, 1);
    EXPECT_EQ(margin, 50);
    EXPECT_EQ(commission, 3);
    EXPECT_EQ(gain, 0);
}

}  // namespace
