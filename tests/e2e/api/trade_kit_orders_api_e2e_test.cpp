// The order round trip through the trading library's exported calls against the simulated broker:
// an order with stop legs opened, its order and trade returns, the positions, orders, fills and
// capital the UI module reads afterwards agreeing with the simulated gateway's order book, quotes
// moving the floating profit, and the close that flattens the position.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "TradeKit/MarketData.h"
#include "TradeKit/ModuleHost.h"
#include "TradeKitApi.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/TradeEnums.h"

using qvsim::RunLoopUntil;

namespace {

constexpr char kOrdersInstrument[] = "rb2410";  // SHFE: 10 per lot, prices without decimals
constexpr int kMultiplier = 10;
constexpr int64_t kClosePrice = 3500;

class TradeKitOrdersApiE2E : public qvsim::TradeKitApiSuite {
protected:
    // The request body of the gateway's first command of a code from this run.
    Json::Value FirstRequest(int code) const {
        for (const Json::Value& frame : broker_->Records("trade_gateway", "frame")) {
            const Json::Value& request = frame["json"];
            if (request.isArray() && request.size() > 3 && request[0] == code) {
                return request[3];
            }
        }
        return Json::Value();
    }

    // The base currency's capital figures, after the capital was fetched again from the gateway.
    void SyncCapital(qvsim::SyncRecorder& sync) {
        const size_t before = sync.Count(tradeKit::kTradeInfoCapital);
        EXPECT_EQ(tradeKit::Sync(), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return sync.Count(tradeKit::kTradeInfoCapital) > before; },
                                 std::chrono::seconds(20)))
            << broker_->Stderr();
    }

    int Currency() {
        std::set<int> currencies;
        tradeKit::GetCurrencies(currencies);
        EXPECT_EQ(currencies.size(), 1u);
        return currencies.empty() ? -1 : *currencies.begin();
    }
};

