// The trading library's order entries end to end: the library's entry calls, linked in, reach the
// trader plug-in through the registry and the trade link, and the simulated gateway's order book
// reads the orders, cancellations and account actions and reports them back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "GatewaySuite.h"
#include "LoopWait.h"
#include "TradeKit/OrderEntry.h"
#include "TradingMarket.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvEngine/trade/OrderRecords.h"
#include "qvEngine/trade/TraderTypes.h"

namespace {

using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

constexpr char kSessionKey[] = "sk-order-entry-e2e";

Strings g_prompts;
unsigned long g_answer = 1;

void OnPrompt(const char* text) {
    g_prompts.emplace_back(text);
}
unsigned long OnConfirm(tradeKit::CConfirmContent& content) {
    return content.Kind == tradeKit::CONFIRM_PENDING ? 0 : g_answer;
}

// Clear, repeated while the library holds it back for coming within 5 s of an earlier clear (of
// this or another test); the gap's prompts are dropped.
void ClearPastTheGap() {
    constexpr char kGapText[] = "两次清仓间隔不能小于5秒\n 请稍后再试";
    for (int tries = 0; tries < 40; ++tries) {
        const size_t before = g_prompts.size();
        tradeKit::Clear();
        if (g_prompts.size() == before + 1 && g_prompts.back() == kGapText) {
            g_prompts.pop_back();
            RunLoopUntil([] { return false; }, std::chrono::milliseconds(250));
            continue;
        }
        return;
    }
    ADD_FAILURE() << "the clear stayed held back";
}

Json::Value Object(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value)) << text;
    return value;
}

class OrderEntryE2E : public qvsim::GatewaySuite {
protected:
    static void SetUpTestSuite() {
        StartModules({"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so", "libqvTrader.so"});
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GatewaySuite::SetUp());
        trader_ = qvGetNode<qvTrader>(NODE_TRADER);
        ASSERT_NE(trader_, nullptr);
        market_ = std::make_unique<ScopedFakeMarket>();
        AddTradingInstruments(market_->node());
        trader_->GetSubmitInfosMap().clear();
        trader_->GetPositionInfosMap().clear();
        trader_->GetTradedInfosMap().clear();
        g_prompts.clear();
        g_answer = 1;
        tradeKit::SetErrorPromptCallback(OnPrompt);
        tradeKit::SetOrderConfirmCallback(OnConfirm);
    }
    void TearDown() override {
        tradeKit::SetErrorPromptCallback(nullptr);
        tradeKit::SetOrderConfirmCallback(nullptr);
        GatewaySuite::TearDown();
        market_.reset();
    }
    void LogIn(Strings args) { GatewaySuite::LogIn(std::move(args), kSessionKey); }
    // The log-in with the query server, and the user's data loaded until the book's positions
    // (count of them) are in the trader node's store.
    void LogInHolding(Strings args, int positions) {
        ASSERT_NO_FATAL_FAILURE(GatewaySuite::LogIn(std::move(args), kSessionKey, true));
        SUserSyncParam load;
        load.UserId = kInvestorId;
        load.Flags = USER_DATA_CALC_CAPITAL;
        ASSERT_EQ(trader_->LoadUsersData({load}, nullptr), CMD_RET_SENT);
        ASSERT_TRUE(RunLoopUntil(
            [&] { return trader_->GetPositionInfos(kInvestorId).GetCount() >= positions; },
            std::chrono::seconds(20)))
            << query_->Stderr();
    }

    // The bodies of the requests of code the gateway read, in order.
    std::vector<Json::Value> Bodies(int code) const {
        std::vector<Json::Value> bodies;
        for (const Json::Value& frame : gateway_->Records("frame")) {
            const Json::Value& r = frame["json"];
            if (r.isArray() && r[0].isInt() && r[0].asInt() == code) {
                bodies.push_back(r[3]);
            }
        }
        return bodies;
    }
    bool WaitForBodies(int code, size_t count) const {
        return RunLoopUntil([&] { return Bodies(code).size() >= count; }, std::chrono::seconds(20));
    }
    // The gateway's record of the order shows (it may come after the order's answer).
    bool WaitForPlaced(const std::string& requestId) const {
        return RunLoopUntil([&] {
            for (const Json::Value& body : Bodies(2001)) {
                if (body["request_id"].asString() == requestId) {
                    return true;
                }
            }
            return false;
        });
    }
    const qvEngine::SSubmitInfo* Order(const std::string& requestId) const {
        return trader_->FindSubmitInfo(kInvestorId, requestId);
    }
    bool WaitForStatus(const std::string& requestId, int status) const {
        return RunLoopUntil(
            [&] { return Order(requestId) != nullptr && Order(requestId)->OrderStatus == status; },
            std::chrono::seconds(20));
    }
    // Opens an order that rests in the book (the gateway runs with --fill never); its request id.
    std::string Resting(const std::string& object) {
        Json::Value order = Object(object);
        tradeKit::Submit_Output out;
        EXPECT_EQ(tradeKit::Open(order, &out), 1) << testing::PrintToString(g_prompts);
        EXPECT_TRUE(WaitForStatus(out.RequestId, qvEngine::OS_PENDING)) << gateway_->Stderr();
        EXPECT_TRUE(WaitForPlaced(out.RequestId));
        return out.RequestId;
    }

    qvTrader* trader_ = nullptr;
    std::unique_ptr<ScopedFakeMarket> market_;
};

