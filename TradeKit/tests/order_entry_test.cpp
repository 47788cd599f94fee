// Order entry against a recording desk: what reaches the trader node, what the user is told.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "TradeKit/OrderEntry.h"
#include "TradeKit/TradeData.h"  // the UI module includes both: one Submit_Output
#include "hostLib/Currency.h"
#include "orders/ClearGap.h"
#include "orders/OrderDesk.h"
#include "orders/TradeListenerStub.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/records/SPositionInfo.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvEngine/trade/CapitalRecords.h"
#include "qvEngine/trade/OrderRecords.h"
#include "qvEngine/trade/TraderTypes.h"

namespace tradeKit {
namespace {

using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;

std::vector<std::string> g_prompts;
std::vector<CConfirmContent> g_confirms;
unsigned long g_answer = 1;
unsigned long g_cancelAnswer = 1;  // the answer to a cancellation's confirmation

void OnPrompt(const char* text) {
    g_prompts.emplace_back(text);
}
unsigned long OnConfirm(CConfirmContent& content) {
    g_confirms.push_back(content);
    if (content.Kind == CONFIRM_CANCEL && g_answer != 0) {
        return g_cancelAnswer;
    }
    return content.Kind == CONFIRM_PENDING ? 0 : g_answer;
}

class RecordingDesk : public OrderDesk {
public:
    int InvestorId() override { return 7; }
    uint32_t ServerTime() override { return 1700000000; }
    uint32_t TickCount() override { return tick; }
    int IsDomesticExchange(const std::string& code) override { return code == "cl2412" ? 0 : 1; }
    int Currency(const std::string& code) override { return code == "CL2412" ? 2 : 0; }
    int ExchangeUnit(const std::string&) override { return 10; }
    int PriceDotCount(const std::string&) override { return 2; }
    int64_t MinPriceUnit(const std::string&) override { return minTick; }
    int SubmitOperate(SSubmitInfo* info, qvEngine::IObserver* observer) override {
        sent.emplace_back(new SSubmitInfo(*info));
        if (result == CMD_RET_SENT) {
            info->RequestId = "R" + std::to_string(sent.size());
            // The trader node tells its sync observers at once after a sent order.
            TheTradeListenerStub().Update(TRADE_SYNC_SUBMIT, 7);
        }
        observers.push_back(observer);
        return result;
    }
    SSubmitInfo* FindSubmitInfo(int user, const std::string& id) override {
        return user == 7 ? orders.Find(id) : nullptr;
    }
    qvEngine::SubmitInfos* SubmitInfosOf(int) override { return &orders; }
    qvEngine::SPositionInfo* FindPositionInfo(int user, const qvEngine::SPos& pos) override {
        return user == 7 ? positions.Find(pos) : nullptr;
    }
    SCapitalParam* FindCapital(int, int currency) override {
        return currency == g_CurrencyServer2Local("BASE") && hasCapital ? &capital : nullptr;
    }
    double ExchangeRate(int, int) override { return rate; }
    std::pair<double, double> MarginRate(int, const std::string&, int kind) override {
        return kind == 1 ? buyMargin : std::pair<double, double>{-1e8, -1e8};
    }
    void AddTradeSyncObserver(qvEngine::ITradeSyncObserver*, unsigned kinds) override {
        watched |= kinds;
    }

    RefPtr<SSubmitInfo> AddOrder(const std::string& id, int op, int status) {
        RefPtr<SSubmitInfo> order(new SSubmitInfo);
        order->RequestId = id;
        order->OffsetFlag = op;
        order->OrderStatus = status;
        order->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION);
        orders.Append(order.get());
        return order;
    }

    uint32_t tick = 1000;
    int64_t minTick = 5;
    int result = CMD_RET_SENT;
    std::vector<RefPtr<SSubmitInfo>> sent;
    std::vector<qvEngine::IObserver*> observers;
    qvEngine::SubmitInfos orders;
    qvEngine::PositionInfos positions;
    SCapitalParam capital;
    bool hasCapital = true;
    double rate = 1.0;
    std::pair<double, double> buyMargin{100.0, 0.1};
    unsigned watched = 0;
};

class OrderEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_prompts.clear();
        g_confirms.clear();
        g_answer = 1;
        g_cancelAnswer = 1;
        SetOrderDeskForTest(&desk);
        SetErrorPromptCallback(OnPrompt);
        SetOrderConfirmCallback(OnConfirm);
    }
    void TearDown() override {
        SetOrderDeskForTest(nullptr);
        SetErrorPromptCallback(nullptr);
        SetOrderConfirmCallback(nullptr);
    }
    static Json::Value Object(const std::string& text) {
        Json::Value value;
        EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value)) << text;
        return value;
    }
    RecordingDesk desk;
};

