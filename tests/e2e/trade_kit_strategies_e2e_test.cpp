// Conditional orders, system strategies, alerts and the peaks of trailing legs through the trading
// library against the simulated broker, after a log-in that runs to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "LoopWait.h"
#include "TradeKit/OrderEntry.h"
#include "TradeKit/Strategies.h"
#include "TradeKit/TradeData.h"
#include "TradeKitSession.h"
#include "host/LibraryObjects.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/market/MarketInfo.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/PriceMath.h"
#include "qvStrategy/StrategyCodec.h"
#include "strategies/StrategyBusiness.h"

using qvsim::LoginRecorder;
using qvsim::RunLoopUntil;
using qvsim::SLoginNote;

namespace {

constexpr int kStrategiesInvestor = 1000;  // the authentication server's investor id

std::vector<std::string>& Prompts() {
    static std::vector<std::string> prompts;
    return prompts;
}

void KeepPrompt(const char* text) {
    Prompts().push_back(text);
}

class CountingListener : public tradeKit::PrefillListener {
public:
    void OnPrefillChange() override { ++changes; }
    int changes = 0;
};

// The request bodies of one code that a gateway read.
std::vector<Json::Value> Bodies(const std::vector<Json::Value>& frames, int code) {
    std::vector<Json::Value> bodies;
    for (const Json::Value& frame : frames) {
        const Json::Value& request = frame["json"];
        if (request.isArray() && request.size() >= 4 && request[0] == code) {
            bodies.push_back(request[3]);
        }
    }
    return bodies;
}

class TradeKitStrategiesE2E : public qvsim::TradeKitSuite {
protected:
    void SetUp() override {
        TradeKitSuite::SetUp();
        Prompts().clear();
        tradeKit::SetErrorPromptCallback(KeepPrompt);
    }
    void TearDown() override {
        tradeKit::SetErrorPromptCallback(nullptr);
        TradeKitSuite::TearDown();
    }

    // Starts the broker, a trade gateway of this test beside it (sharing its sessions, account
    // server and order book) with gatewayArgs, and logs in through it to the end.
    void LogInThroughOwnGateway(std::vector<std::string> gatewayArgs) {
        ASSERT_NO_FATAL_FAILURE(StartBroker());
        ASSERT_NO_FATAL_FAILURE(Init());
        std::vector<std::string> args = {
            "--rc4-key-file",        broker_->SecretFile("rc4_key"),
            "--session-file",        broker_->RunFile("sessions.jsonl"),
            "--account-server-file", broker_->RunFile("account_server"),
            "--book-file",           broker_->RunFile("order_book.json")};
        args.insert(args.end(), gatewayArgs.begin(), gatewayArgs.end());
        gateway_ = qvsim::StartSim("trade_gateway.py", args);
        ASSERT_TRUE(gateway_);
        auth_ = qvsim::StartSim(
            "auth_server.py",
            {"--rc4-key-file", broker_->SecretFile("rc4_key"), "--token-file",
             broker_->SecretFile("client_token"), "--session-file",
             broker_->RunFile("sessions.jsonl"), "--trade-server",
             "127.0.0.1:" + std::to_string(gateway_->Port()), "--query-server",
             broker_->Address("query"), "--market-server", broker_->Address("market"),
             "--market-down-server", broker_->Address("market_down")});
        ASSERT_TRUE(auth_);
        UseServer("Trade", auth_->Port());
        LoginRecorder listener;
        tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &listener);
        ASSERT_TRUE(RunLoopUntil([&] { return listener.Ended(); }, std::chrono::seconds(30)))
            << gateway_->Stderr();
        ASSERT_EQ(listener.notes.back(), (SLoginNote{3, 100, "登录完成"}))
            << testing::PrintToString(listener.notes);
        trader_ = qvGetNode<qvTrader>(NODE_TRADER);
        strategy_ = qvGetNode<qvStrategy>(NODE_STRATEGY);
        ASSERT_NE(trader_, nullptr);
        ASSERT_NE(strategy_, nullptr);
        ASSERT_EQ(tradeKit::UserId(), kStrategiesInvestor);
    }