TEST_F(TradeKitOrdersApiE2E, AnOrderWithLegsRoundTripsAndTheCloseFlattensIt) {
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
    const int user = tradeKit::UserId();
    qvsim::SyncRecorder sync;
    tradeKit::Subscribe4TradeInfo(tradeKit::kTradeInfoCapital | tradeKit::kTradeInfoPosition |
                                      tradeKit::kTradeInfoOrder | tradeKit::kTradeInfoDeal,
                                  &sync);
    const int currency = Currency();

    // A buy of two lots below the market, with a fixed stop-loss and take-profit leg.
    const int64_t openPrice = 3450;
    Json::Value order = OrderObject(0, kOrdersInstrument, 2, openPrice);
    order["cond_type"] = 1;
    order["down_type"] = 1;
    order["down_level"] = 3400;
    order["down_price"] = Json::Value(Json::arrayValue);
    order["down_price"].append(0);
    order["down_price"].append(0);
    order["up_type"] = 1;
    order["up_level"] = 3600;
    order["up_price"] = order["down_price"];
    tradeKit::Submit_Output out;
    ASSERT_EQ(tradeKit::Open(order, &out), 1) << testing::PrintToString(errors_);
    EXPECT_FALSE(out.RequestId.empty());
    ASSERT_EQ(confirms_.size(), 1u);
    EXPECT_EQ(confirms_[0].Kind, tradeKit::CONFIRM_OPEN);
    EXPECT_EQ(confirms_[0].InstrumentId, kOrdersInstrument);
    EXPECT_EQ(confirms_[0].IsSell, 0);
    EXPECT_EQ(confirms_[0].Price, openPrice);
    EXPECT_EQ(confirms_[0].Volume, 2);

    // The returns: the position of two lots, the fills, every kind told to the listener.
    ASSERT_TRUE(RunLoopUntil([&] {
        const tradeKit::Position* position = FindPosition(kOrdersInstrument, 0);
        return position != nullptr && position->Volume() == 2;
    })) << broker_->Stderr();
    ASSERT_TRUE(RunLoopUntil([&] { return sync.Count(tradeKit::kTradeInfoDeal) > 0; }));
    for (int kind : {tradeKit::kTradeInfoPosition, tradeKit::kTradeInfoOrder}) {
        EXPECT_GT(sync.Count(kind), 0u) << kind;
    }
    // The legs went out with the order.
    ASSERT_TRUE(RunLoopUntil([&] { return FirstRequest(2001).isObject(); }));
    const Json::Value request = FirstRequest(2001);
    EXPECT_TRUE(request.isMember("down_level") && request.isMember("up_level")) << request;

    // What the UI reads agrees with the gateway's book.
    Json::Value book = qvsim::ReadOrderBook(broker_->RunFile("order_book.json"), user);
    ASSERT_EQ(book["lots"].size(),
              static_cast<Json::ArrayIndex>(FindPosition(kOrdersInstrument, 0)->Lots.size()))
        << book;
    const tradeKit::Position position = *FindPosition(kOrdersInstrument, 0);
    int64_t lotMargins = 0;
    int64_t lotCommissions = 0;
    for (Json::ArrayIndex k = 0; k < book["lots"].size(); ++k) {
        const Json::Value& lot = book["lots"][k];
        EXPECT_EQ(position.Lots[k].Price, lot["price"].asInt64());
        EXPECT_EQ(position.Lots[k].Volume, lot["volume"].asInt());
        lotMargins += lot["margin"].asInt64();
        lotCommissions += lot["commission"].asInt64();
    }
    EXPECT_DOUBLE_EQ(position.d_Cost(), static_cast<double>(openPrice));
    EXPECT_EQ(position.Margin, lotMargins);
    EXPECT_EQ(position.Commission, lotCommissions);
    EXPECT_EQ(position.FrozenVolume, 0);
    std::vector<tradeKit::Deal> deals;
    ASSERT_EQ(tradeKit::GetDeals(deals), 1);
    const Json::Value trades = book["trades"];
    ASSERT_EQ(deals.size(), trades.size()) << trades;
    int64_t dealCommissions = 0;
    int dealVolume = 0;
    for (Json::ArrayIndex k = 0; k < trades.size(); ++k) {
        EXPECT_EQ(deals[k].InstrumentId, kOrdersInstrument);
        EXPECT_EQ(deals[k].OffsetKind, 1);
        EXPECT_EQ(deals[k].Price, trades[k]["price"].asInt64());
        EXPECT_EQ(deals[k].Volume, trades[k]["vol_traded"].asInt()) << trades[k];
        EXPECT_EQ(deals[k].Commission, trades[k]["commission"].asInt64());
        EXPECT_EQ(deals[k].OrderLocalId, out.RequestId);
        dealCommissions += deals[k].Commission;
        dealVolume += deals[k].Volume;
    }
    EXPECT_EQ(dealVolume, 2);
    // The filled order is no longer a working one.
    std::vector<tradeKit::Order> orders;
    ASSERT_EQ(tradeKit::GetOrders(user, orders), 1);
    EXPECT_TRUE(orders.empty());
    bool filled = false;
    for (const Json::Value& entry : book["orders"]) {
        filled |= entry["request_id"].asString() == out.RequestId && entry["order_status"] == 5;
    }
    EXPECT_TRUE(filled) << book["orders"];

    // The capital as the gateway reports it.
    ASSERT_NO_FATAL_FAILURE(SyncCapital(sync));
    EXPECT_EQ(tradeKit::GetCommissionFee(currency), dealCommissions);
    EXPECT_EQ(tradeKit::GetMargin(currency), lotMargins);
    const int64_t initial = tradeKit::GetInitCap(currency);
    EXPECT_GT(initial, 0);
    const int64_t expendable = initial - dealCommissions - lotMargins;

    // The library subscribes the position's instrument by itself; the market's quotes move the
    // floating profit, and the figures built on it, without a refresh.
    int64_t last = 0;
    auto floatingAt = [&](int64_t price) { return (price - openPrice) * 2 * kMultiplier * 100; };
    ASSERT_TRUE(RunLoopUntil([&] {
        last = tradeKit::GetLastPrice(kOrdersInstrument);
        return last > 0 && tradeKit::GetFloatWinCap(currency) == floatingAt(last);
    })) << tradeKit::GetFloatWinCap(currency)
        << " at " << last << broker_->Stderr();
    const int64_t floating = floatingAt(last);
    EXPECT_NE(floating, 0);
    EXPECT_EQ(tradeKit::GetExpendableCap(currency), expendable + floating);
    EXPECT_EQ(tradeKit::GetEquity(currency), expendable + lotMargins + floating);
    EXPECT_EQ(tradeKit::GetTodayWin(currency), floating - dealCommissions);

    // The close flattens the position and realises the profit of its price.
    Json::Value close = OrderObject(0, kOrdersInstrument, 2, kClosePrice);
    close["pos_type"] = 0;
    ASSERT_EQ(tradeKit::Close(close), 1) << testing::PrintToString(errors_);
    ASSERT_EQ(confirms_.size(), 2u);
    EXPECT_EQ(confirms_[1].Kind, tradeKit::CONFIRM_CLOSE_TODAY);
    EXPECT_EQ(confirms_[1].IsSell, 1);
    ASSERT_TRUE(RunLoopUntil([&] { return FindPosition(kOrdersInstrument, 0) == nullptr; }))
        << broker_->Stderr();
    ASSERT_TRUE(RunLoopUntil([&] {
        std::vector<tradeKit::Deal> now;
        tradeKit::GetDeals(now);
        return now.size() > deals.size();
    }));
    book = qvsim::ReadOrderBook(broker_->RunFile("order_book.json"), user);
    EXPECT_EQ(book["lots"].size(), 0u) << book;
    ASSERT_EQ(tradeKit::GetDeals(deals), 1);
    ASSERT_EQ(deals.size(), book["trades"].size());
    int64_t realised = 0;
    for (size_t k = trades.size(); k < deals.size(); ++k) {
        EXPECT_EQ(deals[k].OffsetKind, 2);
        EXPECT_EQ(deals[k].IsSell, 1);
        realised += deals[k].WinByExit;
    }
    const int64_t closeGain = (kClosePrice - openPrice) * 2 * kMultiplier * 100;
    EXPECT_EQ(realised, closeGain);
    ASSERT_NO_FATAL_FAILURE(SyncCapital(sync));
    EXPECT_EQ(tradeKit::GetFloatWinCap(currency), 0);
    EXPECT_EQ(tradeKit::GetCloseWinCap(currency), closeGain);
    EXPECT_EQ(tradeKit::GetMargin(currency), 0);
    EXPECT_TRUE(errors_.empty()) << testing::PrintToString(errors_);

    // The library closes its links and stops.
    EXPECT_EQ(tradeKit::PrepareQuit(), 0);
    EXPECT_EQ(Exit(), 1);
    EXPECT_EQ(qvCore::Instance(), nullptr);
}