enum Entry { kOpen, kClose, kBuy, kSell };

int RunEntry(Entry entry, Json::Value& order) {
    switch (entry) {
        case kOpen:
            return Open(order, nullptr);
        case kClose:
            return Close(order);
        case kBuy:
            return Buy(order, nullptr);
        case kSell:
            return Sell(order, nullptr);
    }
    return -1;
}

TEST_F(OrderEntryTest, EveryInputRefusalTellsItsTextAndSendsNothing) {
    struct Case {
        Entry entry;
        const char* object;
        const char* text;
    };
    const Case cases[] = {
        {kOpen, R"({"direction":2,"instrument_id":"rb2410"})", "下单: 失败， 请选择买入或卖出"},
        {kOpen, R"({"direction":"0"})", "下单: 失败， 请选择买入或卖出"},
        {kOpen, R"({"direction":1,"instrument_id":5})", "下单: 卖出 失败， 请输入合约"},
        {kOpen, R"({"direction":0,"instrument_id":"rb2410","volume":1,"price":1})",
         "下单: 买入 RB2410 开仓 失败， 请选择投机或套保"},
        {kOpen, R"({"direction":0,"instrument_id":"rb2410","hedge_flag":1,"volume":0})",
         "下单: 买入 RB2410 开仓 套保  失败, 手数不可为0"},
        {kOpen, R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1.5})",
         "下单: 买入 RB2410 开仓 投机  失败, 手数不可为0"},
        {kOpen, R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":0})",
         "下单: 买入 RB2410 开仓 投机  失败, 报价不可小于0"},
        {kOpen, R"({"direction":1,"instrument_id":"cl2412","volume":1,"price":"limit"})",
         "下单: 卖出 CL2412 失败, 报价不可小于0"},
        {kClose, R"({"direction":-1})", "下单: 失败， 请选择买入或卖出"},
        {kClose, R"({"direction":0})", "下单: 卖出  失败， 请输入合约"},
        {kClose, R"({"direction":1,"instrument_id":"rb2410","hedge_flag":2})",
         "下单: 买入 RB2410 平仓 失败， 请选择投机或套保"},
        {kClose, R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":-1})",
         "下单: 卖出 RB2410 平仓 投机  失败, 手数不可为0,请检查是否有可平仓位"},
        {kClose, R"({"direction":0,"instrument_id":"rb2410","hedge_flag":1,"volume":1,"price":-5})",
         "下单: 卖出 RB2410 平仓 套保  失败, 报价不可小于0"},
        {kClose, R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":9})",
         "下单: 卖出 RB2410 平仓 投机  失败, 请选择今仓或昨仓"},
        {kBuy, R"({"volume":1})", "下单:\"买入\" 失败， 请输入合约"},
        {kSell, R"({"instrument_id":["cl2412"]})", "下单:\"卖出\" 失败， 请输入合约"},
        {kBuy, R"({"instrument_id":"cl2412","volume":0})",
         "下单:\"买入\" CL2412 \r\n\r\n失败, 原因:手数不可为0"},
        {kSell, R"({"instrument_id":"cl2412","volume":2,"price":null})",
         "下单:\"卖出\" CL2412 \r\n\r\n失败, 原因:报价不可小于0"},
        // A stop level beyond the 64-bit range.
        {kOpen,
         R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":9,)"
         R"("cond_type":1,"down_type":1,"down_level":4.4e89})",
         "下单: 买入 RB2410 开仓 投机  失败, 止盈止损价位超出范围"},
        {kBuy,
         R"({"instrument_id":"cl2412","volume":1,"price":9,"cond_type":1,"down_type":4,)"
         R"("down_level":-1e300})",
         "下单:\"买入\" CL2412 \r\n\r\n失败, 原因:止盈止损价位超出范围"},
        {kSell,
         R"({"instrument_id":"cl2412","volume":1,"price":9,"cond_type":1,"up_type":2,)"
         R"("up_level":18446744073709551615})",
         "下单:\"卖出\" CL2412 \r\n\r\n失败, 原因:止盈止损价位超出范围"},
        // A foreign close goes as Sell (long) or Buy (short), with their texts.
        {kClose, R"({"direction":1,"instrument_id":"cl2412","volume":0})",
         "下单:\"买入\" CL2412 \r\n\r\n失败, 原因:手数不可为0"},
    };
    for (const Case& c : cases) {
        g_prompts.clear();
        Json::Value order = Object(c.object);
        EXPECT_EQ(RunEntry(c.entry, order), 0) << c.object;
        EXPECT_EQ(g_prompts, std::vector<std::string>{c.text}) << c.object;
    }
    EXPECT_TRUE(desk.sent.empty());
    EXPECT_TRUE(g_confirms.empty());
    // Buy and Sell leave domestic instruments alone, silently.
    Json::Value domestic = Object(R"({"instrument_id":"rb2410","volume":1,"price":1})");
    EXPECT_EQ(Buy(domestic, nullptr), 0);
    EXPECT_TRUE(g_prompts.size() == 1 && desk.sent.empty());
}

