// The trader node's gateway session as the trading library runs it: the time, network,
// client-base and trader plug-ins loaded through the registry; the authentication (1001) against
// the simulated authentication server; the trade link to the simulated gateway, which knows the
// issued session from the authentication server; then the gateway authentication (9) and the
// heartbeat mode (13) over RC4-enciphered frames.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "GatewayLogIn.h"
#include "LoopWait.h"
#include "Recorders.h"
#include "TraderSuite.h"
#include "TradingMarket.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/FeedbackParam.h"
#include "qvEngine/trade/CapitalRecords.h"
#include "qvEngine/trade/OrderRecords.h"
#include "qvEngine/trade/QueryResults.h"

using qvsim::CSimProcess;
using qvsim::FeedbackRecorder;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

constexpr int kInvestorId = 880001;
constexpr char kSessionKey[] = "sk-trader-e2e";
class TraderE2E : public qvsim::TraderSuite {
protected:
    void TearDown() override {
        network_->CloseTradeServer();
        network_->CloseAuthServer();
        gateway_.reset();
        auth_.reset();
    }

    // The authentication server and a gateway with gatewayArgs, sharing the issued sessions; logs
    // in and connects the trade link as the trading library does after a passed authentication.
    void LogInAndConnect(const Strings& gatewayArgs) {
        const std::string sessions =
            suite_->Folder() + "/sessions-" + std::to_string(++runs_) + ".jsonl";
        qvsim::LogInTrader({sessions, kInvestorId, kSessionKey, gatewayArgs, {}}, messages_,
                           &gateway_, &auth_);
    }

    // LogInAndConnect, then the gateway authentication passed.
    void LogInAndAuthenticate(const Strings& gatewayArgs) {
        ASSERT_NO_FATAL_FAILURE(LogInAndConnect(gatewayArgs));
        qvsim::AuthenticateGateway(*gateway_);
    }

    static bool WaitHeard(const FeedbackRecorder& observer, size_t count = 1) {
        return RunLoopUntil([&] { return observer.got.size() >= count; });
    }

    static int runs_;
    std::unique_ptr<CSimProcess> gateway_;
    std::unique_ptr<CSimProcess> auth_;
    qvsim::LinkMessages messages_;
};

int TraderE2E::runs_ = 0;

TEST_F(TraderE2E, GatewayAuthenticationAndHeartbeatModeTravelInRc4FramesWithTheSession) {
    LogInAndConnect({});
    FeedbackRecorder observer;
    ASSERT_EQ(trader_->AuthenticateGateway(&observer), CMD_RET_SENT);
    ASSERT_TRUE(WaitHeard(observer)) << gateway_->Stderr();
    EXPECT_EQ(observer.got[0].code, 9);
    EXPECT_EQ(observer.got[0].result, 0);

    ASSERT_EQ(trader_->SetHeartbeatMode(&observer), CMD_RET_SENT);
    ASSERT_TRUE(WaitHeard(observer, 2));
    EXPECT_EQ(observer.got[1].code, 13);
    EXPECT_EQ(observer.got[1].result, 0);

    // What the gateway read: RC4-flagged frames on the routes of the two commands, each header
    // naming the session the authentication server issued.
    const std::vector<Json::Value> frames = gateway_->Records("frame");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]["type"].asInt(), 101);
    EXPECT_EQ(frames[1]["type"].asInt(), 13);
    for (const Json::Value& frame : frames) {
        EXPECT_EQ(frame["flags"].asInt() & 2, 2);
        EXPECT_EQ(frame["investor_id"].asInt(), kInvestorId);
        EXPECT_EQ(frame["answer"].asString(), "passed") << frame.toStyledString();
        EXPECT_FALSE(frame.isMember("errors")) << frame.toStyledString();
    }
}