std::string Text(const Json::Value& value) {
    return qvEngine::JsonText::Write(value);
}

// What every entry does when the user answers 0, and once the gateway has dropped the link.
TEST_F(OrderEntryE2E, ADeclinedConfirmationSendsNothingAndADroppedGatewayGivesEachText) {
    ASSERT_NO_FATAL_FAILURE(LogIn({"--fill", "never"}));
    const std::string resting = Resting(
        R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":3400})");
    const char* open = R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,
                           "price":3400})";
    const char* close = R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,
                            "price":3400,"pos_type":0})";
    const char* foreign = R"({"instrument_id":"cl2412","volume":1,"price":7000})";
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* notSent;
    };
    tradeKit::PositionKey key;
    key.InstrumentId = "rb2410";
    const Case cases[] = {
        {"open",
         [&] {
             Json::Value o = Object(open);
             tradeKit::Open(o, nullptr);
         },
         "开仓失败\n失败原因: 与交易网关的连接可能已断开"},
        {"close",
         [&] {
             Json::Value o = Object(close);
             tradeKit::Close(o);
         },
         "平仓失败\n失败原因: 与交易网关的连接可能已断开"},
        {"buy",
         [&] {
             Json::Value o = Object(foreign);
             tradeKit::Buy(o, nullptr);
         },
         "买入失败\n失败原因: 与交易网关的连接可能已断开"},
        {"sell",
         [&] {
             Json::Value o = Object(foreign);
             tradeKit::Sell(o, nullptr);
         },
         "卖出失败\n失败原因: 与交易网关的连接可能已断开"},
        {"clear", [] { ClearPastTheGap(); }, "清仓失败\n失败原因: 与交易网关的连接可能已断开"},
        {"cancel all", [] { tradeKit::CancelAllSubmit(); },
         "全撤单失败\n失败原因: 与交易网关的连接可能已断开"},
        {"reverse", [&] { tradeKit::ReversePos(key); },
         "反手失败\n失败原因: 与交易网关的连接可能已断开"},
        {"cancel", [&] { tradeKit::CancelSubmit(resting); },
         "撤单失败\n失败原因: 与交易网关的连接可能已断开"},
        {"modify", [&] { tradeKit::ModifySubmit(resting, 0, 3450, 1); },
         "撤单失败\n失败原因: 与交易网关的连接可能已断开"},
    };
    const size_t orders = Bodies(2001).size();
    g_answer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
    }
    EXPECT_TRUE(g_prompts.empty()) << testing::PrintToString(g_prompts);
    // A fresh order's round trip: whatever the declined entries had sent came before it.
    g_answer = 1;
    Resting(R"({"direction":1,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":3600})");
    EXPECT_EQ(Bodies(2001).size(), orders + 1);
    EXPECT_TRUE(Bodies(2044).empty());
    EXPECT_TRUE(Bodies(3001).empty());

    // The gateway goes away; the client sees its trade link closed.
    qvsim::LinkMessages links;
    gateway_.reset();
    ASSERT_TRUE(links.WaitFor(MSG_LINK_TRADE, LINK_CLOSED));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_prompts.clear();
        c.call();
        ASSERT_EQ(g_prompts.size(), 1u);
        EXPECT_EQ(g_prompts[0], c.notSent);
    }
}

