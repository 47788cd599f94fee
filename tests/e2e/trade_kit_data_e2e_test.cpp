// The trading library's read side against the simulated broker: the history queries with their
// listeners, Sync, the trade-data listener, and the quote subscriptions as the market server sees
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "TradeKit/MarketData.h"
#include "TradeKit/OrderEntry.h"
#include "TradeKit/TradeData.h"
#include "TradeKit/TradeQueries.h"
#include "TradeKitSession.h"
#include "host/LibraryObjects.h"
#include "hostLib/Currency.h"
#include "market/RTMarketStub.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

using qvsim::RunLoopUntil;

namespace {

constexpr int kInvestor = 1000;  // the authentication server's investor of a new account
constexpr auto kWait = std::chrono::seconds(30);

std::vector<std::string> g_prompts;
void OnPrompt(const char* text) {
    g_prompts.emplace_back(text);
}

class OrderRows : public tradeKit::IOrderQueryListener {
public:
    void OnQueryOrder(std::vector<tradeKit::HistoryOrder> rows) override { calls.push_back(rows); }
    std::vector<std::vector<tradeKit::HistoryOrder>> calls;
};
class DealRows : public tradeKit::IDealQueryListener {
public:
    void OnQueryDeal(std::vector<tradeKit::Deal> rows) override { calls.push_back(rows); }
    std::vector<std::vector<tradeKit::Deal>> calls;
};
class CashRows : public tradeKit::ICashIOQueryListener {
public:
    void OnQueryCashIO(std::vector<tradeKit::CashIORecord> rows) override { calls.push_back(rows); }
    std::vector<std::vector<tradeKit::CashIORecord>> calls;
};
class Kinds : public tradeKit::ISyncInfoListener {
public:
    void OnSyncInfo(int kind) override { got.insert(kind); }
    std::set<int> got;
};

class TradeKitDataE2E : public qvsim::TradeKitSuite {
protected:
    void SetUp() override {
        TradeKitSuite::SetUp();
        g_prompts.clear();
        tradeKit::SetErrorPromptCallback(OnPrompt);
    }
    void TearDown() override {
        tradeKit::SetErrorPromptCallback(nullptr);
        TradeKitSuite::TearDown();
    }

    // Logs in and waits until the trade data of the investor are loaded.
    void LogIn() {
        ASSERT_NO_FATAL_FAILURE(Init());
        ASSERT_EQ(tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &login_), 1);
        auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
        ASSERT_NE(trader, nullptr);
        // The log-in may run to its end before the loop sees the capital loaded; only a failed
        // end stops the wait early.
        const auto failed = [&] {
            return login_.Ended() && login_.notes.back().State != tradeKit::LOGIN_NOTE_DONE;
        };
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                const auto entry = trader->GetCapitalMap().find(tradeKit::UserId());
                return failed() ||
                       (entry != trader->GetCapitalMap().end() && entry->second.Loaded == 1);
            },
            kWait))
            << broker_->Stderr();
        ASSERT_FALSE(failed()) << testing::PrintToString(login_.notes);
        ASSERT_EQ(tradeKit::UserId(), kInvestor);
    }

    // The requests of a code the server read after the first `skip`, as their code lists ("a,b").
    std::vector<std::string> Requests(const char* server, int code, size_t skip = 0) const {
        std::vector<std::string> found;
        for (const Json::Value& entry : broker_->Records(server, "request")) {
            if (entry["code"].asInt() != code) {
                continue;
            }
            std::string codes;
            const Json::Value& list = code == 507 ? entry["json"][2] : entry["codes"];
            for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
                if (list[i].isString()) {
                    codes += (codes.empty() ? "" : ",") + list[i].asString();
                }
                if (code == 507) {
                    break;  // [code, count]
                }
            }
            found.push_back(codes);
        }
        found.erase(found.begin(), found.begin() + static_cast<long>(std::min(skip, found.size())));
        return found;
    }

    size_t CapitalQueries() const {
        size_t count = 0;
        for (const Json::Value& frame : broker_->Records("trade_gateway", "frame")) {
            const Json::Value& request = frame["json"];
            count += request.isArray() && !request.empty() && request[0].isInt() &&
                             request[0].asInt() == 2012
                         ? 1
                         : 0;
        }
        return count;
    }

    // The investor's positions and the last price of rb2410, for failure messages.
    static std::string PositionsText() {
        std::vector<tradeKit::Position> rows;
        tradeKit::GetPositions(kInvestor, rows);
        std::string out;
        for (const auto& p : rows) {
            out += " " + p.InstrumentId + " sell=" + std::to_string(p.IsSell);
            for (const auto& l : p.Lots) {
                out += " lot " + std::to_string(l.Price) + "x" + std::to_string(l.Volume);
            }
        }
        out += " last=" + std::to_string(tradeKit::GetLastPrice("rb2410"));
        return out;
    }

    qvsim::LoginRecorder login_;
};