TEST_F(TraderE2E, ARefusalsServerTextReachesTheObservers) {
    LogInAndConnect({"--auth-answer", "refuse", "--refuse-text", "交易网关维护中"});
    FeedbackRecorder first;
    FeedbackRecorder second;
    ASSERT_EQ(trader_->AuthenticateGateway(&first), CMD_RET_SENT);
    ASSERT_TRUE(WaitHeard(first)) << gateway_->Stderr();
    EXPECT_EQ(first.got[0].code, 9);
    EXPECT_EQ(first.got[0].result, 1);
    EXPECT_EQ(first.got[0].text, "交易网关维护中");

    // A command whose header names no authenticated session is refused with the gateway's text.
    ASSERT_EQ(trader_->SetHeartbeatMode(&second), CMD_RET_SENT);
    ASSERT_TRUE(WaitHeard(second));
    EXPECT_EQ(second.got[0].code, 13);
    EXPECT_EQ(second.got[0].result, 1);
    EXPECT_EQ(second.got[0].text, "交易网关尚未认证");
}

// Runs once the command manager ends the waiting commands of a link that closes; until then they
// end only by their answer time-out.
TEST_F(TraderE2E, TheGatewayDroppingTheLinkEndsEveryWaitingCommandAtOnce) {
    // The gateway answers the authentication, keeps three heartbeat-mode commands unanswered and
    // then closes the link.
    ASSERT_NO_FATAL_FAILURE(LogInAndAuthenticate({"--hold", "13", "--close-after", "4"}));

    FeedbackRecorder waiting[3];
    for (FeedbackRecorder& observer : waiting) {
        ASSERT_EQ(trader_->SetHeartbeatMode(&observer), CMD_RET_SENT);
    }
    ASSERT_TRUE(messages_.WaitFor(MSG_LINK_TRADE, LINK_CLOSED));
    // Far sooner than the answer time-out (20 s), each waiting command has ended as a failure that
    // names the link.
    const auto closedAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunLoopUntil([&] {
        return !waiting[0].got.empty() && !waiting[1].got.empty() && !waiting[2].got.empty();
    }));
    for (const FeedbackRecorder& observer : waiting) {
        ASSERT_EQ(observer.got.size(), 1u);
        EXPECT_EQ(observer.got[0].code, 13);
        EXPECT_EQ(observer.got[0].result, 1);
        EXPECT_EQ(observer.got[0].text.rfind(hostLib::kLinkLostText, 0), 0u)
            << observer.got[0].text;
    }
    // Half the answer time-out: a loaded machine is slow, but not by that much.
    EXPECT_LT(std::chrono::steady_clock::now() - closedAt,
              std::chrono::milliseconds(kAnswerTimeoutMs / 2));
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
}

// -- order entry ------------------------------------------------------------------------------

using qvsim::TextRecorder;

class ResultRecorder : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    std::vector<qvEngine::RefPtr<FeedbackParam>> got;
};

// Keeps the order and trade returns the gateway pushes (the trader node reads them once its
// return processing lands; here the test reads them beside it).
class PushRecorder : public hostLib::ICommand {
public:
    int ProcessFeedback(Json::Value& push) override {
        got.push_back(push);
        return 2;
    }
    void BuildRequest() override {}
    std::string GetDescription() override { return "test: order and trade returns"; }

    // The first order return of the request with that status.
    const Json::Value* OrderReturn(const std::string& requestId, int status) const {
        for (const Json::Value& push : got) {
            if (push[0].asInt() == 3003 && push[1]["request_id"].asString() == requestId &&
                push[1]["order_status"].asInt() == status) {
                return &push;
            }
        }
        return nullptr;
    }

    std::vector<Json::Value> got;
};

// The recorder of the pushes, registered with the suite's command manager on first use.
PushRecorder& Pushes() {
    static qvEngine::RefPtr<PushRecorder> recorder;
    static hostLib::CommandMgr* registered = nullptr;
    if (registered != hostLib::CommandMgr::Instance()) {
        recorder = new PushRecorder;
        registered = hostLib::CommandMgr::Instance();
        registered->Reg4Processor({3000, 3000}, recorder.get());
        registered->Reg4Processor({3003, 3003}, recorder.get());
    }
    return *recorder;
}