TEST_F(OrderEntryTest, OpenCarriesItsLegsAndReturnsTheRequestId) {
    Json::Value order = Object(R"({"direction":1,"instrument_id":"rb2410","hedge_flag":1,
        "volume":3,"price":36500,"cond_type":1,"down_type":3,"down_level":0.05,
        "down_price":[1,36000],"up_type":4,"up_level":[200,50],"up_price":"bad"})");
    Submit_Output out;
    ASSERT_EQ(Open(order, &out), 1);
    ASSERT_EQ(desk.sent.size(), 1u);
    const SSubmitInfo& sent = *desk.sent[0];
    EXPECT_EQ(out.RequestId, "R1");
    const Submit_Output kept = out;  // the exported record's own copy
    EXPECT_EQ(kept.RequestId, "R1");
    EXPECT_EQ(sent.Initiator, 7);
    EXPECT_EQ(sent.CreatedAt, 1700000000u);
    EXPECT_EQ(sent.Pos.Direction, qvEngine::TD_SELL);
    EXPECT_EQ(sent.Pos.Aim, qvEngine::AIM_HEDGE);
    EXPECT_EQ(sent.OffsetFlag, qvEngine::OP_OPEN);
    EXPECT_EQ(sent.Kind, qvEngine::SK_ORDER);
    EXPECT_EQ(sent.Price, 36500);
    EXPECT_EQ(sent.IsLimit, 1);
    EXPECT_EQ(sent.VolTotalOriginal, 3);
    EXPECT_EQ(sent.VolRemain, 3);
    ASSERT_TRUE(sent.StopLoss && sent.TakeProfit);
    EXPECT_EQ(sent.StopLoss->Type, 0);
    EXPECT_EQ(sent.StopLoss->Mode, 3);
    EXPECT_DOUBLE_EQ(RateFromBits(sent.StopLoss->Value), 0.05);
    EXPECT_EQ(sent.StopLoss->PriceSource.Kind, 1);
    EXPECT_EQ(sent.StopLoss->PriceSource.Value, 36000);
    EXPECT_EQ(sent.TakeProfit->Type, 1);
    EXPECT_EQ(sent.TakeProfit->Mode, 200);
    EXPECT_EQ(sent.TakeProfit->Value, 50);
    // A leg price that is no two-item array reads as market.
    EXPECT_EQ(sent.TakeProfit->PriceSource.Kind, qvEngine::PK_MARKET);
    EXPECT_EQ(sent.TakeProfit->PriceSource.Value, 0);
    ASSERT_EQ(g_confirms.size(), 1u);
    EXPECT_EQ(g_confirms[0].Kind, CONFIRM_OPEN);
    EXPECT_EQ(g_confirms[0].IsSell, 1);
    EXPECT_EQ(g_confirms[0].HedgeFlag, 1);
    EXPECT_EQ(g_confirms[0].Price, 36500);
    EXPECT_EQ(g_confirms[0].Volume, 3);
    EXPECT_EQ(&TheTradeListenerStub(), dynamic_cast<TradeListenerStub*>(desk.observers[0]));
}