    // A seed file of the gateway's strategy store.
    std::string WriteSeed(const Json::Value& seed) {
        const std::string path = root_ + "/strategy-seed.json";
        std::ofstream(path) << qvEngine::JsonText::Write(seed);
        return path;
    }

    // [sid, descriptor, rules] of a strategy as the server keeps it.
    static Json::Value StoredStrategy(int sid, qvEngine::SStrategyInfo& info, int usrDef) {
        Json::Value descriptor;
        Json::Value rules;
        std::string why;
        EXPECT_EQ(qvEngine::EncodeStrategy(qvEngine::EStrategyRequest::kCreate, info, descriptor,
                                           rules, why),
                  qvEngine::EEncodeStrategy::kOk)
            << why;
        descriptor["uid"] = kStrategiesInvestor;
        descriptor["usr_def"] = usrDef;
        descriptor["enable"] = 1;
        descriptor["visible"] = 1;
        descriptor["editable"] = 1;
        Json::Value item(Json::arrayValue);
        item.append(sid);
        item.append(descriptor);
        item.append(rules);
        return item;
    }

    // Buys lots of rb2410 (filled at once); true once the position is there.
    bool BuyRb(int lots) {
        qvEngine::RefPtr<qvEngine::SSubmitInfo> order = new qvEngine::SSubmitInfo;
        order->Initiator = kStrategiesInvestor;
        order->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY);
        order->VolTotalOriginal = lots;
        order->Price = 3500;
        return trader_->SubmitOperate(order.get(), nullptr) == CMD_RET_SENT && RunLoopUntil([&] {
                   return trader_->FindPositionInfo(kStrategiesInvestor, order->Pos) != nullptr;
               });
    }

    std::unique_ptr<qvsim::CSimProcess> gateway_;
    std::unique_ptr<qvsim::CSimProcess> auth_;
    qvTrader* trader_ = nullptr;
    qvStrategy* strategy_ = nullptr;
};

// A conditional order is placed (2001), changed (2203) and removed (2044 naming it by its request
// id); the listener hears each change, once per registration.
TEST_F(TradeKitStrategiesE2E, AConditionalOrderIsPlacedChangedAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(LogInThroughOwnGateway({}));
    CountingListener listener;
    CountingListener gone;
    tradeKit::SubScribe4ServerPrefill(&listener);
    tradeKit::SubScribe4ServerPrefill(&gone);
    tradeKit::SubScribe4ServerPrefill(&gone);
    tradeKit::SubScribe4ServerPrefill(nullptr);
    tradeKit::UnSubScribe4ServerPrefill(&gone);

    qvEngine::Prefill order;
    order.CondOrderType = qvEngine::PF_BY_TIME;
    order.ScheduledTime = 14 * 3600;
    order.InstrumentId = "rb2410";
    order.OffsetFlag = qvEngine::OP_OPEN;
    order.Volume = 2;
    order.Price = qvEngine::SExePrice(qvEngine::PK_LIMIT, 3500);
    tradeKit::AddServerPrefill(order);
    ASSERT_TRUE(RunLoopUntil([&] { return tradeKit::GetServerPrefills().size() == 1; }))
        << gateway_->Stderr();
    const qvEngine::Prefill held = tradeKit::GetServerPrefills().front();
    EXPECT_EQ(held.ScheduledTime, 14 * 3600);
    EXPECT_EQ(held.Volume, 2);
    EXPECT_FALSE(held.RequestId.empty());
    EXPECT_FALSE(held.Id.empty());
    EXPECT_GE(listener.changes, 1);
    EXPECT_EQ(gone.changes, 0);

    int changes = listener.changes;
    qvEngine::Prefill changed = held;
    changed.CondOrderType = qvEngine::PF_BY_PRICE;
    changed.StopBelow = 1;
    changed.CondOrderPrice = 3450;
    tradeKit::UpServerPrefill(changed);
    ASSERT_TRUE(RunLoopUntil([&] {
        const auto& list = tradeKit::GetServerPrefills();
        return list.size() == 1 && list.front().CondOrderPrice == 3450;
    })) << gateway_->Stderr()
        << testing::PrintToString(Prompts());
    EXPECT_EQ(tradeKit::GetServerPrefills().front().StopBelow, 1);
    EXPECT_GT(listener.changes, changes);

    // An id the trader node does not hold sends nothing.
    tradeKit::RemoveServerPrefill("no-such-order");
    changes = listener.changes;
    tradeKit::RemoveServerPrefill(held.RequestId);
    ASSERT_TRUE(RunLoopUntil([&] { return tradeKit::GetServerPrefills().empty(); }))
        << gateway_->Stderr();
    EXPECT_GT(listener.changes, changes);
    std::vector<Json::Value> cancels;
    ASSERT_TRUE(RunLoopUntil([&] {
        cancels = Bodies(gateway_->Records("frame"), 2044);
        return !cancels.empty();
    }));
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0][2].asString(), held.RequestId);
    EXPECT_TRUE(Prompts().empty()) << testing::PrintToString(Prompts());
    tradeKit::UnSubScribe4ServerPrefill(&listener);
}