qvEngine::RefPtr<qvEngine::SSubmitInfo> OpenOrder() {
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info = new qvEngine::SSubmitInfo;
    info->Initiator = kInvestorId;
    info->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY);
    info->VolTotalOriginal = 2;
    info->Price = 3500;
    return info;
}

// Waits for the order return and gives the order id it carries.
std::string WaitOrderReturn(const std::string& requestId, int status) {
    const PushRecorder& pushes = Pushes();
    if (!RunLoopUntil([&] { return pushes.OrderReturn(requestId, status) != nullptr; })) {
        return std::string();
    }
    return std::to_string((*pushes.OrderReturn(requestId, status))[1]["id"].asInt64());
}

bool WaitAnswered() {
    return RunLoopUntil([] { return hostLib::CommandMgr::Instance()->PendingCount() == 0; });
}

TEST_F(TraderE2E, OrderAnOrderAndItsCancellationReachTheGatewayAndItsAnswersComeBack) {
    Pushes().got.clear();
    ASSERT_NO_FATAL_FAILURE(LogInAndAuthenticate({"--fill", "never"}));
    TextRecorder texts;
    qvEngine::RefPtr<qvEngine::SSubmitInfo> order = OpenOrder();
    ASSERT_EQ(trader_->SubmitOperate(order.get(), &texts), CMD_RET_SENT);
    ASSERT_NE(trader_->FindSubmitInfo(kInvestorId, order->RequestId), nullptr);
    const std::string id = WaitOrderReturn(order->RequestId, 2);
    ASSERT_FALSE(id.empty()) << gateway_->Stderr();
    ASSERT_TRUE(WaitAnswered());
    EXPECT_GT(std::stoll(id), int64_t{1} << 32);  // the gateway's order ids need 64 bits

    // What the gateway read: the order as a 2001 body (recorded once answered).
    ASSERT_TRUE(RunLoopUntil([&] { return gateway_->Records("frame").size() == 2; }));
    const std::vector<Json::Value> frames = gateway_->Records("frame");
    ASSERT_EQ(frames.size(), 2u);
    const Json::Value& sent = frames[1]["json"];
    EXPECT_EQ(sent[0].asInt(), 2001);
    EXPECT_EQ(sent[3]["request_id"].asString(), order->RequestId);
    EXPECT_EQ(sent[3]["price"].asInt(), 3500);
    EXPECT_EQ(frames[1]["answer"].asString(), "passed");

    // The cancellation: the gateway cancels the order; a second one is refused with its text.
    qvEngine::RefPtr<qvEngine::SSubmitInfo> cancel = OpenOrder();
    cancel->OffsetFlag = qvEngine::OP_CANCEL;
    cancel->EntryOrderRef = id;
    ASSERT_EQ(trader_->SubmitOperate(cancel.get(), &texts), CMD_RET_SENT);
    EXPECT_FALSE(WaitOrderReturn(order->RequestId, 6).empty());
    ASSERT_TRUE(WaitAnswered());
    EXPECT_TRUE(texts.got.empty());
    ASSERT_EQ(trader_->SubmitOperate(cancel.get(), &texts), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !texts.got.empty(); }));
    EXPECT_EQ(texts.got, Strings{"撤单失败\n单号:" + id + "\n原因:委托已完成, 无法撤单"});
}

TEST_F(TraderE2E, OrderPendingOrdersAreCancelledAndLeaveTheStore) {
    Pushes().got.clear();
    ASSERT_NO_FATAL_FAILURE(LogInAndAuthenticate({"--fill", "never"}));
    qvEngine::RefPtr<qvEngine::SSubmitInfo> order = OpenOrder();
    ASSERT_EQ(trader_->SubmitOperate(order.get(), nullptr), CMD_RET_SENT);
    const std::string id = WaitOrderReturn(order->RequestId, 2);
    ASSERT_FALSE(id.empty()) << gateway_->Stderr();
    ASSERT_TRUE(WaitAnswered());

    ResultRecorder results;
    ASSERT_EQ(trader_->CancelPendingOrders({id, "77"}, &results), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !results.got.empty(); })) << gateway_->Stderr();
    auto* result = dynamic_cast<CancelPendingOrderParam*>(results.got[0].get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Error, 1);  // 77 is no order
    EXPECT_EQ(result->Failed, (std::map<std::string, std::string>{{"77", "委托不存在"}}));
    EXPECT_EQ(trader_->FindSubmitInfo(kInvestorId, order->RequestId), nullptr);
    EXPECT_NE(Pushes().OrderReturn(order->RequestId, 6), nullptr);
}

