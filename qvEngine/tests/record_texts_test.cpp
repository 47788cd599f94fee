#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TradingMarket.h"
#include "qvEngine/records/Prefill.h"
#include "qvEngine/records/SExePrice.h"
#include "qvEngine/records/SSubmitInfo.h"
#include "qvEngine/records/STradedInfo.h"
#include "qvEngine/records/TradeTexts.h"

namespace {

using namespace qvEngine;

class RecordTextsTest : public ::testing::Test, protected WithTradingMarket {};

TEST(TradeTextsTest, OperationAndOrderStatusNames) {
    const std::pair<int, const char*> operations[] = {
        {1, "开仓"},
        {2, "平仓"},
        {4, "清仓"},
        {5, "全撤单"},
        {6, "全平"},
        {7, "反手"},
        {8, "撤单并平仓"},
        {9, "只平并清仓"},
        {10, "冻结"},
        {14, "只平"},
        {16, "停止交易并清仓"},
        {17, "限制交易并全撤"},
        {21, "清仓并只平"},
        {22, "取消限制交易"},
        {23, "减仓"},
        {2044, "撤单"},
        {3, "未定义操作"},
        {0, "未定义操作"},
        {-1, "未定义操作"},
        {2045, "未定义操作"},
    };
    for (const auto& [code, text] : operations) {
        EXPECT_EQ(OperationName(code), text) << code;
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
        {14, "更新报单失败"},
        {0, "未定义报单状态"},
        {11, "未定义报单状态"},
        {-2, "未定义报单状态"},
    };
    for (const auto& [status, text] : states) {
        EXPECT_EQ(OrderStatusName(status), text) << status;
    }
}

TEST_F(RecordTextsTest, PositionText) {
    EXPECT_EQ(SPos("rb2410", 1, 0, 1).GetDebugString(), "rb2410 多 投机 今 ");
    EXPECT_EQ(SPos("rb2410", 0, 1, 3).GetDebugString(), "rb2410 空 套保 昨 ");
    EXPECT_EQ(SPos("rb2410", -1, 0, 1).GetDebugString(), "rb2410 空 投机 今 ");
    EXPECT_EQ(SPos("zz9999", 1, 1, 1).GetDebugString(), "zz9999 多 投机 昨 ");
    EXPECT_EQ(SPos("cl2412", 1, 1, 3).GetDebugString(), "cl2412 买 ");
    EXPECT_EQ(SPos("cl2412", 0, 0, 1).GetDebugString(), "cl2412 卖 ");
}

struct OrderColumns {
    const char* name;
    std::function<void(SSubmitInfo&)> set;
    const char* columns[6];
};

TEST_F(RecordTextsTest, OrderListColumns) {
    auto order = [](const char* id, int op, int direction, int yesterday = 0, int aim = 1) {
        return [=](SSubmitInfo& o) {
            o.Pos = SPos(id, direction, yesterday, aim);
            o.OffsetFlag = op;
        };
    };
    const OrderColumns cases[] = {
        {"domestic open",
         order("rb2410", 1, 1),
         {"买入 ", "投机", "无效报单", "开仓", "", "普通单"}},
        {"domestic short open, hedge",
         order("rb2410", 1, 0, 0, 3),
         {"卖出", "套保", "无效报单", "开仓", "", "普通单"}},
        {"exchange 1 closes yesterday's",
         order("rb2410", 2, 1, 1),
         {"卖出", "投机", "无效报单", "平昨", "", "普通单"}},
        {"exchange 1 closes today's",
         order("rb2410", 2, 0, 0),
         {"买入 ", "投机", "无效报单", "平今", "", "普通单"}},
        {"other domestic exchange closes",
         order("m2409", 2, 1, 1),
         {"卖出", "投机", "无效报单", "平仓", "", "普通单"}},
        {"reverse", order("rb2410", 7, 0), {"买入 ", "投机", "无效报单", "反手", "", "普通单"}},
        {"domestic clear", order("rb2410", 4, 1), {"", "投机", "无效报单", "清仓", "", "普通单"}},
        {"foreign open", order("cl2412", 1, 0), {"卖出", "", "无效报单", "", "", "普通单"}},
        {"foreign close", order("cl2412", 2, 1), {"卖出", "", "无效报单", "平仓", "", "普通单"}},
        {"unknown instrument counts as foreign",
         order("zz9999", 1, 1),
         {"买入 ", "", "无效报单", "", "", "普通单"}},
        {"no codes at all", order("", 5, 1), {"", "", "无效报单", "全撤单", "", "普通单"}},
        {"the product code decides the exchange",
         [&](SSubmitInfo& o) {
             order("rb2410", 2, 1, 1)(o);
             o.ProductId = "gc";
         },
         {"卖出", "", "无效报单", "平仓", "", "普通单"}},
        {"pending conditional order",
         [&](SSubmitInfo& o) {
             order("rb2410", 1, 1)(o);
             o.Kind = SK_CONDITION;
             o.OrderStatus = 2;
             o.OrderSource = 4;
         },
         {"买入 ", "投机", "未触发", "开仓", "策略", "条件单"}},
        {"conditional order in state 3 shows the number",
         [&](SSubmitInfo& o) {
             order("rb2410", 1, 1)(o);
             o.Kind = SK_CONDITION;
             o.OrderStatus = 3;
             o.OrderSource = 0;
         },
         {"买入 ", "投机", "3", "开仓", "柜员", "条件单"}},
        {"fired leg edit",
         [&](SSubmitInfo& o) {
             order("rb2410", 1, 1)(o);
             o.Kind = SK_STRATEGY;
             o.OrderStatus = 5;
             o.OrderSource = 2;
         },
         {"买入 ", "投机", "已触发", "开仓", "关联账户", "策略"}},
        {"deleted leg edit",
         [&](SSubmitInfo& o) {
             order("rb2410", 1, 1)(o);
             o.Kind = SK_STRATEGY;
             o.OrderStatus = 6;
             o.OrderSource = 3;
         },
         {"买入 ", "投机", "已删除", "开仓", "动作", "策略"}},
        {"account action",
         [&](SSubmitInfo& o) {
             order("rb2410", 16, 1)(o);
             o.Kind = SK_ACTION;
             o.OrderStatus = 9;
             o.OrderSource = 1;
         },
         {"", "投机", "完成", "停止交易并清仓", "用户", "动作"}},
        {"unknown kind and source",
         [&](SSubmitInfo& o) {
             order("rb2410", 1, 1)(o);
             o.Kind = 30;
             o.OrderSource = 5;
         },
         {"买入 ", "投机", "无效报单", "开仓", "", ""}},
    };
    for (const OrderColumns& c : cases) {
        SSubmitInfo o;
        c.set(o);
        for (int column = 0; column < 6; ++column) {
            EXPECT_EQ(o.Description(column), c.columns[column]) << c.name << " column " << column;
        }
        EXPECT_EQ(o.Description(6), "") << c.name;
        EXPECT_EQ(o.Description(-1), "") << c.name;
    }
}

TEST_F(RecordTextsTest, FillListColumns) {
    struct Case {
        const char* instrument;
        const char* product;
        int type;
        int direction;
        int yesterday;
        int aim;
        const char* direction_text;
        const char* hedge;
        const char* operation;
    };
    const Case cases[] = {
        {"rb2410", "rb", 1, 1, 0, 1, "买入 ", "投机", "开仓"},
        {"rb2410", "rb", 1, 0, 0, 3, "卖出", "套保", "开仓"},
        {"rb2410", "rb", 2, 1, 1, 1, "卖出", "投机", "平昨"},
        {"rb2410", "rb", 2, 0, 0, 1, "买入 ", "投机", "平今"},
        {"rb2410", "rb", 0, 1, 0, 1, "", "投机", "平今"},
        {"m2409", "m", 2, 1, 1, 1, "卖出", "投机", "平仓"},
        {"m2409", "m", 1, 1, 1, 1, "买入 ", "投机", "开仓"},
        // Foreign: the fill's own direction, nothing else.
        {"cl2412", "gc", 2, 1, 1, 1, "买入 ", "", ""},
        {"cl2412", "gc", 1, 0, 0, 3, "卖出", "", ""},
        {"cl2412", "", 1, 1, 0, 1, "买入 ", "", ""},
    };
    for (const Case& c : cases) {
        STradedInfo fill;
        fill.Pos = SPos(c.instrument, c.direction, c.yesterday, c.aim);
        fill.ProductCode = c.product;
        fill.Type = c.type;
        EXPECT_EQ(fill.Description(0), c.direction_text) << c.instrument << " " << c.type;
        EXPECT_EQ(fill.Description(1), c.hedge) << c.instrument << " " << c.type;
        EXPECT_EQ(fill.Description(4), c.operation) << c.instrument << " " << c.type;
        for (int column : {2, 3, 5, -1}) {
            EXPECT_EQ(fill.Description(column), "") << c.instrument << " " << column;
        }
    }
}

TEST(TradeTextsTest, ExecutionPrices) {
    struct Case {
        SExePrice price;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {{PK_MARKET, 7}, 2, "市价"},
        {{PK_CHASE, 2}, 2, "追价(2档)"},
        {{PK_SAME_SIDE_CHASE, 3}, 0, "同向追价(3档)"},
        // All 64 bits of the level count.
        {{PK_CHASE, 5'000'000'000}, 0, "追价(5000000000档)"},
        {{PK_COUNTERPARTY, 1}, 2, "对手价"},
        {{PK_SAME_SIDE, 1}, 2, "同向买卖价"},
        {{PK_LIMIT, 123456}, 2, "限价(1234.56)"},
        {{PK_LIMIT, -5}, 1, "限价(-0.5)"},
        {{9, 5}, 0, "限价(5)"},
        {{PK_LIMIT, 5}, -1, "限价()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.price.Description(c.decimals), c.text) << c.text;
    }
    SExePrice price(PK_LIMIT, 10);
    price.Market();
    EXPECT_EQ(price.Kind, PK_MARKET);
    EXPECT_EQ(price.Value, 10);
}

TEST_F(RecordTextsTest, ConditionalOrderTexts) {
    Prefill prefill;
    EXPECT_EQ(prefill.StopType, -1);
    EXPECT_EQ(prefill.Volume, 1);
    EXPECT_EQ(prefill.PosType, POS_TODAY);
    EXPECT_EQ(prefill.GetPrefillName(), "根据时间");
    prefill.ScheduledTime = 34200;
    EXPECT_EQ(prefill.GetTriggerDesc(), "当时间满足09:30:00时");
    prefill.ScheduledTime = 86399;
    EXPECT_EQ(prefill.GetTriggerDesc(), "当时间满足23:59:59时");

    prefill.CondOrderType = PF_BY_PRICE;
    prefill.InstrumentId = "if2406";
    prefill.CondOrderPrice = 35100;
    EXPECT_EQ(prefill.GetPrefillName(), "根据行情");
    EXPECT_EQ(prefill.GetTriggerDesc(), "当价格>3510.0时");
    prefill.StopBelow = 1;
    EXPECT_EQ(prefill.GetTriggerDesc(), "当价格<3510.0时");
    prefill.StopBelow = 2;
    EXPECT_EQ(prefill.GetTriggerDesc(), "当价格3510.0时");
    prefill.InstrumentId = "zz9999";  // no decimals known: no number
    EXPECT_EQ(prefill.GetTriggerDesc(), "当价格时");

    prefill.CondOrderType = 2;
    EXPECT_EQ(prefill.GetPrefillName(), "");
    EXPECT_EQ(prefill.GetTriggerDesc(), "");

    // The trading and the strategy module name the leg kind differently: one field.
    prefill.TrailKind = 4;
    EXPECT_EQ(prefill.StopType, 4);
    prefill.RequestId = "R1";
    RefPtr<Prefill::Condition> condition(new Prefill::Condition(prefill));
    Prefill copy = prefill;
    EXPECT_EQ(copy.TrailKind, 4);
    EXPECT_EQ(condition->RequestId, "R1");
    EXPECT_EQ(condition->CondOrderType, 2);
    EXPECT_EQ(condition->CondOrderPrice, 35100);
}

RefPtr<WinlossStrategy> Leg(int type, int64_t mode, int64_t value, int triggered = 0) {
    RefPtr<WinlossStrategy> leg(new WinlossStrategy);
    leg->Type = type;
    leg->Mode = mode;
    leg->Value = value;
    leg->Triggered = triggered;
    return leg;
}

TEST_F(RecordTextsTest, OrderDebugLines) {
    auto open = [](SSubmitInfo& o) {
        o.Pos = SPos("rb2410", 1, 0, 1);
        o.OffsetFlag = OP_OPEN;
        o.VolTotalOriginal = 2;
        o.IsLimit = 0;
    };
    struct Case {
        const char* name;
        std::function<void(SSubmitInfo&)> set;
        const char* line;
    };
    const Case cases[] = {
        {"market open", open, "[开仓 交单 rb2410 多 投机 今 手数:2 报价:市价]\n"},
        {"limit open of a referenced order",
         [](SSubmitInfo& o) {
             o.Pos = SPos("rb2410", 0, 1, 3);
             o.VolTotalOriginal = 1;
             o.EntryOrderRef = "77";
             o.Price = 35100;
         },
         "[开仓 交单 rb2410 空 套保 昨 ID:77 手数:1 报价:35100]\n"},
        {"the raw price uses all 64 bits",
         [](SSubmitInfo& o) {
             o.Pos = SPos("rb2410", 1);
             o.Price = -9'000'000'000;
         },
         "[开仓 交单 rb2410 多 投机 今 手数:0 报价:-9000000000]\n"},
        {"domestic close",
         [](SSubmitInfo& o) {
             o.Pos = SPos("rb2410", 0, 1, 1);
             o.OffsetFlag = OP_CLOSE;
             o.VolTotalOriginal = 1;
             o.Price = 3500;
         },
         "[平仓 交单 rb2410 空 投机 昨 手数:1 报价:3500]\n"},
        {"foreign close",
         [](SSubmitInfo& o) {
             o.Pos = SPos("cl2412", 1, 1, 3);
             o.OffsetFlag = OP_CLOSE;
             o.VolTotalOriginal = 3;
             o.Price = 6000;
             o.EntryOrderRef = "9";
         },
         "[平仓 交单 cl2412 多 ID:9 手数:3 报价:6000]\n"},
        {"clear", [](SSubmitInfo& o) { o.OffsetFlag = OP_CLEAR; }, "[清仓]\n"},
        {"cancel all", [](SSubmitInfo& o) { o.OffsetFlag = OP_CANCEL_ALL; }, "[全撤单]\n"},
        {"close all says nothing", [](SSubmitInfo& o) { o.OffsetFlag = OP_CLOSE_ALL; }, "[]\n"},
        {"reverse",
         [](SSubmitInfo& o) {
             o.Pos = SPos("rb2410", 1);
             o.OffsetFlag = OP_REVERSE;
         },
         "[反手 rb2410 多 投机 今 ]\n"},
        {"cancel",
         [](SSubmitInfo& o) {
             o.OffsetFlag = OP_CANCEL;
             o.EntryOrderRef = "A1";
         },
         "[撤单 目标单号:A1]\n"},
        {"delete a take-profit",
         [](SSubmitInfo& o) {
             o.Kind = SK_STRATEGY;
             o.SubKind = 0;
             o.Pos = SPos("rb2410", 1);
             o.Id = "9";
         },
         "[删除止盈策略 rb2410 多 投机 今  委托ID:9]\n"},
        {"delete both",
         [](SSubmitInfo& o) {
             o.Kind = SK_STRATEGY;
             o.SubKind = 2;
             o.Pos = SPos("cl2412", 0);
         },
         "[删除止盈止损策略 cl2412 卖 ]\n"},
        {"change legs",
         [](SSubmitInfo& o) {
             o.Kind = SK_STRATEGY;
             o.SubKind = 7;
             o.Pos = SPos("rb2410", 1);
             o.StopLoss = Leg(0, 2, 3400);
         },
         "[修改策略 rb2410 多 投机 今  止损:[价格:3400]]\n"},
        {"new conditional order by time",
         [&](SSubmitInfo& o) {
             open(o);
             o.Kind = SK_CONDITION;
             o.SubKind = 0;
             o.Condition = new Prefill::Condition;
             o.Condition->ScheduledTime = 34200;
         },
         "[开仓 交单 rb2410 多 投机 今 手数:2 报价:市价 条件单:当时间满足09:30:00时触发]\n"},
        {"changed conditional order by price",
         [&](SSubmitInfo& o) {
             open(o);
             o.Pos.InstrumentId = "if2406";
             o.Kind = SK_CONDITION;
             o.SubKind = 1;
             o.Condition = new Prefill::Condition;
             o.Condition->RequestId = "R9";
             o.Condition->CondOrderType = PF_BY_PRICE;
             o.Condition->StopBelow = 1;
             o.Condition->CondOrderPrice = 35100;
         },
         "[开仓 交单 if2406 多 投机 今 手数:2 报价:市价 条件单(R9):当价格<3510.0时触发]\n"},
        {"conditional kind without a trigger",
         [&](SSubmitInfo& o) {
             open(o);
             o.Kind = SK_CONDITION;
         },
         "[开仓 交单 rb2410 多 投机 今 手数:2 报价:市价]\n"},
        {"fixed legs in percent and price difference",
         [&](SSubmitInfo& o) {
             open(o);
             o.TakeProfit = Leg(0, 3, RateToBits(0.05));
             o.StopLoss = Leg(0, 1, 50);
         },
         "[开仓 交单 rb2410 多 投机 今 手数:2 报价:市价 止盈:[百分比:5.00%] 止损:[价差:50]]\n"},
        {"fixed take-profit at a price, unknown stop type",
         [&](SSubmitInfo& o) {
             open(o);
             o.TakeProfit = Leg(0, 2, 36000);
             o.StopLoss = Leg(0, 9, 50);
         },
         "[开仓 交单 rb2410 多 投机 今 手数:2 报价:市价 止盈:[价格:36000] 止损:[]]\n"},
        {"trailing legs with the product's decimals",
         [&](SSubmitInfo& o) {
             open(o);
             o.Pos.InstrumentId = "zc2412";
             o.ProductId = "gc";
             o.TakeProfit = Leg(1, 20, 10);
             o.StopLoss = Leg(1, 0, 15);
         },
         "[开仓 交单 zc2412 买 手数:2 报价:市价 跟盈:[2.0,1.0](未触发) 跟损:[0,1.5]]\n"},
        {"fired trailing take-profit",
         [&](SSubmitInfo& o) {
             open(o);
             o.TakeProfit = Leg(1, 20, 10, 1);
         },
         "[开仓 交单 rb2410 多 投机 今 手数:2 报价:市价 跟盈:[20,10](已触发)]\n"},
    };
    for (const Case& c : cases) {
        SSubmitInfo order;
        c.set(order);
        EXPECT_EQ(order.GetDebugString(), c.line) << c.name;
    }
}

TEST_F(RecordTextsTest, AHugePercentIsPrintedWhole) {
    SSubmitInfo order;
    order.OffsetFlag = OP_CLEAR;
    order.TakeProfit = Leg(0, 3, RateToBits(1e300));
    const std::string line = order.GetDebugString();
    EXPECT_GT(line.size(), 300u);
    EXPECT_TRUE(line.starts_with("[清仓 止盈:[百分比:1000000")) << line;
    EXPECT_TRUE(line.ends_with(".00%]]\n")) << line;
}

}  // namespace
