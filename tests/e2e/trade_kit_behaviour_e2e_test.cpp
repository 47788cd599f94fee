// The log-in's session requests and behaviour control against the simulated broker: the first
// finished loading notice sends the user permission to the administration hub, whose answer asks
// for the rules, the hot instruments and the notices with the new token; then every rule of
// behaviour control through the order entries, against the simulated trade gateway: refused
// operations never reach it and prompt their text, changed volumes and legs arrive changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "PluginSuite.h"
#include "TradeKit/LoginSession.h"
#include "TradeKit/OrderEntry.h"
#include "TradeKitSession.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/market/Instrument.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/records/SPositionInfo.h"

using qvsim::LoginRecorder;
using qvsim::RunLoopUntil;

namespace {

std::vector<std::string> g_errors;

void OnError(const char* text) {
    g_errors.emplace_back(text);
}

constexpr char kInstrument[] = "rb2410";  // variety "RB" at the broker, price decimals 0
constexpr char kNoRule[] = "已启用行为控制,当前合约未设置行为控制参数,您的下单行为已受限制！";

// An open order of the table: 5 lots of rb2410 at 3500 with the legs given (type, level).
Json::Value OpenOrder(int upType, int64_t up, int downType, int64_t down) {
    Json::Value order;
    order["instrument_id"] = kInstrument;
    order["direction"] = 0;
    order["hedge_flag"] = 0;
    order["volume"] = 5;
    order["price"] = 3500;
    order["cond_type"] = 1;
    if (upType != 0) {
        order["up_type"] = upType;
        order["up_level"] = Json::Int64(up);
        order["up_price"].append(4);  // a limit price: leaves at market under behaviour control
        order["up_price"].append(3600);
    }
    if (downType != 0) {
        order["down_type"] = downType;
        order["down_level"] = Json::Int64(down);
        order["down_price"].append(4);
        order["down_price"].append(3400);
    }
    return order;
}

class TradeKitBehaviourE2E : public qvsim::TradeKitSuite {
protected:
    void TearDown() override {
        tradeKit::SetErrorPromptCallback(nullptr);
        qvsim::TradeKitSuite::TearDown();
    }

    // The order and account commands (2001, 3001) the gateway read, in order.
    std::vector<Json::Value> GatewayOrders() const {
        std::vector<Json::Value> orders;
        for (const Json::Value& frame : broker_->Records("trade_gateway", "frame")) {
            const Json::Value& request = frame["json"];
            if (request.isArray() && request.size() >= 4 && request[0].isInt() &&
                (request[0].asInt() == 2001 || request[0].asInt() == 3001)) {
                orders.push_back(request);
            }
        }
        return orders;
    }

    // The hub's requests in the order the client connected.
    std::vector<Json::Value> HubRequests() const {
        std::vector<Json::Value> requests = broker_->Records("admin_hub", "request");
        std::stable_sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) {
            return a["conn"].asInt() < b["conn"].asInt();
        });
        return requests;
    }
};