TEST_F(OrderEntryE2E, OpensArriveWithTheirLegs) {
    ASSERT_NO_FATAL_FAILURE(LogIn({"--fill", "never"}));
    struct Case {
        const char* name;
        const char* object;
        const char* stopType;  // "stop_type" the gateway read
        const char* upLevel;   // "up_level", "" for none
        const char* downLevel;
    };
    const Case cases[] = {
        {"fixed legs",
         R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":2,"price":3500,
             "cond_type":1,"up_type":1,"up_level":3600,"down_type":1,"down_level":3400})",
         "1", "3600", "3400"},
        {"trailing take-profit",
         R"({"direction":1,"instrument_id":"rb2410","hedge_flag":1,"volume":1,"price":"market",
             "cond_type":1,"up_type":4,"up_level":[30,10]})",
         "", "[30,10,0]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Bodies(2001).size();
        Json::Value order = Object(c.object);
        tradeKit::Submit_Output out;
        ASSERT_EQ(tradeKit::Open(order, &out), 1) << testing::PrintToString(g_prompts);
        ASSERT_TRUE(WaitForBodies(2001, before + 1)) << gateway_->Stderr();
        const Json::Value body = Bodies(2001).back();
        EXPECT_EQ(body["request_id"].asString(), out.RequestId);
        EXPECT_EQ(body["offset_flag"].asInt(), 1);
        EXPECT_EQ(body["instrument_id"].asString(), "rb2410");
        // The wire's buy is 1, its speculation 1 and hedge 3; legs on an order are type 8.
        EXPECT_EQ(body["direction"].asInt(), 1 - order["direction"].asInt());
        EXPECT_EQ(body["hedge_flag"].asInt(), order["hedge_flag"].asInt() == 0 ? 1 : 3);
        EXPECT_EQ(body["vol_total_original"].asInt(), order["volume"].asInt());
        EXPECT_EQ(body["cond_type"].asInt(), 8);
        if (*c.stopType != 0) {
            EXPECT_EQ(Text(body["stop_type"]), c.stopType);
        }
        EXPECT_EQ(body.isMember("up_level") ? Text(body["up_level"]) : "", c.upLevel);
        EXPECT_EQ(body.isMember("down_level") ? Text(body["down_level"]) : "", c.downLevel);
        EXPECT_TRUE(WaitForStatus(out.RequestId, qvEngine::OS_PENDING)) << gateway_->Stderr();
        // The trader node keeps the legs of the order it placed.
        ASSERT_NE(Order(out.RequestId), nullptr);
        EXPECT_TRUE(Order(out.RequestId)->TakeProfit);
    }
    EXPECT_TRUE(g_prompts.empty()) << testing::PrintToString(g_prompts);
}