TEST_F(OrderEntryTest, LegsAreReadOnlyWhenTheyAreWhole) {
    struct Case {
        const char* legs;
        bool takeProfit;
        bool stopLoss;
    };
    const Case cases[] = {
        {R"("cond_type":0,"up_type":1,"up_level":5,"down_type":1,"down_level":5)", false, false},
        {R"("cond_type":1,"up_type":1,"up_level":5,"down_type":2,"down_level":5)", true, true},
        {R"("cond_type":1,"up_type":4,"up_level":[5],"down_type":4,"down_level":"5")", false,
         false},
        {R"("cond_type":1,"up_type":5,"up_level":5,"down_type":0,"down_level":5)", false, false},
        {R"("cond_type":1,"up_type":4,"up_level":[5,"x"],"down_type":4,"down_level":7)", false,
         true},
        {R"("cond_type":1,"up_type":1,"up_level":5.5,"down_type":4,"down_level":-7.25)", true,
         true},
    };
    for (const Case& c : cases) {
        desk.sent.clear();
        Json::Value order = Object(
            std::string(R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,)"
                        R"("price":"market",)") +
            c.legs + "}");
        ASSERT_EQ(Open(order, nullptr), 1) << c.legs;
        EXPECT_EQ(desk.sent[0]->IsLimit, 0);
        EXPECT_EQ(desk.sent[0]->Price, 0);
        EXPECT_EQ(static_cast<bool>(desk.sent[0]->TakeProfit), c.takeProfit) << c.legs;
        EXPECT_EQ(static_cast<bool>(desk.sent[0]->StopLoss), c.stopLoss) << c.legs;
    }
}

TEST_F(OrderEntryTest, CloseSendsThePositionItNamesAndForeignClosesSell) {
    Json::Value yesterday = Object(R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,
        "volume":2,"price":100,"pos_type":1,"subject":2,"subject_id":"T9","cond_type":1,
        "up_type":1,"up_level":5})");
    ASSERT_EQ(Close(yesterday), 1);
    Json::Value today = Object(R"({"direction":1,"instrument_id":"rb2410","hedge_flag":1,
        "volume":1,"price":100,"pos_type":0,"subject":1,"subject_id":"O3"})");
    ASSERT_EQ(Close(today), 1);
    Json::Value foreign = Object(R"({"direction":0,"instrument_id":"cl2412","volume":4,
        "price":"market","subject":1,"subject_id":"O5"})");
    ASSERT_EQ(Close(foreign), 1);
    ASSERT_EQ(desk.sent.size(), 3u);
    const SSubmitInfo& y = *desk.sent[0];
    EXPECT_EQ(y.OffsetFlag, qvEngine::OP_CLOSE);
    EXPECT_EQ(y.Pos.Direction, qvEngine::TD_BUY);
    EXPECT_EQ(y.Pos.Yesterday, 1);
    EXPECT_EQ(y.EntryTradeRef, "T9");
    EXPECT_FALSE(y.TakeProfit);  // a close carries no legs
    const SSubmitInfo& t = *desk.sent[1];
    EXPECT_EQ(t.Pos.Direction, qvEngine::TD_SELL);
    EXPECT_EQ(t.Pos.Yesterday, 0);
    EXPECT_EQ(t.Pos.Aim, qvEngine::AIM_HEDGE);
    EXPECT_EQ(t.EntryOrderRef, "O3");
    const SSubmitInfo& f = *desk.sent[2];
    EXPECT_EQ(f.OffsetFlag, qvEngine::OP_OPEN);
    EXPECT_EQ(f.Pos.Direction, qvEngine::TD_SELL);
    EXPECT_EQ(f.EntryOrderRef, "O5");
    ASSERT_EQ(g_confirms.size(), 3u);
    EXPECT_EQ(g_confirms[0].Kind, CONFIRM_CLOSE_YESTERDAY);
    EXPECT_EQ(g_confirms[0].IsSell, 1);
    EXPECT_EQ(g_confirms[1].Kind, CONFIRM_CLOSE_TODAY);
    EXPECT_EQ(g_confirms[2].Kind, CONFIRM_OPEN);
    EXPECT_EQ(g_confirms[2].OrderType, ORDER_TYPE_MARKET);
}