// The system strategies of the account: the ids of the system kinds, their display texts, the
// alerts asked at log-in and the refused alert changes prompted.
TEST_F(TradeKitStrategiesE2E, SystemStrategiesShowTheirTextsAndRefusedAlertsArePrompted) {
    auto time = [](uint32_t seconds) {
        qvEngine::RefPtr<qvEngine::SStrategyInfo> info = new qvEngine::SStrategyInfo;
        info->Type = qvEngine::ST_TIME;
        qvEngine::RefPtr<qvEngine::TimeStrategyParam> param = new qvEngine::TimeStrategyParam;
        param->Seconds = seconds;
        info->Param = param.get();
        return info;
    };
    qvEngine::RefPtr<qvEngine::SStrategyInfo> trace = new qvEngine::SStrategyInfo;
    trace->Type = qvEngine::ST_TRACE_STOP_WIN;
    qvEngine::RefPtr<qvEngine::TraceParam> traceParam = new qvEngine::TraceParam;
    traceParam->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY);
    traceParam->StartPoint = 20;
    traceParam->PullbackPoint = 30;
    traceParam->PullbackEnabled = 1;
    trace->Param = traceParam.get();
    qvEngine::RefPtr<qvEngine::SStrategyInfo> single = new qvEngine::SStrategyInfo;
    single->Type = qvEngine::ST_POSITION_STOP_LOSS;
    qvEngine::RefPtr<qvEngine::AdminLoseParam> lose = new qvEngine::AdminLoseParam;
    lose->LoseLimit = 50000;
    single->Param = lose.get();

    Json::Value seed;
    seed["strategies"].append(StoredStrategy(31, *time(0), 0));
    seed["strategies"].append(StoredStrategy(32, *time(86399), 0));
    seed["strategies"].append(StoredStrategy(33, *trace, 0));
    seed["strategies"].append(StoredStrategy(34, *single, 0));
    seed["strategies"].append(StoredStrategy(35, *time(0), 1));  // the user's own
    Json::Value alert;
    alert["strategy_id"] = 34;
    alert["uid"] = kStrategiesInvestor;
    alert["delta"] = 500;
    alert["bubble_text"] = "单笔亏损提醒";
    alert["sound_file"] = "alert.wav";
    seed["alerts"].append(alert);
    ASSERT_NO_FATAL_FAILURE(LogInThroughOwnGateway(
        {"--strategy-seed", WriteSeed(seed), "--strategy-script", "4010=refuse",
         "--strategy-script", "4011=refuse", "--strategy-refuse-text", "预警服务暂停"}));

    std::set<int> ids = {7};
    tradeKit::GetSysStrategy(ids);
    EXPECT_EQ(ids, (std::set<int>{7, 31, 32, 33, 34}));

    tradeKit::SysStrategy reached = tradeKit::GetSysStrategyInfo(31);
    EXPECT_EQ(reached.TypeName, "时间");
    EXPECT_EQ(reached.ValueClass, 0);
    EXPECT_EQ(reached.Reached, 1);
    EXPECT_EQ(reached.ExtraText, "0时:0分:0秒");
    EXPECT_FALSE(reached.SetText.empty());
    const tradeKit::SysStrategy waiting = tradeKit::GetSysStrategyInfo(32);
    if (waiting.Reached == 0) {  // (23:59:59 itself is reached)
        EXPECT_NE(waiting.ExtraText.find("时"), std::string::npos) << waiting.ExtraText;
        EXPECT_EQ(waiting.CurrentText.size(), 5u) << waiting.CurrentText;
    }

    // The trailing take-profit shows the last price and the distance to its trigger once the
    // position is there.
    tradeKit::SysStrategy traced = tradeKit::GetSysStrategyInfo(33);
    EXPECT_EQ(traced.TypeName, "跟踪止盈");
    EXPECT_EQ(traced.ValueClass, 1);
    EXPECT_EQ(traced.CurrentText, "");
    ASSERT_TRUE(BuyRb(1)) << gateway_->Stderr();
    traced = tradeKit::GetSysStrategyInfo(33);
    auto* market = qvGetNode<qvMarket>(NODE_MARKET);
    ASSERT_NE(market, nullptr);
    const int decimals = market->GetPriceDotCount("rb2410");
    const int64_t last = market->GetLastPrice("rb2410");
    const auto* held = dynamic_cast<qvEngine::TraceParam*>(strategy_->GetStrategy(33)->Param.get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(traced.SetText, held->Description(" "));
    EXPECT_EQ(traced.CurrentText, qvEngine::FormatPrice(decimals, last));
    EXPECT_EQ(traced.ExtraText, qvEngine::FormatPrice(decimals, last - (held->PeakPrice - 30)));
    EXPECT_EQ(traced.Reached, 0);

    const tradeKit::SysStrategy alerting = tradeKit::GetSysStrategyInfo(34);
    EXPECT_EQ(alerting.AlertCapable, 1);
    EXPECT_EQ(alerting.Reached, 0);
    EXPECT_EQ(alerting.ValueClass, 3);
    EXPECT_EQ(tradeKit::GetSysStrategyInfo(35).TypeName, "");
    EXPECT_EQ(tradeKit::GetSysStrategyInfo(99).TypeName, "");

    // The alerts of the alert kinds were asked at log-in.
    const std::vector<Json::Value> asked = Bodies(gateway_->Records("frame"), 4013);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0][0].asInt(), 34);
    ASSERT_TRUE(RunLoopUntil([&] {
        std::map<int, tradeKit::StrategyAlertInfo> alerts;
        tradeKit::GetStrategyAlert(alerts);
        return alerts.count(34) == 1 && alerts.at(34).BubbleText == "单笔亏损提醒";
    }));

    tradeKit::StrategyAlertInfo change;
    change.StrategyId = 34;
    change.Delta = 800;
    tradeKit::SetStrategyAlert(change);
    EXPECT_EQ(change.Uid, kStrategiesInvestor);
    tradeKit::DelStrategyAlert({34});
    ASSERT_TRUE(RunLoopUntil([&] { return Prompts().size() == 2; })) << gateway_->Stderr();
    EXPECT_EQ(Prompts()[0], "设置策略预警失败, 原因:\n预警服务暂停");
    EXPECT_EQ(Prompts()[1], "删除策略预警失败, 原因:\n预警服务暂停");
}