TEST_F(OrderEntryE2E, ClosesOfTodayAndYesterdayAndAForeignCloseAsASell) {
    ASSERT_NO_FATAL_FAILURE(LogInHolding(
        {"--position", "880047:rb2410:1:today:2:3500", "--position",
         "880047:rb2410:0:yesterday:3:3400", "--position", "880047:cl2412:1:today:1:7000"},
        3));
    struct Case {
        const char* name;
        const char* object;
        int offsetFlag;  // as the gateway read it
        int direction;   // the wire's: 1 long, 0 short
        int posType;     // the wire's: 2 today, 1 yesterday
    };
    // Direction 0 closes the long position, 1 the short one; a foreign close is a plain sell.
    const Case cases[] = {
        {"today's long", R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":2,
                             "price":3510,"pos_type":0})",
         2, 1, 2},
        {"yesterday's short", R"({"direction":1,"instrument_id":"rb2410","hedge_flag":0,
                                  "volume":3,"price":3390,"pos_type":1})",
         2, 0, 1},
        {"foreign long", R"({"direction":0,"instrument_id":"cl2412","volume":1,"price":7010})", 1,
         0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Bodies(2001).size();
        Json::Value order = Object(c.object);
        ASSERT_EQ(tradeKit::Close(order), 1) << testing::PrintToString(g_prompts);
        ASSERT_TRUE(WaitForBodies(2001, before + 1)) << gateway_->Stderr();
        const Json::Value body = Bodies(2001).back();
        EXPECT_EQ(body["offset_flag"].asInt(), c.offsetFlag) << Text(body);
        EXPECT_EQ(body["direction"].asInt(), c.direction) << Text(body);
        EXPECT_EQ(body["pos_type"].asInt(), c.posType) << Text(body);
        EXPECT_EQ(body["price"].asInt64(), order["price"].asInt64());
    }
    // Each close was filled against the book's lots: the trader node heard three fills.
    EXPECT_TRUE(RunLoopUntil([&] { return trader_->GetTradedInfos(kInvestorId).GetCount() >= 3; },
                             std::chrono::seconds(20)))
        << gateway_->Stderr();
    EXPECT_TRUE(g_prompts.empty()) << testing::PrintToString(g_prompts);
}

TEST_F(OrderEntryE2E, AccountActionsAndACancelByTheRequestId) {
    ASSERT_NO_FATAL_FAILURE(
        LogInHolding({"--fill", "never", "--position", "880047:m2409:1:today:3:3000"}, 1));
    const std::string first = Resting(
        R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":3400})");
    tradeKit::CancelSubmit(first);
    ASSERT_TRUE(WaitForBodies(2044, 1)) << gateway_->Stderr();
    EXPECT_EQ(Text(Bodies(2044)[0]), "[880047,\"rb2410\",\"" + first + "\"]");
    EXPECT_TRUE(RunLoopUntil([&] {
        return Order(first) == nullptr || Order(first)->OrderStatus == qvEngine::OS_CANCELLED;
    })) << gateway_->Stderr();

    const std::string second = Resting(
        R"({"direction":1,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":3600})");
    tradeKit::CancelAllSubmit();
    tradeKit::PositionKey key;
    key.InstrumentId = "m2409";
    key.IsSell = 0;
    tradeKit::ReversePos(key);
    ClearPastTheGap();
    ASSERT_TRUE(WaitForBodies(3001, 3)) << gateway_->Stderr();
    const std::vector<Json::Value> actions = Bodies(3001);
    EXPECT_EQ(actions[0][0].asInt(), 5);
    EXPECT_EQ(actions[1][0].asInt(), 7);
    EXPECT_EQ(actions[1][1][1].asString(), "m2409");
    EXPECT_EQ(actions[2][0].asInt(), 4);
    // Cancel all took the resting order out.
    EXPECT_TRUE(RunLoopUntil([&] {
        return Order(second) == nullptr || Order(second)->OrderStatus == qvEngine::OS_CANCELLED;
    })) << gateway_->Stderr();
    EXPECT_TRUE(g_prompts.empty()) << testing::PrintToString(g_prompts);
}