TEST_F(TradeKitDataE2E, HistoryQueriesAnswerWithTheRowsOfTheDaysAsked) {
    ASSERT_NO_FATAL_FAILURE(StartBroker({
        "query=--past-day",
        "query=1000:20240103:2:1",
        "query=--past-day",
        "query=1000:20240102:1:2",
        "trade_gateway=--movement",
        "trade_gateway=1000:7:-150000:1704340800:出金",  // 2024-01-04
        "trade_gateway=--movement",
        "trade_gateway=1000:8:900:1700000000:earlier",
    }));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    OrderRows orders;
    OrderRows none;
    DealRows deals;
    CashRows cash;
    tradeKit::QueryOrder(kInvestor, 20240102, 20240104, &orders);
    tradeKit::QueryOrder(kInvestor, 20231201, 20231231, &none);
    tradeKit::QueryDeal(kInvestor, 20240101, 20240102, &deals);
    // From 2024-01-03 12:00 to 2024-01-05 12:00 UTC: the days around the 4th in any time zone.
    tradeKit::QueryCashIO(kInvestor, 1704283200, 1704456000, &cash);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return !orders.calls.empty() && !none.calls.empty() && !deals.calls.empty() &&
                   !cash.calls.empty();
        },
        kWait))
        << broker_->Stderr();
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_EQ(orders.calls.size(), 1u);
    std::vector<std::string> ids;
    for (const tradeKit::HistoryOrder& row : orders.calls[0]) {
        ids.push_back(row.Order.RequestId);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"H20240102-1", "H20240103-1", "H20240103-2"}));
    ASSERT_EQ(none.calls.size(), 1u);
    EXPECT_TRUE(none.calls[0].empty());
    ASSERT_EQ(deals.calls.size(), 1u);
    ASSERT_EQ(deals.calls[0].size(), 2u);
    for (int n = 1; n <= 2; ++n) {
        const tradeKit::Deal& deal = deals.calls[0][static_cast<size_t>(n - 1)];
        EXPECT_EQ(deal.Volume, n);
        EXPECT_EQ(deal.TradeTime, 1704160800 + 60 * n) << "10:0" << n << " of 2024-01-02 at UTC+8";
    }
    ASSERT_EQ(cash.calls.size(), 1u);
    ASSERT_EQ(cash.calls[0].size(), 1u);
    EXPECT_EQ(cash.calls[0][0].Aid, 7u);
    EXPECT_EQ(cash.calls[0][0].Delta, -150000);
    EXPECT_EQ(cash.calls[0][0].Comment, "出金");
    EXPECT_TRUE(g_prompts.empty()) << testing::PrintToString(g_prompts);
}