TEST_F(TraderE2E, OrderARefusedOrderReachesTheObserverWithTheGatewaysText) {
    Pushes().got.clear();
    ASSERT_NO_FATAL_FAILURE(LogInAndAuthenticate({"--refuse", "2001=资金不足"}));
    TextRecorder texts;
    qvEngine::RefPtr<qvEngine::SSubmitInfo> order = OpenOrder();
    ASSERT_EQ(trader_->SubmitOperate(order.get(), &texts), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !texts.got.empty(); })) << gateway_->Stderr();
    ASSERT_EQ(texts.got.size(), 1u);
    EXPECT_EQ(texts.got[0].rfind("下单: 买入 RB2410 ", 0), 0u) << texts.got[0];
    const std::string tail = "\r\n\r\n失败！原因: 资金不足";
    EXPECT_EQ(texts.got[0].substr(texts.got[0].size() - tail.size()), tail);
    EXPECT_EQ(trader_->FindSubmitInfo(kInvestorId, order->RequestId), nullptr);
    EXPECT_TRUE(Pushes().got.empty());
}

// -- returns and account queries ------------------------------------------------------------

// The first trade return of the request, or null.
// Every simulated gateway numbers its fills from the start, and the trader node drops a fill whose
// contract number it holds: each scenario starts with empty stores.
void ClearStores(qvTrader* trader) {
    trader->GetPositionInfosMap().clear();
    trader->GetSubmitInfosMap().clear();
    trader->GetTradedInfosMap().clear();
}

const Json::Value* TradeReturn(const std::string& requestId) {
    for (const Json::Value& push : Pushes().got) {
        if (push[0].asInt() == 3000 && push[1]["request_id"].asString() == requestId) {
            return &push;
        }
    }
    return nullptr;
}

