#include <gtest/gtest.h>

#include <string>

#include "RecordConversions.h"
#include "TradeKit/records/Deal.h"
#include "TradeKit/records/Order.h"
#include "TradeKit/records/Position.h"
#include "TradeKit/records/TradeTexts.h"
#include "TradingMarket.h"

namespace {

using tradeKit::Deal;
using tradeKit::ETradeAction;
using tradeKit::HistoryOrder;
using tradeKit::Order;
using tradeKit::Position;

class RecordTextsTest : public ::testing::Test, protected WithTradingMarket {};

TEST(TradeKitTextTablesTest, ActionAndStatusNames) {
    const char* actions[] = {"未定义操作", "开仓",   "平仓",   "平昨",           "反手",
                             "清仓",       "全撤单", "全平仓", "撤单",           "撤单并平仓",
                             "只平并清仓", "冻结",   "只平",   "停止交易并清仓", "停止交易并撤单"};
    for (int action = 0; action <= 14; ++action) {
        EXPECT_EQ(tradeKit::ActionName(action), actions[action]) << action;
    }
    for (int action : {-1, 15, 2044}) {
        EXPECT_EQ(tradeKit::ActionName(action), "未定义操作") << action;
    }

    const std::pair<int, const char*> states[] = {
        {-1, "交单"},
        {1, "申报"},
        {2, "挂单"},
        {3, "无效报单"},
        {4, "部成"},
        {5, "成交"},
        {6, "撤销"},
        {7, "失败"},
        {8, "处理中"},
        {9, "完成"},
        {10, "撤销失败"},
        {14, "未定义报单状态"},
        {-2, "未定义报单状态"},
        {0, "未定义报单状态"},
        {11, "未定义报单状态"},
    };
    for (const auto& [status, text] : states) {
        EXPECT_EQ(tradeKit::StatusName(status), text) << status;
    }
}

struct OrderCase {
    const char* instrument;
    const char* product;
    ETradeAction action;
    int isSell;
    int isHedge;
    int column;
    int style;
    const char* text;
};

// rb2410 and variety rb: exchange 1; m2409 and m: exchange 2; cl2412 and gc: foreign.
TEST_F(RecordTextsTest, OrderColumns) {
    using namespace tradeKit;
    const OrderCase cases[] = {
        // Column 0: the side, for opens, closes and reversals only.
        {"rb2410", "", TA_OPEN, 0, 0, 0, 0, "买入 "},
        {"rb2410", "", TA_CLOSE_YESTERDAY, 1, 0, 0, 0, "卖出"},
        {"cl2412", "", TA_REVERSE, 1, 0, 0, 0, "卖出"},
        {"rb2410", "", TA_OPEN, 2, 0, 0, 0, "买入 "},
        {"rb2410", "", TA_CLEAR, 1, 0, 0, 0, ""},
        {"rb2410", "", TA_NONE, 1, 0, 0, 0, ""},
        // Column 1: hedge or speculation, domestic codes only; the product code counts first.
        {"rb2410", "", TA_OPEN, 0, 1, 1, 0, "套保"},
        {"m2409", "", TA_OPEN, 0, 0, 1, 0, "投机"},
        {"cl2412", "", TA_OPEN, 0, 1, 1, 0, ""},
        {"cl2412", "m", TA_OPEN, 0, 1, 1, 0, "套保"},
        {"rb2410", "gc", TA_OPEN, 0, 1, 1, 0, ""},
        {"", "", TA_OPEN, 0, 1, 1, 0, ""},
        // Column 4 without codes: the action's name.
        {"", "", TA_OPEN, 0, 0, 4, 0, "开仓"},
        {"", "", TA_CLOSE, 0, 0, 4, 1, "平仓"},
        // Foreign: nothing for an open, else the action's name in every style.
        {"cl2412", "", TA_OPEN, 0, 0, 4, 0, ""},
        {"cl2412", "", TA_CLOSE, 0, 0, 4, 0, "平仓"},
        {"cl2412", "", TA_CLOSE_YESTERDAY, 0, 0, 4, 1, "平昨"},
        {"cl2412", "", TA_STOP_AND_CANCEL, 0, 0, 4, 0, "停止交易并撤单"},
        // Domestic, style 1: today's close and yesterday's close.
        {"rb2410", "", TA_CLOSE, 1, 0, 4, 1, "平今"},
        {"rb2410", "", TA_CLOSE_YESTERDAY, 1, 0, 4, 1, "平仓"},
        {"m2409", "", TA_CLOSE_YESTERDAY, 1, 0, 4, 1, "平仓"},
        {"m2409", "", TA_OPEN, 0, 0, 4, 1, "开仓"},
        // Domestic, style 0: exchange 1 tells the days apart, the others do not.
        {"rb2410", "", TA_CLOSE, 1, 0, 4, 0, "平今"},
        {"rb2410", "", TA_CLOSE_YESTERDAY, 1, 0, 4, 0, "平昨"},
        {"cl2412", "rb", TA_CLOSE_YESTERDAY, 1, 0, 4, 0, "平昨"},
        {"m2409", "", TA_CLOSE, 1, 0, 4, 0, "平仓"},
        {"m2409", "", TA_CLOSE_YESTERDAY, 1, 0, 4, 0, "平仓"},
        {"m2409", "", TA_REVERSE, 1, 0, 4, 0, "反手"},
        // Domestic, any other style: the action's name.
        {"rb2410", "", TA_CLOSE, 1, 0, 4, 2, "平仓"},
        {"rb2410", "", TA_CLOSE_YESTERDAY, 1, 0, 4, -1, "平昨"},
        {"rb2410", "", static_cast<ETradeAction>(99), 1, 0, 4, 0, "未定义操作"},
        // Columns without a text.
        {"rb2410", "", TA_OPEN, 0, 1, 2, 0, ""},
        {"rb2410", "", TA_OPEN, 0, 1, 3, 0, ""},
        {"rb2410", "", TA_OPEN, 0, 1, 6, 0, ""},
        {"rb2410", "", TA_OPEN, 0, 1, -1, 0, ""},
    };
    for (const OrderCase& c : cases) {
        Order order;
        order.InstrumentId = c.instrument;
        order.ProductId = c.product;
        order.Action = c.action;
        order.IsSell = c.isSell;
        order.IsHedge = c.isHedge;
        EXPECT_EQ(order.Description(c.column, c.style), c.text)
            << c.instrument << "/" << c.product << " action " << c.action << " column " << c.column
            << " style " << c.style;
    }
}

TEST_F(RecordTextsTest, OrderSourceColumn) {
    const std::pair<int, const char*> sources[] = {
        {0, "柜员"}, {1, "用户"}, {2, "关联账户"}, {3, "动作"}, {4, "策略"}, {-1, ""}, {5, ""}};
    for (const auto& [source, text] : sources) {
        Order order;
        order.OrderSource = source;
        EXPECT_EQ(order.Description(5, 0), text) << source;
    }
}

TEST(OrderTest, CancellableActionsAndBuyOrSell) {
    for (int action = -1; action <= 15; ++action) {
        Order order;
        order.Action = static_cast<ETradeAction>(action);
        EXPECT_EQ(order.CanCancelSubmit(), action >= 1 && action <= 3 ? 1 : 0) << action;
    }
    const std::pair<const char*, int> texts[] = {{"卖出", 0}, {"卖出 ", 1}, {"买入 ", 1},
                                                 {"", 1},     {"卖", 1},    {" 卖出", 1}};
    for (const auto& [text, value] : texts) {
        EXPECT_EQ(Order::BuyOrSell(text), value) << text;
        EXPECT_EQ(Deal::BuyOrSell(text), value) << text;
    }
}

TEST(OrderTest, NewRecordsHoldTheirDefaults) {
    const Order order;
    EXPECT_EQ(order.Initiator, -1);
    EXPECT_EQ(order.DecInPrice, -1);
    EXPECT_EQ(order.Action, tradeKit::TA_OPEN);
    EXPECT_EQ(order.OrderStatus, -2);
    EXPECT_EQ(order.PriceType, 3);
    EXPECT_EQ(order.OrderSource, -1);
    const Deal deal;
    EXPECT_EQ(deal.OffsetKind, 1);
    EXPECT_EQ(deal.DecInPrice, -1);
}

TEST(HistoryOrderTest, KindAndStateColumns) {
    struct Case {
        int kind;
        int status;
        const char* kindText;
        const char* stateText;
    };
    const Case cases[] = {
        {20, -2, "普通单", "未定义报单状态"},  // a new order
        {20, 5, "普通单", "成交"},
        {21, 6, "动作", "撤销"},
        {21, 14, "动作", "未定义报单状态"},
        {22, 2, "策略", "未触发"},
        {22, 5, "策略", "已触发"},
        {23, 6, "条件单", "已删除"},
        {23, 1, "条件单", "1"},
        {23, -2, "条件单", "-2"},
        {24, 5, "", "成交"},
        {-1, 2, "", "挂单"},
    };
    for (const Case& c : cases) {
        HistoryOrder row;
        row.Kind = c.kind;
        row.Order.OrderStatus = c.status;
        EXPECT_EQ(row.Description(6), c.kindText) << c.kind << " " << c.status;
        EXPECT_EQ(row.Description(7), c.stateText) << c.kind << " " << c.status;
        EXPECT_EQ(row.Description(5), "");
        EXPECT_EQ(row.Description(8), "");
    }
}

TEST_F(RecordTextsTest, PositionColumns) {
    struct Case {
        const char* instrument;
        int isSell;
        int isYesterday;
        int isHedge;
        int frozen;
        int column;
        const char* text;
    };
    // Lots of 2 and 3.
    const Case cases[] = {
        {"rb2410", 1, 0, 0, 0, 0, "卖出"}, {"cl2412", 0, 0, 0, 0, 0, "买入 "},
        {"rb2410", 0, 0, 1, 0, 1, "套保"}, {"m2409", 0, 0, 0, 0, 1, "投机"},
        {"cl2412", 0, 0, 1, 0, 1, ""},     {"rb2410", 0, 1, 0, 0, 2, "昨仓"},
        {"m2409", 0, 0, 0, 0, 2, "今仓"},  {"cl2412", 0, 1, 0, 0, 2, ""},
        {"rb2410", 0, 0, 0, 1, 3, "4"},    {"m2409", 0, 0, 0, 0, 3, "5"},
        {"m2409", 0, 0, 0, 7, 3, "-2"},    {"cl2412", 0, 0, 0, 1, 3, ""},
        {"rb2410", 0, 0, 0, 0, 4, ""},     {"rb2410", 0, 0, 0, 0, -1, ""},
    };
    for (const Case& c : cases) {
        Position position;
        position.InstrumentId = c.instrument;
        position.IsSell = c.isSell;
        position.IsYesterday = c.isYesterday;
        position.IsHedge = c.isHedge;
        position.FrozenVolume = c.frozen;
        position.Lots = {{100, 2}, {101, 3}};
        for (int ignored : {0, 1, 9}) {
            EXPECT_EQ(position.Description(c.column, ignored), c.text)
                << c.instrument << " column " << c.column;
        }
    }
}

TEST_F(RecordTextsTest, DealColumns) {
    struct Case {
        const char* instrument;
        const char* product;
        int isSell;
        int isHedge;
        int offsetKind;
        int column;
        int style;
        const char* text;
    };
    const Case cases[] = {
        {"rb2410", "rb", 1, 0, 1, 0, 0, "卖出"},
        {"cl2412", "cl", 0, 0, 1, 0, 0, "买入 "},
        // Column 1 asks about the product code.
        {"rb2410", "rb", 0, 1, 1, 1, 0, "套保"},
        {"m2409", "m", 0, 0, 1, 1, 0, "投机"},
        {"rb2410", "gc", 0, 1, 1, 1, 0, ""},
        {"rb2410", "", 0, 1, 1, 1, 0, ""},
        // Column 4, style 1.
        {"rb2410", "rb", 0, 0, 1, 4, 1, "开仓"},
        {"rb2410", "rb", 0, 0, 3, 4, 1, "平仓"},
        {"m2409", "m", 0, 0, 2, 4, 1, "平今"},
        {"m2409", "m", 0, 0, 7, 4, 1, "平今"},
        // Style 0: the instrument's exchange decides whether the days are told apart.
        {"rb2410", "rb", 0, 0, 1, 4, 0, "开仓"},
        {"rb2410", "rb", 0, 0, 3, 4, 0, "平昨"},
        {"rb2410", "rb", 0, 0, 2, 4, 0, "平今"},
        {"m2409", "rb", 0, 0, 3, 4, 0, "平仓"},
        {"m2409", "m", 0, 0, 2, 4, 0, "平仓"},
        {"m2409", "m", 0, 0, 1, 4, 0, "开仓"},
        // Other styles, and foreign products.
        {"rb2410", "rb", 0, 0, 3, 4, 2, ""},
        {"cl2412", "cl", 0, 0, 3, 4, 0, ""},
        {"cl2412", "cl", 0, 0, 1, 4, 1, ""},
        {"rb2410", "rb", 0, 0, 1, 2, 0, ""},
        {"rb2410", "rb", 0, 0, 1, 5, 0, ""},
    };
    for (const Case& c : cases) {
        Deal deal;
        deal.InstrumentId = c.instrument;
        deal.ProductCode = c.product;
        deal.IsSell = c.isSell;
        deal.IsHedge = c.isHedge;
        deal.OffsetKind = c.offsetKind;
        EXPECT_EQ(deal.Description(c.column, c.style), c.text)
            << c.instrument << "/" << c.product << " kind " << c.offsetKind << " column "
            << c.column << " style " << c.style;
    }
}

// A long closed from yesterday's position, converted and shown in both styles on the two kinds of
// domestic exchange.
TEST_F(RecordTextsTest, YesterdaysCloseOfALongThroughConversionAndColumn) {
    for (const auto& [instrument, style0] :
         {std::pair{"rb2410", "平昨"}, std::pair{"m2409", "平仓"}}) {
        qvEngine::SSubmitInfo info;
        info.OffsetFlag = qvEngine::OP_CLOSE;
        info.Pos = qvEngine::SPos(instrument, qvEngine::TD_BUY, 1, qvEngine::AIM_SPECULATION);
        Order order;
        tradeKit::ToOrder(order, info);
        EXPECT_EQ(order.Description(0, 0), "卖出");
        EXPECT_EQ(order.Description(4, 0), style0);
        EXPECT_EQ(order.Description(4, 1), "平仓");
    }
}

TEST(RecordTextsWithoutMarketTest, NoCodeIsDomestic) {
    Order order;
    order.InstrumentId = "rb2410";
    order.Action = tradeKit::TA_CLOSE;
    EXPECT_EQ(order.Description(1, 0), "");
    EXPECT_EQ(order.Description(4, 0), "平仓");
    Position position;
    position.InstrumentId = "rb2410";
    EXPECT_EQ(position.Description(2, 0), "");
    Deal deal;
    deal.ProductCode = "rb";
    EXPECT_EQ(deal.Description(4, 0), "");
}

}  // namespace