TEST_F(TradeKitDataE2E, RefusedHistoryQueriesAnswerEmptyAndArePrompted) {
    ASSERT_NO_FATAL_FAILURE(
        StartBroker({"query=--refuse-history", "trade_gateway=--refuse-history"}));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    OrderRows orders;
    DealRows deals;
    CashRows cash;
    tradeKit::QueryOrder(kInvestor, 20240102, 20240104, &orders);
    tradeKit::QueryOrder(kInvestor, 20240102, 20240104, nullptr);
    tradeKit::QueryDeal(kInvestor, 20240101, 20240102, &deals);
    tradeKit::QueryCashIO(kInvestor, 1704283200, 1704456000, &cash);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return !orders.calls.empty() && !deals.calls.empty() && !cash.calls.empty() &&
                   g_prompts.size() >= 4;
        },
        kWait))
        << testing::PrintToString(g_prompts);
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(orders.calls.size(), 1u);
    EXPECT_TRUE(orders.calls[0].empty());
    EXPECT_EQ(deals.calls.size(), 1u);
    EXPECT_TRUE(deals.calls[0].empty());
    EXPECT_EQ(cash.calls.size(), 1u);
    EXPECT_TRUE(cash.calls[0].empty());
    EXPECT_EQ(g_prompts, std::vector<std::string>(4, "历史查询暂停服务"));
}

// The gateway refuses the capital query after the log-in's own load: Sync asks for it again and
// the refusal text reaches the error prompt; the capital loaded before stays.
TEST_F(TradeKitDataE2E, ARefusedCapitalQueryOfSyncIsPrompted) {
    ASSERT_NO_FATAL_FAILURE(StartBroker({"trade_gateway=--refuse-capital"}));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
    ASSERT_NE(trader, nullptr);
    const size_t capitalBefore = CapitalQueries();
    const size_t currencies = trader->GetCapitalMap()[kInvestor].Capitals.size();
    EXPECT_GT(currencies, 0u);
    EXPECT_TRUE(g_prompts.empty()) << testing::PrintToString(g_prompts);
    EXPECT_EQ(tradeKit::Sync(), 1);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return CapitalQueries() > capitalBefore && !g_prompts.empty() &&
                   trader->GetCapitalMap()[kInvestor].Loaded == 1;
        },
        kWait))
        << testing::PrintToString(g_prompts) << broker_->Stderr();
    EXPECT_EQ(g_prompts,
              std::vector<std::string>{"同步数据出错, 原因:查询资金时,资金查询暂停服务\r\n\r\n"
                                       "请再次同步数据或重新登录，若仍有问题请联系客服！"});
    EXPECT_EQ(trader->GetCapitalMap()[kInvestor].Capitals.size(), currencies);
}