// Open 5 at 3500 of which the exchange fills 3, close 2 of that named lot at 3520, cancel the rest:
// the trader node's stores and the gateway's capital answer equal a table by hand. Margin
// 3500 x 10 x 3 x 0.1 = 10500.00, a third of it (3500.00) stays with the last lot; commission 5.00
// a lot; the close gains (3520 - 3500) x 10 x 2 = 400.00.
TEST_F(TraderE2E, ReturnsOpenFillCloseNamedLotsCancelAndTheCapitalAgree) {
    ScopedFakeMarket market;  // the instruments' units and decimals, for the profit of a close
    AddTradingInstruments(market.node());
    ClearStores(trader_);
    Pushes().got.clear();
    ASSERT_NO_FATAL_FAILURE(LogInAndAuthenticate({"--fill", "partial", "--fill-lots", "3"}));

    qvEngine::RefPtr<qvEngine::SSubmitInfo> open = OpenOrder();
    open->VolTotalOriginal = 5;
    ASSERT_EQ(trader_->SubmitOperate(open.get(), nullptr), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return TradeReturn(open->RequestId) != nullptr; }))
        << gateway_->Stderr();
    const std::string id = std::to_string((*TradeReturn(open->RequestId))[1]["order_id"].asInt64());
    const std::string lot = (*TradeReturn(open->RequestId))[1]["contract_no"].asString();
    ASSERT_TRUE(WaitAnswered());

    qvEngine::RefPtr<qvEngine::SSubmitInfo> close = OpenOrder();
    close->OffsetFlag = qvEngine::OP_CLOSE;
    close->VolTotalOriginal = 2;
    close->Price = 3520;
    close->EntryTradeRef = lot;
    ASSERT_EQ(trader_->SubmitOperate(close.get(), nullptr), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return TradeReturn(close->RequestId) != nullptr; }))
        << gateway_->Stderr();
    ASSERT_TRUE(WaitAnswered());

    qvEngine::RefPtr<qvEngine::SSubmitInfo> cancel = OpenOrder();
    cancel->OffsetFlag = qvEngine::OP_CANCEL;
    cancel->EntryOrderRef = id;
    ASSERT_EQ(trader_->SubmitOperate(cancel.get(), nullptr), CMD_RET_SENT);
    ASSERT_FALSE(WaitOrderReturn(open->RequestId, 6).empty()) << gateway_->Stderr();
    ASSERT_TRUE(WaitAnswered());

    // Positions and lots.
    const qvEngine::SPos longToday("rb2410", qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION);
    const qvEngine::SPositionInfo* position = trader_->FindPositionInfo(kInvestorId, longToday);
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->Details.size(), 1u);
    EXPECT_EQ(position->Details[0].ContractNo, lot);
    EXPECT_EQ(position->Details[0].Volume, 1u);
    EXPECT_EQ(position->Details[0].FrozenVolume, 0);
    EXPECT_EQ(position->Details[0].Margin, 350000);
    EXPECT_EQ(position->Details[0].Commission, 500);
    EXPECT_EQ(position->Details[0].OrderId, id);
    EXPECT_EQ(position->FrozenVolume, 0);
    // Orders: the filled close and the cancelled open leave the store.
    EXPECT_EQ(trader_->FindSubmitInfo(kInvestorId, open->RequestId), nullptr);
    EXPECT_EQ(trader_->FindSubmitInfo(kInvestorId, close->RequestId), nullptr);
    // Fills.
    struct Fill {
        int type, volume;
        int64_t price, margin, commission, win;
    };
    const Fill expected[] = {{1, 3, 3500, 1050000, 1500, 0}, {2, 2, 3520, 700000, 1000, 40000}};
    const qvEngine::TradedInfos& fills = trader_->GetTradedInfos(kInvestorId);
    ASSERT_EQ(fills.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const qvEngine::STradedInfo& fill = *fills.GetAt(i);
        EXPECT_EQ(fill.Type, expected[i].type) << i;
        EXPECT_EQ(fill.Volume, expected[i].volume) << i;
        EXPECT_EQ(fill.Price, expected[i].price) << i;
        EXPECT_EQ(fill.Margin, expected[i].margin) << i;
        EXPECT_EQ(fill.Commission, expected[i].commission) << i;
        EXPECT_EQ(fill.WinByExit, expected[i].win) << i;
    }

    // The gateway's capital answer: 1,000,000.00 + 400.00 - 25.00, less 3500.00 of margin.
    ResultRecorder results;
    ASSERT_EQ(trader_->QueryCapital(kInvestorId, &results), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !results.got.empty(); })) << gateway_->Stderr();
    auto* capital = dynamic_cast<CapitalParam*>(results.got[0].get());
    ASSERT_NE(capital, nullptr);
    ASSERT_EQ(capital->Capitals.size(), 1u);
    const SCapitalParam& money = *capital->Capitals.begin()->second;
    EXPECT_EQ(money.Margin, 350000);
    EXPECT_EQ(money.Commission, 2500);
    EXPECT_EQ(money.CloseProfit, 40000);
    EXPECT_EQ(money.TotalCapital, 100037500);
    EXPECT_EQ(money.ExpendableFund, 99687500);
}