TEST_F(TradeKitBehaviourE2E, SessionRequestsAtLogInThenEveryRuleThroughTheOrderEntries) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
    auto* market = qvGetNode<qvMarket>(NODE_MARKET);
    auto* network = qvGetNode<qvNetwork>(NODE_NETWORK);
    auto* http = qvGetNode<qvHttpService>(NODE_HTTP_SERVICE);
    ASSERT_TRUE(trader && market && network && http);

    LoginRecorder listener;
    ASSERT_EQ(tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &listener), 1);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            const auto entry =
                trader->GetCapitalMap().find(network->GetMandatoryInfo()->InvestorId);
            return listener.Ended() ||
                   (entry != trader->GetCapitalMap().end() && entry->second.Loaded == 1);
        },
        std::chrono::seconds(30)))
        << broker_->Stderr();
    // The log-in may also have run to its end by now; it must not have failed.
    ASSERT_TRUE(!listener.Ended() || listener.notes.back().State == tradeKit::LOGIN_NOTE_DONE)
        << testing::PrintToString(listener.notes);
    const int user = network->GetMandatoryInfo()->InvestorId;

    // The session requests: the permission once, after the reference data were loaded, then the
    // rules, the hot instruments and the notices with the token its answer issued.
    ASSERT_TRUE(RunLoopUntil([&] {
        return http->GetNotices().size() == 2 &&
               hostLib::UsrCommonConfig::Instance()->GetHotInstruments().size() == 2;
    })) << broker_->Stderr();
    const std::vector<Json::Value> hub = HubRequests();
    ASSERT_EQ(hub.size(), 4u);
    const int codes[] = {1002, 1008, 3004, 3003};
    for (size_t k = 0; k < hub.size(); ++k) {
        EXPECT_EQ(hub[k]["code"].asInt(), codes[k]) << k;
        EXPECT_EQ(hub[k]["result"].asInt(), 10000) << k;
        EXPECT_EQ(hub[k]["token_of"].asInt(), k == 0 ? 0 : 1) << k;
    }
    EXPECT_EQ(hub[0]["values"]["username"].asString(), "e2e_investor");
    double referenceTime = 0;
    for (const Json::Value& frame : broker_->Records("trade_gateway", "frame")) {
        if (frame["json"].isArray() && frame["json"][0] == 7311 && referenceTime == 0) {
            referenceTime = frame["time"].asDouble();
        }
    }
    EXPECT_GT(referenceTime, 0);
    EXPECT_LT(referenceTime, hub[0]["time"].asDouble());
    // The broker's investor is not under behaviour control: the rules come switched off.
    qvEngine::TradeRule& rule = http->GetTradeRule();
    EXPECT_FALSE(rule.Enabled);
    EXPECT_EQ(rule.Details.size(), 1u);
    EXPECT_EQ(rule.Details.count("rb"), 1u);
    EXPECT_EQ(http->GetNotices()[0]->Id, 6);
    const std::string log = qvsim::EventLogText();
    EXPECT_EQ(log.find("e2e-password"), std::string::npos);

    // Behaviour control. rb2410's tick becomes 2 for the table.
    SInstrument* instrument = market->GetInstrument(kInstrument);
    ASSERT_NE(instrument, nullptr);
    instrument->PriceTick = 2;
    ASSERT_EQ(market->GetMinPriceUnit(kInstrument), 2);
    const std::string variety = market->GetVariety(kInstrument);
    tradeKit::SetErrorPromptCallback(&OnError);

    // RB: take-profit 10..50, stop-loss 5..20, difference 0 (times the tick: 20..100, 10..40).
    auto baseRule = [&] {
        qvEngine::TradeRuleDetail detail{variety, 50, 10,    20,    5,     0,    7,
                                         4,       2,  false, false, false, false};
        rule.Enabled = true;
        rule.Details = {{variety, detail}};
    };
    auto nothingOn = [&] {
        trader->GetSubmitInfos(user).Clear();
        trader->GetPositionInfos(user).Clear();
        trader->GetPrefills(user).clear();
    };
    auto open = [](int upType, int64_t up, int downType, int64_t down) {
        return [=] {
            Json::Value order = OpenOrder(upType, up, downType, down);
            tradeKit::Open(order, nullptr);
        };
    };
    struct Sent {
        int Volume;
        int64_t Up;
        int64_t Down;
    };
    struct Case {
        const char* name;
        std::function<void()> setup;  // after the base rule and an empty store
        std::function<void()> call;
        const char* refusal;  // nullptr: it reaches the gateway
        std::vector<Sent> sent = {};
        qvEngine::TradeRuleStops stops = {};
    };
    const Case cases[] = {
        {"no rule for the variety",
         [&] {
             rule.Details = {{"CL", {}}};
         },
         open(1, 40, 1, 12), kNoRule},
        {"a missing leg", [] {}, open(0, 0, 1, 12), "已启用行为控制, 下单时必须携带止盈止损策略！"},
        {"a percentage leg", [] {}, open(1, 40, 3, 0),
         "已启用行为控制, 策略只允许用户使用价差方式！"},
        {"within the bounds", [] {}, open(1, 40, 1, 12), nullptr, {{5, 40, 12}}, {40, 12}},
        {"take-profit below its bound", [] {}, open(1, 18, 1, 12),
         "已启用行为控制,您输入的止盈的值必须在20~100范围内！"},
        {"stop-loss above its bound", [] {}, open(1, 40, 1, 42),
         "已启用行为控制,您输入的止损的值必须在10~40范围内！"},
        {"difference above", [] {}, open(1, 30, 1, 36),
         "已启用行为控制,您输入的止盈止损的差值必须高于0"},
        {"difference below", [&] { rule.Details[variety].Diff = -3; }, open(1, 30, 1, 20),
         "已启用行为控制,您输入的止盈止损的差值必须低于-6"},
        {"difference below met",
         [&] { rule.Details[variety].Diff = -3; },
         open(1, 24, 1, 30),
         nullptr,
         {{5, 24, 30}},
         {24, 30}},
        {"fixed limits",
         [&] { rule.Details[variety].FixedLimitEnabled = true; },
         open(1, 1000, 1, 1),
         nullptr,
         {{5, 14, 8}},
         {14, 8}},
        {"fixed volume",
         [&] { rule.Details[variety].FixedVolumeEnabled = true; },
         open(1, 40, 1, 12),
         nullptr,
         {{2, 40, 12}},
         {40, 12}},
        {"a fixed volume of no lots",
         [&] {
             rule.Details[variety].FixedVolumeEnabled = true;
             rule.Details[variety].FixedVolume = 0;
         },
         open(1, 40, 1, 12), kNoRule},
        {"a conditional order on the instrument",
         [&] {
             qvEngine::Prefill prefill;
             prefill.InstrumentId = kInstrument;
             trader->GetPrefills(user).push_back(prefill);
         },
         open(1, 40, 1, 12), "已启用行为控制, 当前该合约存在未触发的条件单,您的下单行为已受限制！"},
        {"an order on the instrument",
         [&] {
             qvEngine::RefPtr<qvEngine::SSubmitInfo> order(new qvEngine::SSubmitInfo);
             order->RequestId = "resting";
             order->Pos = qvEngine::SPos(kInstrument, qvEngine::TD_BUY);
             order->OrderStatus = qvEngine::OS_PENDING;  // accepted, waiting to fill
             trader->GetSubmitInfos(user).Append(order.get());
         },
         open(1, 40, 1, 12), "已启用行为控制, 当前该合约存在未成交的委托单,您的下单行为已受限制！"},
        {"a position on the instrument",
         [&] {
             trader->GetPositionInfos(user).Add(
                 new qvEngine::SPositionInfo(qvEngine::SPos(kInstrument, qvEngine::TD_SELL)));
         },
         open(1, 40, 1, 12), "已启用行为控制, 当前该合约已有持仓,您的下单行为已受限制！"},
        {"close", [] {},
         [] {
             Json::Value order;
             order["instrument_id"] = kInstrument;
             order["direction"] = 0;
             order["hedge_flag"] = 0;
             order["volume"] = 1;
             order["price"] = 3500;
             order["pos_type"] = 0;
             tradeKit::Close(order);
         },
         "已启用行为控制, 您的平仓行为已受限制！"},
        {"clear", [] {}, [] { tradeKit::Clear(); }, "已启用行为控制,您的清仓行为已受限制！"},
        {"reverse", [] {},
         [] {
             tradeKit::PositionKey key;
             key.InstrumentId = kInstrument;
             tradeKit::ReversePos(key);
         },
         "已启用行为控制,您的反手行为已受限制！"},
        {"rules off: anything goes, nothing recorded",
         [&] { rule.Enabled = false; },
         open(0, 0, 0, 0),
         nullptr,
         {{5, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        baseRule();
        nothingOn();
        rule.Stops.clear();
        c.setup();
        g_errors.clear();
        const size_t before = GatewayOrders().size();
        c.call();
        if (c.refusal != nullptr) {
            EXPECT_EQ(g_errors, std::vector<std::string>{c.refusal});
        } else {
            EXPECT_TRUE(g_errors.empty()) << testing::PrintToString(g_errors);
            ASSERT_TRUE(RunLoopUntil([&] { return GatewayOrders().size() > before; }))
                << broker_->Stderr();
            // The gateway fills at once: its returns put the lots into the store before the next
            // case empties it again.
            EXPECT_TRUE(RunLoopUntil([&] {
                const qvEngine::PositionInfos& positions = trader->GetPositionInfos(user);
                for (int i = 0; i < positions.GetCount(); ++i) {
                    if (positions.GetAt(i)->Pos.InstrumentId == kInstrument) {
                        return true;
                    }
                }
                return false;
            }));
        }
        // Let anything sent arrive before counting what the gateway read.
        RunLoopUntil([] { return false; }, std::chrono::milliseconds(100));
        const std::vector<Json::Value> orders = GatewayOrders();
        ASSERT_EQ(orders.size(), before + c.sent.size());
        for (size_t k = 0; k < c.sent.size(); ++k) {
            const Json::Value& body = orders[before + k][3];
            EXPECT_EQ(body["vol_total_original"].asInt(), c.sent[k].Volume);
            if (c.sent[k].Up != 0) {
                EXPECT_EQ(body["up_level"].asInt64(), c.sent[k].Up);
                EXPECT_EQ(body["down_level"].asInt64(), c.sent[k].Down);
                EXPECT_EQ(body["up_price"].asString(), "last_price");
                EXPECT_EQ(body["down_price"].asString(), "last_price");
            }
        }
        if (c.sent.empty() || !rule.Enabled) {
            EXPECT_TRUE(rule.Stops.empty());
        } else {
            EXPECT_EQ(rule.Stops.at(kInstrument), c.stops);
        }
    }

    // A second rule answer replaces the flag and the details and keeps the recorded stops.
    rule.Enabled = true;
    rule.Details = {{variety, {}}};
    rule.Stops = {{kInstrument, {40, 12}}};
    const size_t asked = broker_->Records("admin_hub", "request").size();
    http->QueryTradeRuleOfBehaviorControl();
    ASSERT_TRUE(RunLoopUntil([&] { return !rule.Enabled; })) << broker_->Stderr();
    EXPECT_EQ(broker_->Records("admin_hub", "request").size(), asked + 1);
    EXPECT_EQ(rule.Details.size(), 1u);
    EXPECT_EQ(rule.Details.count("rb"), 1u);
    EXPECT_EQ(rule.Stops.at(kInstrument), (qvEngine::TradeRuleStops{40, 12}));
}

}  // namespace