TEST_F(OrderEntryTest, WhatTheTraderNodeAnswersDecidesTheResult) {
    struct Case {
        int result;
        unsigned long answer;
        int returned;
        std::vector<std::string> prompts;
    };
    const Case cases[] = {
        {CMD_RET_SENT, 1, 1, {}},
        {CMD_RET_DISCONNECTED, 1, 0, {"开仓失败\n失败原因: 与交易网关的连接可能已断开"}},
        {CMD_RET_REFUSED, 1, 0, {}},
        {CMD_RET_SENT, 0, 0, {}},
    };
    for (const Case& c : cases) {
        desk.result = c.result;
        g_answer = c.answer;
        g_prompts.clear();
        desk.sent.clear();
        Json::Value order = Object(
            R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":5})");
        Submit_Output out;
        EXPECT_EQ(Open(order, &out), c.returned);
        EXPECT_EQ(out.RequestId.empty(), c.returned == 0);
        EXPECT_EQ(g_prompts, c.prompts);
        EXPECT_EQ(desk.sent.size(), c.answer == 0 ? 0u : 1u);
    }
}

TEST_F(OrderEntryTest, AccountOperationsConfirmAndTellTheirNotSentTexts) {
    desk.AddOrder("P1", qvEngine::OP_OPEN, qvEngine::OS_SUBMITTED);
    desk.result = CMD_RET_DISCONNECTED;
    PositionKey key;
    key.InstrumentId = "rb2410";
    key.IsSell = 1;
    key.IsHedge = 1;
    Clear();
    CancelAllSubmit();
    ReversePos(key);
    CancelSubmit("P1");
    EXPECT_EQ(g_prompts,
              (std::vector<std::string>{"清仓失败\n失败原因: 与交易网关的连接可能已断开",
                                        "全撤单失败\n失败原因: 与交易网关的连接可能已断开",
                                        "反手失败\n失败原因: 与交易网关的连接可能已断开",
                                        "撤单失败\n失败原因: 与交易网关的连接可能已断开"}));
    std::vector<int> kinds;
    for (const CConfirmContent& c : g_confirms) {
        kinds.push_back(c.Kind);
    }
    EXPECT_EQ(kinds,
              (std::vector<int>{CONFIRM_PENDING, CONFIRM_CLEAR, CONFIRM_PENDING, CONFIRM_CANCEL_ALL,
                                CONFIRM_REVERSE, CONFIRM_PENDING, CONFIRM_CANCEL}));
    EXPECT_EQ(g_confirms[0].Text, "P1");
    EXPECT_EQ(g_confirms[4].IsSell, 0);
    EXPECT_EQ(g_confirms[4].HedgeFlag, 1);
    ASSERT_EQ(desk.sent.size(), 4u);
    EXPECT_EQ(desk.sent[0]->OffsetFlag, qvEngine::OP_CLEAR);
    EXPECT_EQ(desk.sent[0]->Kind, qvEngine::SK_ACTION);
    EXPECT_EQ(desk.sent[1]->OffsetFlag, qvEngine::OP_CANCEL_ALL);
    EXPECT_EQ(desk.sent[2]->OffsetFlag, qvEngine::OP_REVERSE);
    EXPECT_EQ(desk.sent[2]->Pos.Direction, qvEngine::TD_SELL);
    EXPECT_EQ(desk.sent[2]->Pos.Aim, qvEngine::AIM_HEDGE);
    EXPECT_EQ(desk.sent[3]->OffsetFlag, qvEngine::OP_CANCEL);
    EXPECT_EQ(desk.sent[3]->Kind, qvEngine::SK_ORDER);
    EXPECT_EQ(desk.sent[3]->EntryOrderRef, "P1");
    EXPECT_EQ(desk.sent[3]->Pos.InstrumentId, "rb2410");
    // A confirmation of 0 sends nothing.
    g_answer = 0;
    desk.sent.clear();
    CancelAllSubmit();
    ReversePos(key);
    CancelSubmit("P1");
    ModifySubmit("P1", 0, 10, 1);
    EXPECT_TRUE(desk.sent.empty());
}

TEST(ClearGapTest, ClearsAreAtLeastFiveSecondsApartButTheFirstIsNeverHeld) {
    struct Step {
        uint32_t tick;
        bool passes;
    };
    // Starts 1 s after the machine started; the tick wraps at the end.
    const Step steps[] = {{1000, true},        {3000, false}, {5999, false},
                          {6000, true},        {6001, false}, {11000, true},
                          {0xFFFFFFF0u, true}, {1000, false}, {4990, true}};
    ClearGap gap;
    for (const Step& s : steps) {
        EXPECT_EQ(gap.Pass(s.tick), s.passes) << s.tick;
    }
}

