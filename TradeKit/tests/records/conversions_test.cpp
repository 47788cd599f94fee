#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "RecordConversions.h"
#include "TradingMarket.h"
#include "qvEngine/records/TradeEnums.h"

namespace {

using namespace qvEngine;
using tradeKit::Deal;
using tradeKit::Order;
using tradeKit::Position;
using tradeKit::PositionLot;

// The local time texts are read in a zone of fixed offset.
class ConversionsTest : public ::testing::Test, protected WithTradingMarket {
protected:
    static void SetUpTestSuite() {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
};

TEST_F(ConversionsTest, OrderSideActionAndPriceTypeFollowTheOperation) {
    struct Case {
        int operation;
        int direction;
        int yesterday;
        int aim;
        int isLimit;
        int isSell;
        int isHedge;
        tradeKit::ETradeAction action;
        int priceType;
    };
    const Case cases[] = {
        // Opens take the side of the position they open.
        {OP_OPEN, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_OPEN, 3},
        {OP_OPEN, TD_SELL, 0, AIM_HEDGE, 0, 1, 1, tradeKit::TA_OPEN, 2},
        {OP_OPEN, TD_NONE, 0, AIM_SPECULATION, 1, 1, 0, tradeKit::TA_OPEN, 3},
        // Closing or reversing a long sells; the yesterday flag names the close.
        {OP_CLOSE, TD_BUY, 0, AIM_SPECULATION, 1, 1, 0, tradeKit::TA_CLOSE, 3},
        {OP_CLOSE, TD_BUY, 1, AIM_SPECULATION, 1, 1, 0, tradeKit::TA_CLOSE_YESTERDAY, 3},
        {OP_CLOSE, TD_SELL, 7, AIM_HEDGE, 1, 0, 1, tradeKit::TA_CLOSE_YESTERDAY, 3},
        {OP_REVERSE, TD_BUY, 1, AIM_SPECULATION, 1, 1, 0, tradeKit::TA_REVERSE, 3},
        {OP_REVERSE, TD_SELL, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_REVERSE, 3},
        // Account operations keep the side of the position named; the yesterday flag is not read.
        {OP_CLEAR, TD_BUY, 1, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_CLEAR, 3},
        {OP_CANCEL_ALL, TD_SELL, 0, AIM_SPECULATION, 1, 1, 0, tradeKit::TA_CANCEL_ALL, 3},
        {OP_CLOSE_ALL, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_CLOSE_ALL, 3},
        {OP_CANCEL_AND_CLOSE, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_CANCEL_AND_CLOSE,
         3},
        {OP_CLOSE_ONLY_AND_CLEAR, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0,
         tradeKit::TA_CLOSE_ONLY_AND_CLEAR, 3},
        {OP_FREEZE, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_FREEZE, 3},
        {OP_CLOSE_ONLY, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_CLOSE_ONLY, 3},
        {OP_STOP_AND_CLEAR, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_STOP_AND_CLEAR, 3},
        {OP_RESTRICT_AND_CANCEL_ALL, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0,
         tradeKit::TA_STOP_AND_CANCEL, 3},
        {OP_CANCEL, TD_SELL, 1, AIM_SPECULATION, 1, 1, 0, tradeKit::TA_CANCEL, 3},
        // Codes without an action of their own.
        {3, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {11, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {12, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {13, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {15, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {OP_CLEAR_AND_CLOSE_ONLY, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {OP_UNRESTRICT, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {OP_REDUCE, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {0, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
        {-1, TD_SELL, 0, AIM_SPECULATION, 1, 1, 0, tradeKit::TA_NONE, 3},
        {2045, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0, tradeKit::TA_NONE, 3},
    };
    for (const Case& c : cases) {
        SSubmitInfo info;
        info.OffsetFlag = c.operation;
        info.Pos = SPos("rb2410", c.direction, c.yesterday, c.aim);
        info.IsLimit = c.isLimit;
        Order order;
        tradeKit::ToOrder(order, info);
        EXPECT_EQ(order.IsSell, c.isSell) << c.operation << "/" << c.direction;
        EXPECT_EQ(order.IsHedge, c.isHedge) << c.operation << "/" << c.direction;
        EXPECT_EQ(order.Action, c.action) << c.operation << "/" << c.direction;
        EXPECT_EQ(order.PriceType, c.priceType) << c.operation << "/" << c.direction;
    }
}

TEST_F(ConversionsTest, OrderCopiesTheRecordAndShowsItsCreationInLocalTime) {
    SSubmitInfo info;
    info.Initiator = 880001;
    info.RequestId = "R17";
    info.Id = "G900";
    info.Pos = SPos("rb2410", TD_BUY, 0, AIM_SPECULATION);
    info.ProductId = "rb";
    info.DecInPrice = 2;
    info.VolTotalOriginal = 5;
    info.VolRemain = 3;
    info.OrderStatus = OS_PART_TRADED;
    info.Price = 351000;
    info.CreatedAt = 1700000000;  // 2023-11-14 22:13:20 UTC
    info.UpdatedAt = 1700000060;
    info.TradeAvgPrice = 350990;
    info.OrderSource = SRC_STRATEGY;
    info.OrderSourceInitiator = 77;
    info.EntryOrderRef = "E5";

    Order order;
    tradeKit::ToOrder(order, info);
    EXPECT_EQ(order.Initiator, 880001);
    EXPECT_EQ(order.RequestId, "R17");
    EXPECT_EQ(order.Id, "G900");
    EXPECT_EQ(order.InstrumentId, "rb2410");
    EXPECT_EQ(order.ProductId, "rb");
    EXPECT_EQ(order.DecInPrice, 2);
    EXPECT_EQ(order.VolTotalOriginal, 5);
    EXPECT_EQ(order.VolRemain, 3);
    EXPECT_EQ(order.OrderStatus, OS_PART_TRADED);
    EXPECT_EQ(order.Price, 351000);
    EXPECT_EQ(order.CreatedAt, 1700000000);
    EXPECT_EQ(order.UpdatedAt, 1700000060);
    EXPECT_EQ(order.TradeAvgPrice, 350990);
    EXPECT_EQ(order.OrderSource, SRC_STRATEGY);
    EXPECT_EQ(order.OrderSourceInitiator, 77);
    EXPECT_EQ(order.EntryOrderRef, "E5");
    EXPECT_EQ(order.CreatedText, "2023-11-15 06:13:20");

    // The creation time is an unsigned count: past 2038 it still shows as a date.
    info.CreatedAt = 0xFFFFFFFFu;
    tradeKit::ToOrder(order, info);
    EXPECT_EQ(order.CreatedAt, -1);
    EXPECT_EQ(order.CreatedText, "2106-02-07 14:28:15");
}

TEST_F(ConversionsTest, DealNamesClosesOnlyForDomesticInstruments) {
    struct Case {
        const char* instrument;
        int type;
        int direction;
        int yesterday;
        int aim;
        int offsetKind;
        int isSell;
        int isHedge;
    };
    const Case cases[] = {
        // Domestic (exchange 1 and 2): a close names the day and sells a long.
        {"rb2410", 1, TD_BUY, 0, AIM_SPECULATION, 1, 0, 0},
        {"rb2410", 1, TD_SELL, 1, AIM_HEDGE, 1, 1, 1},
        {"rb2410", 2, TD_BUY, 0, AIM_SPECULATION, 2, 1, 0},
        {"rb2410", 2, TD_BUY, 1, AIM_SPECULATION, 3, 1, 0},
        {"m2409", 2, TD_SELL, 0, AIM_SPECULATION, 2, 0, 0},
        {"m2409", 0, TD_SELL, 1, AIM_HEDGE, 3, 0, 1},
        // Foreign and unknown: the fill's own side, counted as an open.
        {"cl2412", 2, TD_BUY, 1, AIM_SPECULATION, 1, 0, 0},
        {"cl2412", 2, TD_SELL, 0, AIM_SPECULATION, 1, 1, 0},
        {"nosuch", 2, TD_BUY, 1, AIM_SPECULATION, 1, 0, 0},
    };
    for (const Case& c : cases) {
        STradedInfo info;
        info.Pos = SPos(c.instrument, c.direction, c.yesterday, c.aim);
        info.Type = c.type;
        Deal deal;
        tradeKit::ToDeal(deal, info);
        EXPECT_EQ(deal.OffsetKind, c.offsetKind) << c.instrument << " " << c.type;
        EXPECT_EQ(deal.IsSell, c.isSell) << c.instrument << " " << c.type;
        EXPECT_EQ(deal.IsHedge, c.isHedge) << c.instrument << " " << c.type;
    }
}

TEST_F(ConversionsTest, DealCopiesTheFill) {
    STradedInfo info;
    info.OrderLocalId = "L42";
    info.Pos = SPos("m2409", TD_SELL, 0, AIM_SPECULATION);
    info.ProductCode = "m";
    info.DecInPrice = 0;
    info.Volume = 4;
    info.Price = 3520;
    info.Commission = 1234;
    info.Margin = 56789;
    info.WinByExit = -300;
    info.Currency = 2;
    info.TradeTime = 1700000000;
    info.Type = 1;
    Deal deal;
    deal.SpareText1 = "kept";
    tradeKit::ToDeal(deal, info);
    EXPECT_EQ(deal.OrderLocalId, "L42");
    EXPECT_EQ(deal.InstrumentId, "m2409");
    EXPECT_EQ(deal.ProductCode, "m");
    EXPECT_EQ(deal.DecInPrice, 0);
    EXPECT_EQ(deal.Volume, 4);
    EXPECT_EQ(deal.Price, 3520);
    EXPECT_EQ(deal.Commission, 1234);
    EXPECT_EQ(deal.Margin, 56789);
    EXPECT_EQ(deal.WinByExit, -300);
    EXPECT_EQ(deal.Currency, 2);
    EXPECT_EQ(deal.TradeTime, 1700000000);
    EXPECT_EQ(deal.TradeTimeText, "2023-11-15 06:13:20");
    EXPECT_EQ(deal.SpareText1, "kept");
}

SPositionInfo::Detail Lot(const char* order,
                          int64_t price,
                          uint32_t volume,
                          int frozen,
                          uint32_t createdAt) {
    SPositionInfo::Detail lot;
    lot.OrderId = order;
    lot.ContractNo = std::string("C-") + order;
    lot.Price = price;
    lot.Volume = volume;
    lot.FrozenVolume = frozen;
    lot.Margin = 1000 * volume;
    lot.Commission = 10 * volume;
    lot.CreatedAt = createdAt;
    return lot;
}

SPositionInfo TwoLots(const char* instrument) {
    SPositionInfo info(SPos(instrument, TD_SELL, 1, AIM_HEDGE));
    info.FrozenVolume = 2;
    info.FirstOpenTime = 1000;
    info.OpenTime = 2000;
    info.Details = {Lot("A", 3500, 1, 0, 1100), Lot("B", 3510, 3, 2, 1200)};
    return info;
}

TEST_F(ConversionsTest, PositionHoldsEveryLotAndFreezesOnlyDomesticVolume) {
    const std::pair<const char*, int> frozen[] = {{"rb2410", 2}, {"m2409", 2}, {"cl2412", 0}};
    for (const auto& [instrument, frozenVolume] : frozen) {
        Position position;
        position.OrderId = "kept";
        position.ContractNo = "kept too";
        position.Lots = {{1, 1}, {2, 2}, {3, 3}};
        tradeKit::ToPosition(position, TwoLots(instrument));
        EXPECT_EQ(position.InstrumentId, instrument);
        EXPECT_EQ(position.IsSell, 1);
        EXPECT_EQ(position.IsYesterday, 1);
        EXPECT_EQ(position.IsHedge, 1);
        EXPECT_EQ(position.FrozenVolume, frozenVolume) << instrument;
        EXPECT_EQ(position.Commission, 40);
        EXPECT_EQ(position.Margin, 4000);
        EXPECT_EQ(position.FirstOpenTime, 1000);
        EXPECT_EQ(position.OpenTime, 2000);
        ASSERT_EQ(position.Lots.size(), 2u);
        EXPECT_EQ(position.Lots[0].Price, 3500);
        EXPECT_EQ(position.Lots[0].Volume, 1);
        EXPECT_EQ(position.Lots[1].Price, 3510);
        EXPECT_EQ(position.Lots[1].Volume, 3);
        EXPECT_EQ(position.OrderId, "kept");
        EXPECT_EQ(position.ContractNo, "kept too");
    }
}

TEST_F(ConversionsTest, PositionKeyFlags) {
    struct Case {
        int direction;
        int yesterday;
        int aim;
        int isSell;
        int isYesterday;
        int isHedge;
    };
    const Case cases[] = {
        {TD_BUY, 0, AIM_SPECULATION, 0, 0, 0},
        {TD_SELL, 2, AIM_SPECULATION, 1, 1, 0},
        {TD_NONE, 0, AIM_HEDGE, 1, 0, 1},
        {TD_BUY, -1, 2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Position position;
        tradeKit::ToPosition(position,
                             SPositionInfo(SPos("rb2410", c.direction, c.yesterday, c.aim)));
        EXPECT_EQ(position.IsSell, c.isSell);
        EXPECT_EQ(position.IsYesterday, c.isYesterday);
        EXPECT_EQ(position.IsHedge, c.isHedge);
        EXPECT_TRUE(position.Lots.empty());
    }
}

TEST_F(ConversionsTest, LotPositionsAppendOneRowPerLot) {
    const std::pair<const char*, std::vector<int>> frozen[] = {{"rb2410", {0, 2}},
                                                               {"cl2412", {0, 0}}};
    for (const auto& [instrument, lotFrozen] : frozen) {
        std::vector<Position> rows(1);
        rows[0].InstrumentId = "earlier";
        tradeKit::ToLotPositions(rows, TwoLots(instrument));
        ASSERT_EQ(rows.size(), 3u) << instrument;
        EXPECT_EQ(rows[0].InstrumentId, "earlier");
        const char* orders[] = {"A", "B"};
        const int64_t prices[] = {3500, 3510};
        const int volumes[] = {1, 3};
        const int created[] = {1100, 1200};
        for (int i = 0; i < 2; ++i) {
            const Position& row = rows[i + 1];
            EXPECT_EQ(row.InstrumentId, instrument);
            EXPECT_EQ(row.IsSell, 1);
            EXPECT_EQ(row.IsYesterday, 1);
            EXPECT_EQ(row.IsHedge, 1);
            EXPECT_EQ(row.OrderId, orders[i]);
            EXPECT_EQ(row.ContractNo, std::string("C-") + orders[i]);
            EXPECT_EQ(row.FrozenVolume, lotFrozen[i]) << instrument << " " << i;
            ASSERT_EQ(row.Lots.size(), 1u);
            EXPECT_EQ(row.Lots[0].Price, prices[i]);
            EXPECT_EQ(row.Lots[0].Volume, volumes[i]);
            EXPECT_EQ(row.Commission, 10 * volumes[i]);
            EXPECT_EQ(row.Margin, 1000 * volumes[i]);
            EXPECT_EQ(row.FirstOpenTime, created[i]);
            EXPECT_EQ(row.OpenTime, created[i]);
        }
    }

    std::vector<Position> rows;
    tradeKit::ToLotPositions(rows, SPositionInfo(SPos("rb2410", TD_BUY)));
    EXPECT_TRUE(rows.empty());
}

TEST(PositionKeyTest, KeysNameTheCorePosition) {
    struct Case {
        int isSell;
        int isYesterday;
        int isHedge;
        int direction;
        int yesterday;
        int aim;
    };
    const Case cases[] = {
        {0, 0, 0, TD_BUY, 0, AIM_SPECULATION},
        {1, 1, 1, TD_SELL, 1, AIM_HEDGE},
        {-3, 5, 2, TD_SELL, 1, AIM_HEDGE},
    };
    for (const Case& c : cases) {
        tradeKit::PosKey_D key;
        key.InstrumentId = "IF2406";
        key.IsSell = c.isSell;
        key.IsYesterday = c.isYesterday;
        key.IsHedge = c.isHedge;
        key.OrderId = "lot";
        const SPos pos = tradeKit::ToSPos(key);
        EXPECT_EQ(pos.InstrumentId, "IF2406");
        EXPECT_EQ(pos.Direction, c.direction);
        EXPECT_EQ(pos.Yesterday, c.yesterday);
        EXPECT_EQ(pos.Aim, c.aim);
    }
}

}  // namespace