TEST_F(OrderEntryE2E, AModifyCancelsAndPlacesAgainWithTheLegs) {
    ASSERT_NO_FATAL_FAILURE(
        LogInHolding({"--fill", "never", "--position", "880047:rb2410:1:today:2:3500"}, 1));
    struct Case {
        const char* name;
        std::function<std::string()> place;
        int offsetFlag;
    };
    const Case cases[] = {
        {"open",
         [&] {
             return Resting(R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":2,
                                "price":3400,"cond_type":1,"up_type":1,"up_level":3600,
                                "down_type":1,"down_level":3300})");
         },
         1},
        {"close",
         [&] {
             Json::Value order = Object(R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,
                                            "volume":1,"price":3700,"pos_type":0})");
             const size_t before = Bodies(2001).size();
             EXPECT_EQ(tradeKit::Close(order), 1) << testing::PrintToString(g_prompts);
             EXPECT_TRUE(WaitForBodies(2001, before + 1)) << gateway_->Stderr();
             const std::string id = Bodies(2001).back()["request_id"].asString();
             EXPECT_TRUE(WaitForStatus(id, qvEngine::OS_PENDING)) << gateway_->Stderr();
             EXPECT_TRUE(WaitForPlaced(id));
             return id;
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = c.place();
        ASSERT_FALSE(id.empty());
        ASSERT_FALSE(Bodies(2001).empty());
        const Json::Value placed = Bodies(2001).back();
        ASSERT_EQ(placed["request_id"].asString(), id);
        const size_t orders = Bodies(2001).size();
        const size_t cancels = Bodies(2044).size();
        tradeKit::ModifySubmit(id, tradeKit::ORDER_TYPE_LIMIT, 3450, 1);
        ASSERT_TRUE(WaitForBodies(2001, orders + 1)) << gateway_->Stderr();
        ASSERT_EQ(Bodies(2044).size(), cancels + 1);
        EXPECT_EQ(Bodies(2044).back()[2].asString(), id);
        const Json::Value again = Bodies(2001).back();
        EXPECT_NE(again["request_id"].asString(), id);
        EXPECT_EQ(again["price"].asInt64(), 3450);
        EXPECT_EQ(again["vol_total_original"].asInt(), 1);
        EXPECT_EQ(again["offset_flag"].asInt(), c.offsetFlag);
        EXPECT_EQ(again["direction"].asInt(), placed["direction"].asInt());
        for (const char* key : {"cond_type", "stop_type", "up_level", "down_level",
                                "entry_order_ref", "entry_trade_ref"}) {
            EXPECT_EQ(Text(again[key]), Text(placed[key])) << key;
        }
    }
    EXPECT_TRUE(g_prompts.empty()) << testing::PrintToString(g_prompts);
}

TEST_F(OrderEntryE2E, ARefusedCancellationEndsTheModification) {
    ASSERT_NO_FATAL_FAILURE(LogIn({"--fill", "never", "--refuse", "2044=已成交不能撤单"}));
    const std::string id = Resting(
        R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":3400})");
    tradeKit::ModifySubmit(id, tradeKit::ORDER_TYPE_LIMIT, 3450, 1);
    ASSERT_TRUE(WaitForBodies(2044, 1)) << gateway_->Stderr();
    ASSERT_TRUE(RunLoopUntil([&] { return !g_prompts.empty(); }, std::chrono::seconds(20)));
    // A later plain cancel (refused as well) places nothing.
    tradeKit::CancelSubmit(id);
    ASSERT_TRUE(WaitForBodies(2044, 2)) << gateway_->Stderr();
    ASSERT_TRUE(RunLoopUntil([&] { return g_prompts.size() >= 2; }, std::chrono::seconds(20)));
    // A round trip: a fresh order goes and comes back after anything the refusals could cause.
    Resting(R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":1,"price":3300})");
    EXPECT_EQ(Bodies(2001).size(), 2u);
    ASSERT_NE(Order(id), nullptr);
    EXPECT_TRUE(Order(id)->OrderStatus == qvEngine::OS_REPORTED ||
                Order(id)->OrderStatus == qvEngine::OS_PENDING)
        << Order(id)->OrderStatus;
    for (const std::string& prompt : g_prompts) {
        EXPECT_NE(prompt.find("已成交不能撤单"), std::string::npos) << prompt;
    }
}

}  // namespace