TEST_F(OrderEntryTest, ASecondClearWithinTheGapIsRefusedAfterItsConfirmation) {
    desk.tick = 50000;
    Clear();
    desk.tick = 53000;
    g_prompts.clear();
    g_confirms.clear();
    desk.sent.clear();
    Clear();
    EXPECT_TRUE(desk.sent.empty());
    EXPECT_EQ(g_prompts, std::vector<std::string>{"两次清仓间隔不能小于5秒\n 请稍后再试"});
    ASSERT_EQ(g_confirms.size(), 1u);
    EXPECT_EQ(g_confirms[0].Kind, CONFIRM_CLEAR);
}

TEST_F(OrderEntryTest, ModifyRefusesOrdersThatAreGoneOrNoLongerWorking) {
    desk.AddOrder("T1", qvEngine::OP_OPEN, qvEngine::OS_TRADED);
    desk.AddOrder("C1", qvEngine::OP_OPEN, qvEngine::OS_CANCELLED);
    ModifySubmit("none", 0, 10, 1);
    ModifySubmit("T1", 0, 10, 1);
    ModifySubmit("C1", 0, 10, 1);
    EXPECT_EQ(g_prompts, (std::vector<std::string>{"无法改单：找不到对应的委托",
                                                   "无法改单：只能修改 未成交的委托",
                                                   "无法改单：只能修改 未成交的委托"}));
    EXPECT_TRUE(desk.sent.empty());
}

// What becomes of a modification, for each way its order's story can go on.
TEST_F(OrderEntryTest, ModificationReplacesOnlyAfterItsOwnCancellation) {
    enum Event { kCancelled, kCancelFailed, kFilled, kRemoved, kSync };
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool replaced;
    };
    const Case cases[] = {
        {"cancelled", {kSync, kCancelled}, true},
        {"cancel refused, later cancelled", {kCancelFailed, kCancelled}, false},
        {"filled, later shown cancelled", {kFilled, kCancelled}, false},
        {"left the store", {kRemoved, kSync}, false},
    };
    for (const Case& c : cases) {
        desk.sent.clear();
        desk.orders = qvEngine::SubmitInfos();
        const std::string id = std::string("M-") + c.name;
        RefPtr<SSubmitInfo> order = desk.AddOrder(id, qvEngine::OP_CLOSE, qvEngine::OS_REPORTED);
        order->TakeProfit = new WinlossStrategy;
        order->EntryOrderRef = "E1";
        ModifySubmit(id, ORDER_TYPE_LIMIT, 4200, 2);
        ASSERT_EQ(desk.sent.size(), 1u) << c.name;  // the cancellation
        EXPECT_EQ(desk.sent[0]->EntryOrderRef, id);
        for (Event e : c.events) {
            if (e == kCancelFailed) {
                RtnSubmit rtn;
                rtn.RequestId = id;
                rtn.OrderStatus = qvEngine::OS_CANCEL_FAILED;
                TheTradeListenerStub().Update(&rtn);
                continue;
            }
            if (e == kCancelled) {
                order->OrderStatus = qvEngine::OS_CANCELLED;
            } else if (e == kFilled) {
                order->OrderStatus = qvEngine::OS_TRADED;
            } else if (e == kRemoved) {
                desk.orders.Remove(id);
            }
            TheTradeListenerStub().Update(TRADE_SYNC_SUBMIT, 7);
            if (e == kFilled) {
                order->OrderStatus = qvEngine::OS_REPORTED;
            }
        }
        // Whatever happened, the entry is gone and a later sync places nothing more.
        TheTradeListenerStub().Update(TRADE_SYNC_SUBMIT, 7);
        EXPECT_TRUE(TheTradeListenerStub().PendingModifications().empty()) << c.name;
        ASSERT_EQ(desk.sent.size(), c.replaced ? 2u : 1u) << c.name;
        if (c.replaced) {
            const SSubmitInfo& again = *desk.sent[1];
            EXPECT_EQ(again.OffsetFlag, qvEngine::OP_CLOSE);
            EXPECT_EQ(again.Pos.InstrumentId, "rb2410");
            EXPECT_EQ(again.Price, 4200);
            EXPECT_EQ(again.VolTotalOriginal, 2);
            EXPECT_EQ(again.TakeProfit, order->TakeProfit);
            EXPECT_EQ(again.EntryOrderRef, "E1");
        }
    }
    EXPECT_EQ(desk.watched & (TRADE_SYNC_SUBMIT | TRADE_SYNC_RTN),
              unsigned{TRADE_SYNC_SUBMIT | TRADE_SYNC_RTN});
}