// Sync asks the gateway for the capital again; a fill reaches the trade-data listener with the
// order, fill and position kinds and subscribes the position's instrument under account + 4; its
// quote moves the price getters and the capital.
TEST_F(TradeKitDataE2E, SyncFillsAndThePositionsSubscription) {
    // The market server numbers rb2410 as the reference data do and sends a quote at 3500 with
    // five depth levels (bids 3499 down, asks 3501 up) after the subscription and every 200 ms.
    ASSERT_NO_FATAL_FAILURE(
        StartBroker({"market=--instrument", "market=rb2410=101", "market=--levels", "market=5",
                     "market=--quote-interval", "market=200"}));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const size_t capitalBefore = CapitalQueries();
    EXPECT_EQ(tradeKit::Sync(), 1);
    // The reload ends with the capital loaded again; an order placed meanwhile could see its
    // position replaced by the reload's older answer.
    auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
    ASSERT_NE(trader, nullptr);
    EXPECT_TRUE(RunLoopUntil(
        [&] {
            return CapitalQueries() > capitalBefore &&
                   trader->GetCapitalMap()[kInvestor].Loaded == 1;
        },
        kWait));

    Kinds listener;
    tradeKit::Subscribe4TradeInfo(tradeKit::kTradeInfoCapital, &listener);
    Json::Value order;
    ASSERT_TRUE(qvEngine::JsonText::Parse(
        R"({"direction":1,"instrument_id":"rb2410","hedge_flag":1,"volume":1,"price":3400})",
        &order));
    tradeKit::Submit_Output out;
    ASSERT_EQ(tradeKit::Open(order, &out), 1) << testing::PrintToString(g_prompts);
    std::vector<tradeKit::Position> positions;
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            tradeKit::GetPositions(kInvestor, positions);
            return positions.size() == 1 && positions[0].Lots.size() == 1;
        },
        kWait))
        << PositionsText() << broker_->Stderr();
    // The trader node tells every kind with every notice: the order's and the fill's came.
    for (int kind :
         {tradeKit::kTradeInfoOrder, tradeKit::kTradeInfoDeal, tradeKit::kTradeInfoPosition}) {
        EXPECT_EQ(listener.got.count(kind), 1u) << kind;
    }
    tradeKit::RTMarketStub* stub = tradeKit::RTMarketStubIfCreated();
    ASSERT_NE(stub, nullptr);
    const auto& wanted = stub->Requests();
    ASSERT_EQ(wanted.count(kInvestor + 4), 1u) << PositionsText();
    EXPECT_EQ(wanted.at(kInvestor + 4), std::set<std::string>{"rb2410"});
    EXPECT_TRUE(RunLoopUntil(
        [&] {
            const std::vector<std::string> subscribed = Requests("market", 110);
            return std::find(subscribed.begin(), subscribed.end(), "rb2410") != subscribed.end();
        },
        kWait))
        << testing::PrintToString(Requests("market", 110));

    // The quotes (the live ones at 3500 and the recent ticks) move the prices and the capital; the
    // getters read what the last tick step left, so they agree with each other between steps.
    const int cny = g_CurrencyServer2Local("CNY");
    const tradeKit::PositionLot lot = positions[0].Lots[0];
    const int64_t side = positions[0].IsSell == 1 ? -1 : 1;
    int64_t last = 0;
    EXPECT_TRUE(RunLoopUntil(
        [&] {
            last = tradeKit::GetLastPrice("rb2410");
            // 10 per point, in hundredths.
            return last > 0 && tradeKit::GetFloatWinCap(cny) == side * (last - lot.Price) * 1000;
        },
        kWait))
        << tradeKit::GetFloatWinCap(cny) << PositionsText();
    EXPECT_TRUE(RunLoopUntil([] { return tradeKit::GetLastPrice("rb2410") == 3500; }, kWait));
    EXPECT_EQ(tradeKit::GetFloatWinCap(cny), side * (3500 - lot.Price) * 1000);
    EXPECT_EQ(tradeKit::GetBidPrice("rb2410", 1), 3499);
    EXPECT_EQ(tradeKit::GetBidPrice("rb2410", 5), 3495);
    EXPECT_EQ(tradeKit::GetAskPrice("rb2410", 1), 3501);
    EXPECT_EQ(tradeKit::GetAskPrice("rb2410", 5), 3505);
}

// Two requesters' changes within one second reach the market server as one unsubscription, one
// recent-tick request and one subscription of the difference of the wanted union.
TEST_F(TradeKitDataE2E, OneBurstOfTwoRequestersIsOneChangeAtTheServer) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // What the log-in itself asked of the market server stays out of the counts.
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(1500));
    const size_t sub = Requests("market", 110).size();
    const size_t unsub = Requests("market", 111).size();
    const size_t recent = Requests("market", 507).size();
    tradeKit::SubSpecMarket(std::set<std::string>{"ag2406", "cl2405"}, 1);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return Requests("market", 110, sub).size() == 1 &&
                   Requests("market", 507, recent).size() == 2;
        },
        kWait))
        << broker_->Stderr();
    EXPECT_EQ(Requests("market", 110, sub), std::vector<std::string>{"ag2406,cl2405"});

    tradeKit::SubSpecMarket(std::set<std::string>{"ag2406"}, 1);  // cl2405 is no longer wanted
    tradeKit::SubSpecMarket("rb2410", 2);
    tradeKit::SubSpecMarket(std::set<std::string>{"rb2410", "ag2406"}, 2);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return Requests("market", 110, sub).size() == 2 &&
                   Requests("market", 111, unsub).size() == 1 &&
                   Requests("market", 507, recent).size() == 3;
        },
        kWait))
        << broker_->Stderr();
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(Requests("market", 110, sub), (std::vector<std::string>{"ag2406,cl2405", "rb2410"}));
    EXPECT_EQ(Requests("market", 111, unsub), std::vector<std::string>{"cl2405"});
    const std::vector<std::string> recentAfter = Requests("market", 507, recent);
    EXPECT_EQ(recentAfter.size(), 3u);
    EXPECT_EQ(recentAfter.back(), "rb2410");
}

}  // namespace