// On an exchange that nets, a buy of 5 at 69.90 against 3 short lots sold at 70.00 closes the three
// and opens 2 long: the short position goes, a long one of 2 stays. Margin 70.00 x 1000 x 3 x 0.1 =
// 21000.00 USD, of the long lots 69.90 x 1000 x 2 x 0.1 = 13980.00; commission 5.00 a lot; the
// close gains 0.10 x 1000 x 3 = 300.00.
TEST_F(TraderE2E, ReturnsAForeignBuyNetsAgainstShortLots) {
    ScopedFakeMarket market;
    AddTradingInstruments(market.node());
    ClearStores(trader_);
    Pushes().got.clear();
    ASSERT_NO_FATAL_FAILURE(LogInAndAuthenticate({}));

    qvEngine::RefPtr<qvEngine::SSubmitInfo> sell = OpenOrder();
    sell->Pos = qvEngine::SPos("cl2412", qvEngine::TD_SELL);
    sell->VolTotalOriginal = 3;
    sell->Price = 7000;
    ASSERT_EQ(trader_->SubmitOperate(sell.get(), nullptr), CMD_RET_SENT);
    ASSERT_FALSE(WaitOrderReturn(sell->RequestId, 5).empty()) << gateway_->Stderr();
    ASSERT_TRUE(WaitAnswered());
    qvEngine::RefPtr<qvEngine::SSubmitInfo> buy = OpenOrder();
    buy->Pos = qvEngine::SPos("cl2412", qvEngine::TD_BUY);
    buy->VolTotalOriginal = 5;
    buy->Price = 6990;
    ASSERT_EQ(trader_->SubmitOperate(buy.get(), nullptr), CMD_RET_SENT);
    ASSERT_FALSE(WaitOrderReturn(buy->RequestId, 5).empty()) << gateway_->Stderr();
    ASSERT_TRUE(WaitAnswered());

    EXPECT_EQ(trader_->FindPositionInfo(kInvestorId, qvEngine::SPos("cl2412", qvEngine::TD_SELL)),
              nullptr);
    const qvEngine::SPositionInfo* longs =
        trader_->FindPositionInfo(kInvestorId, qvEngine::SPos("cl2412", qvEngine::TD_BUY));
    ASSERT_NE(longs, nullptr);
    EXPECT_EQ(longs->Volume(), 2u);
    EXPECT_EQ(longs->FrozenVolume, 0);
    EXPECT_EQ(trader_->FindSubmitInfo(kInvestorId, sell->RequestId), nullptr);
    EXPECT_EQ(trader_->FindSubmitInfo(kInvestorId, buy->RequestId), nullptr);
    struct Fill {
        int volume;
        int64_t price, margin, commission;
    };
    const Fill expected[] = {{3, 7000, 2100000, 1500}, {5, 6990, 3498000, 2500}};
    const qvEngine::TradedInfos& fills = trader_->GetTradedInfos(kInvestorId);
    ASSERT_EQ(fills.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const qvEngine::STradedInfo& fill = *fills.GetAt(i);
        EXPECT_EQ(fill.Volume, expected[i].volume) << i;
        EXPECT_EQ(fill.Price, expected[i].price) << i;
        EXPECT_EQ(fill.Margin, expected[i].margin) << i;  // released 21000.00 and taken 13980.00
        EXPECT_EQ(fill.Commission, expected[i].commission) << i;
    }

    ResultRecorder results;
    ASSERT_EQ(trader_->QueryCapital(kInvestorId, &results), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !results.got.empty(); })) << gateway_->Stderr();
    auto* capital = dynamic_cast<CapitalParam*>(results.got[0].get());
    ASSERT_NE(capital, nullptr);
    ASSERT_EQ(capital->Capitals.size(), 2u);  // CNY untouched, USD
    const SCapitalParam* usd = nullptr;
    for (const auto& [currency, money] : capital->Capitals) {
        if (money->CurrencyText == "USD") {
            usd = money.get();
        }
    }
    ASSERT_NE(usd, nullptr);
    EXPECT_EQ(usd->Margin, 1398000);
    EXPECT_EQ(usd->Commission, 4000);
    EXPECT_EQ(usd->CloseProfit, 30000);
    EXPECT_EQ(usd->TotalCapital, 26000);
    EXPECT_EQ(usd->ExpendableFund, 26000 - 1398000);
}

}  // namespace