// A modification whose cancellation does not go out ends there: a later cancellation of the
// order (cancel all, a plain cancel) places nothing.
TEST_F(OrderEntryTest, ModificationEndsWhenItsCancellationDoesNotGoOut) {
    struct Case {
        const char* name;
        unsigned long cancelAnswer;
        int result;  // the trader node's answer to the cancellation
        size_t sent;
        const char* prompt;  // "" for none
    };
    const Case cases[] = {
        {"declined", 0, CMD_RET_SENT, 0, ""},
        {"not sent", 1, CMD_RET_DISCONNECTED, 1, "撤单失败\n失败原因: 与交易网关的连接可能已断开"},
        {"refused by the trader node", 1, CMD_RET_REFUSED, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk.sent.clear();
        desk.orders = qvEngine::SubmitInfos();
        g_prompts.clear();
        RefPtr<SSubmitInfo> order = desk.AddOrder("M1", qvEngine::OP_OPEN, qvEngine::OS_PENDING);
        g_cancelAnswer = c.cancelAnswer;
        desk.result = c.result;
        ModifySubmit("M1", ORDER_TYPE_LIMIT, 4200, 2);
        EXPECT_EQ(desk.sent.size(), c.sent);
        EXPECT_TRUE(TheTradeListenerStub().PendingModifications().empty());
        EXPECT_EQ(g_prompts.empty() ? "" : g_prompts[0], std::string(c.prompt));
        // The order is cancelled later all the same: nothing is placed.
        desk.result = CMD_RET_SENT;
        order->OrderStatus = qvEngine::OS_CANCELLED;
        TheTradeListenerStub().Update(TRADE_SYNC_SUBMIT, 7);
        EXPECT_EQ(desk.sent.size(), c.sent);
    }
}

TEST_F(OrderEntryTest, TicketHelpers) {
    struct Price {
        int64_t tick;
        int64_t in;
        int result;
        int64_t out;
        const char* prompt;
    };
    const Price prices[] = {
        {5, 3502, 1, 3500, nullptr},
        {5, 3500, 1, 3500, nullptr},
        {5, 0, 0, 0, "报价小于零"},
        {0, 3502, 0, 3502, "无法获取合约 RB2410 的最小变动价位，请检查该合约是否存在"},
    };
    for (const Price& p : prices) {
        desk.minTick = p.tick;
        g_prompts.clear();
        int64_t price = p.in;
        EXPECT_EQ(CheckLimitPrice("rb2410", price), p.result);
        EXPECT_EQ(price, p.out);
        EXPECT_EQ(g_prompts.size(), p.prompt ? 1u : 0u);
        if (p.prompt) {
            EXPECT_EQ(g_prompts[0], p.prompt);
        }
    }

    // Funds 10000.00 over (100 + 10 * 5000 * 0.1 hundredths) per lot = 2 lots.
    desk.capital.ExpendableFund = 600000;
    desk.capital.FloatProfit = 200000;
    desk.capital.CreditLimit = 200000;
    EXPECT_EQ(GetMaxOpenVolume("rb2410", 0, 5000), 196);
    EXPECT_EQ(GetMaxOpenVolume("rb2410", 1, 5000), 0);  // the other side's rates are unset
    for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        desk.rate = rate;
        EXPECT_EQ(GetMaxOpenVolume("rb2410", 0, 5000), 0) << rate;
    }
    desk.rate = 1.0;
    desk.hasCapital = false;
    EXPECT_EQ(GetMaxOpenVolume("rb2410", 0, 5000), 0);

    RefPtr<qvEngine::SPositionInfo> held(new qvEngine::SPositionInfo);
    held->Pos = qvEngine::SPos("RB2410", qvEngine::TD_SELL, 1, qvEngine::AIM_HEDGE);
    qvEngine::SPositionInfo::Detail lot;
    lot.Volume = 5;
    held->Details.push_back(lot);
    held->FrozenVolume = 2;
    desk.positions.Add(held.get());
    PositionKey key;
    key.InstrumentId = "RB2410";
    key.IsSell = 1;
    key.IsYesterday = 1;
    key.IsHedge = 1;
    EXPECT_EQ(GetMaxCloseVolume(key), 3);
    // Asked in lower case first, then as given: the store keeps the servers' spelling.
    EXPECT_EQ(GetMaxCloseVolume("RB2410", 1, 1, 1), 3);
    EXPECT_EQ(GetMaxCloseVolume("RB2410", 1, 0, 1), 0);
    EXPECT_EQ(GetMaxCloseVolume("RB2410", 1, 2, 1), 0);  // only 1 names yesterday
}

}  // namespace
}  // namespace tradeKit