// A partly filled order stays a working order with its remaining lots until it is cancelled; the
// lot it filled stays a position.
TEST_F(TradeKitOrdersApiE2E, APartlyFilledOrderWorksUntilItIsCancelled) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_NO_FATAL_FAILURE(UseGatewayBesideBroker({"--fill", "partial", "--fill-lots", "1"}));
    ASSERT_NO_FATAL_FAILURE(LogIn(login_));
    const int user = tradeKit::UserId();
    qvsim::SyncRecorder sync;
    tradeKit::Subscribe4TradeInfo(tradeKit::kTradeInfoOrder | tradeKit::kTradeInfoOrderEnd, &sync);

    Json::Value order = OrderObject(1, kOrdersInstrument, 3, 3520);
    tradeKit::Submit_Output out;
    ASSERT_EQ(tradeKit::Open(order, &out), 1) << testing::PrintToString(errors_);
    std::vector<tradeKit::Order> orders;
    ASSERT_TRUE(RunLoopUntil([&] {
        orders.clear();
        tradeKit::GetOrders(user, orders);
        return !orders.empty() && orders[0].VolRemain == 2;
    })) << besideGateway_->Stderr();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].RequestId, out.RequestId);
    EXPECT_EQ(orders[0].InstrumentId, kOrdersInstrument);
    EXPECT_EQ(orders[0].IsSell, 1);
    EXPECT_EQ(orders[0].Price, 3520);
    EXPECT_EQ(orders[0].VolTotalOriginal, 3);
    EXPECT_EQ(orders[0].OrderStatus, qvEngine::OS_PART_TRADED);
    EXPECT_EQ(orders[0].CanCancelSubmit(), 1);
    const Json::Value book = qvsim::ReadOrderBook(BesideBookFile(), user);
    ASSERT_EQ(book["orders"].size(), 1u) << book;
    EXPECT_EQ(orders[0].Id, book["orders"][0]["id"].asString()) << book;
    ASSERT_TRUE(RunLoopUntil([&] { return FindPosition(kOrdersInstrument, 1) != nullptr; }));
    EXPECT_EQ(FindPosition(kOrdersInstrument, 1)->Volume(), 1u);

    tradeKit::CancelSubmit(out.RequestId);
    ASSERT_EQ(confirms_.size(), 2u);
    EXPECT_EQ(confirms_[1].Kind, tradeKit::CONFIRM_CANCEL);
    EXPECT_EQ(confirms_[1].Text, out.RequestId);
    ASSERT_TRUE(RunLoopUntil([&] {
        orders.clear();
        tradeKit::GetOrders(user, orders);
        return orders.empty();
    })) << besideGateway_->Stderr();
    EXPECT_GT(sync.Count(tradeKit::kTradeInfoOrder), 0u);
    ASSERT_NE(FindPosition(kOrdersInstrument, 1), nullptr);
    EXPECT_EQ(FindPosition(kOrdersInstrument, 1)->Volume(), 1u);
    EXPECT_EQ(qvsim::ReadOrderBook(BesideBookFile(), user)["orders"][0]["order_status"], 6);
    EXPECT_TRUE(errors_.empty()) << testing::PrintToString(errors_);
}

}  // namespace