// A triggered trailing leg of a position is asked for its peak on the 2000 ms timer (a peak above
// 2^31 included) and raised by the quotes; a query left unanswered lets the leg be asked again.
TEST_F(TradeKitStrategiesE2E, TrailingPeaksAreAskedOnTheTimerAndRaisedByQuotes) {
    constexpr int64_t kPeak = 3000000000;
    Json::Value seed;
    Json::Value peak(Json::arrayValue);
    for (const Json::Value& v : {Json::Value(kStrategiesInvestor), Json::Value("rb2410"),
                                 Json::Value(1), Json::Value(1), Json::Value(2), Json::Value(),
                                 Json::Value(Json::Int64(kPeak)), Json::Value(1700000000)}) {
        peak.append(v);
    }
    seed["peaks"].append(peak);
    ASSERT_NO_FATAL_FAILURE(LogInThroughOwnGateway(
        {"--strategy-seed", WriteSeed(seed), "--strategy-script", "4007=hold"}));
    // The first peak query is never answered: it ends at the command time-out, before the timer
    // asks again.
    hostLib::CommandMgr::Instance()->SetTimeout(1000);
    ASSERT_TRUE(BuyRb(1)) << gateway_->Stderr();

    // A trailing stop-loss on the position (fired as soon as it is set).
    qvEngine::RefPtr<WinlossStrategy> leg = new WinlossStrategy;
    leg->Type = 1;
    leg->Value = 50;
    qvEngine::RefPtr<qvEngine::SSubmitInfo> edit = new qvEngine::SSubmitInfo;
    edit->Initiator = kStrategiesInvestor;
    edit->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY);
    edit->Kind = qvEngine::SK_STRATEGY;
    edit->SubKind = 3;
    edit->StopLoss = leg;
    ASSERT_EQ(trader_->SubmitOperate(edit.get(), nullptr), CMD_RET_SENT);
    qvEngine::RefPtr<WinlossStrategy> held;
    auto heldLeg = [&] {
        qvEngine::RefPtr<WinlossStrategy> takeProfit;
        trader_->FindWinlossStrategies(kStrategiesInvestor, PositionLegsKey{edit->Pos, ""},
                                       takeProfit, held);
        return held;
    };
    ASSERT_TRUE(RunLoopUntil([&] { return heldLeg() != nullptr; })) << gateway_->Stderr();
    EXPECT_EQ(held->Triggered, 1);

    tradeKit::StrategyBusiness* business = tradeKit::StrategyBusinessIfCreated();
    ASSERT_NE(business, nullptr);
    EXPECT_NE(business->PeakTimer(), 0u);
    ASSERT_TRUE(
        RunLoopUntil([&] { return heldLeg()->PeakPrice == kPeak; }, std::chrono::seconds(20)))
        << gateway_->Stderr();
    EXPECT_EQ(held->PeakState, 2);
    EXPECT_EQ(held->PeakTime, 1700000000u);
    EXPECT_EQ(Bodies(gateway_->Records("frame"), 4007).size(), 2u);
    // Nothing more to ask: the timer stops.
    EXPECT_TRUE(RunLoopUntil([&] { return business->PeakTimer() == 0; }, std::chrono::seconds(10)));

    // Quotes: the batch's highest real-time price raises the long position's peak.
    std::vector<qvEngine::RefPtr<SMarketInfo>> ticks;
    for (const auto& [type, price] :
         {std::pair{MARKET_INFO_REALTIME, kPeak + 7}, std::pair{MARKET_INFO_RECENT, kPeak + 90},
          std::pair{MARKET_INFO_REALTIME, kPeak - 4}}) {
        qvEngine::RefPtr<SMarketInfo> tick = new SMarketInfo;
        tick->Type = type;
        tick->Code = "rb2410";
        tick->LastPrice = price;
        ticks.push_back(tick);
    }
    auto* market = qvGetNode<qvMarket>(NODE_MARKET);
    ASSERT_NE(market, nullptr);
    market->AddMarketInfos(ticks);
    market->Lock(0);
    market->NotifyRealTimeMarkets();
    market->Unlock();
    EXPECT_EQ(held->PeakPrice, kPeak + 7);
    EXPECT_NE(held->PeakTime, 1700000000u);
}

}  // namespace