namespace tradeKit {
namespace {

RtnSubmit Return(int failed, int op, int status, const char* reason) {
    RtnSubmit rtn;
    rtn.Failed = failed;
    rtn.OffsetFlag = op;
    rtn.OrderStatus = status;
    rtn.Text = reason;
    rtn.Id = "88";
    rtn.Pos = qvEngine::SPos("cu2409", qvEngine::TD_SELL, 1, qvEngine::AIM_SPECULATION);
    return rtn;
}

TEST_F(OrderEntryTest, OrderReturnsThatNeedThePromptOfTheUser) {
    using qvEngine::OP_CLEAR;
    using qvEngine::OP_CLOSE;
    using qvEngine::OP_OPEN;
    const std::string tail = "\n\n单号:88\n\n操作:";
    struct Case {
        RtnSubmit rtn;
        std::string prompt;  // empty: none
    };
    RtnSubmit hedgeToday = Return(1, OP_OPEN, qvEngine::OS_TRADED, "");
    hedgeToday.Pos = qvEngine::SPos("cl2412", qvEngine::TD_BUY, 0, 2);
    RtnSubmit noInstrument = Return(1, OP_CLOSE, qvEngine::OS_PENDING, "r");
    noInstrument.Pos.InstrumentId.clear();
    const Case cases[] = {
        {Return(0, OP_OPEN, qvEngine::OS_CANCEL_FAILED, "已成交"),
         "撤单失败!\n原因:已成交\n\n目标单号:88"},
        {Return(0, OP_CLOSE, qvEngine::OS_CANCEL_FAILED, "x"), "撤单失败!\n原因:x\n\n目标单号:88"},
        {Return(0, OP_CLEAR, qvEngine::OS_CANCEL_FAILED, "x"), ""},
        {Return(0, OP_OPEN, qvEngine::OS_CANCELLED, "x"), ""},
        {Return(2, OP_OPEN, qvEngine::OS_CANCEL_FAILED, "x"), ""},
        {Return(1, OP_CLOSE, qvEngine::OS_CANCEL_FAILED, "无法处理的报单回报!\n\n没有持仓"),
         "无法处理的报单回报!\n\n没有持仓" + tail +
             "平仓\n\n状态:撤单失败\n目标单号:88\n\nCU2409 买 投机 昨仓"},
        {Return(1, OP_OPEN, qvEngine::OS_CANCELLED, "r"),
         "r" + tail + "开仓\n\n状态:撤单成功\n目标单号:88\n\nCU2409 卖 投机 昨仓"},
        {hedgeToday,
         "接收到无法处理的报单回报!" + tail + "开仓\n\n状态:成交\n\nCL2412 买 套保 今仓"},
        {noInstrument, "r" + tail + "平仓\n\n状态:挂单"},
        {Return(1, OP_CLEAR, qvEngine::OS_PENDING, "r"), "r" + tail + "清仓\n\n状态:挂单"},
        {Return(1, OP_OPEN, qvEngine::OS_UPDATE_FAILED, "更新报单出错, 原因:\n\n无"),
         "更新报单出错, 原因:\n\n无"},
    };
    for (const Case& c : cases) {
        g_prompts.clear();
        RtnSubmit rtn = c.rtn;
        TheTradeListenerStub().Update(&rtn);
        EXPECT_EQ(g_prompts, c.prompt.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.prompt})
            << c.prompt;
    }
}

}  // namespace
}  // namespace tradeKit
