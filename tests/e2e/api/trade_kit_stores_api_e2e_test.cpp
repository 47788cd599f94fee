// The library's orders and positions stay true to the gateway, through its exported calls against
// a simulated gateway beside the broker: a modification re-places its order once, also when it
// is asked twice and under behaviour control; a reload (Sync) racing returns never undoes them;
// orders lost with the link leave the store after the reload, the ones the gateway took keep its
// state.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "TradeKit/MarketData.h"
#include "TradeKitApi.h"
#include "platform/AsyncSocketEx.h"
#include "platform/SocketError.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/TradeRule.h"

namespace {

constexpr char kInstrument[] = "rb2410";
constexpr int kInvestor = 1000;  // the investor of the authentication server beside the broker
// A query server beside the broker answers from the book of the gateway beside it.
const std::vector<std::string> kOwnQueries = {"--page-size", "50"};

// Waits as long as a loaded machine may need; the condition decides.
bool WaitUntil(const std::function<bool()>& done) {
    return qvsim::RunLoopUntil(done, std::chrono::seconds(90));
}

std::string Text(const Json::Value& value) {
    return value.isString() ? value.asString() : std::to_string(value.asInt64());
}

class TradeKitStoresApiE2E : public qvsim::TradeKitApiSuite {
protected:
    // The working orders and the positions as the library shows them, one sorted text.
    static std::string LibraryStores() {
        std::vector<std::string> rows;
        std::vector<tradeKit::Order> orders;
        tradeKit::GetOrders(tradeKit::UserId(), orders);
        for (const tradeKit::Order& o : orders) {
            rows.push_back("order " + o.RequestId + " state " + std::to_string(o.OrderStatus) +
                           " remain " + std::to_string(o.VolRemain));
        }
        std::vector<tradeKit::Position> positions;
        tradeKit::GetPositions(tradeKit::UserId(), positions);
        for (const tradeKit::Position& p : positions) {
            rows.push_back("position " + p.InstrumentId + (p.IsSell != 0 ? " short" : " long") +
                           " volume " + std::to_string(p.Volume()) + " frozen " +
                           std::to_string(p.FrozenVolume));
        }
        return Joined(rows);
    }

    // The same from the gateway's book.
    std::string BookStores() const {
        const Json::Value book = qvsim::ReadOrderBook(BesideBookFile(), kInvestor);
        std::vector<std::string> rows;
        for (const Json::Value& o : book["orders"]) {
            const int state = o["order_status"].asInt();
            if (state == 1 || state == 2 || state == 4) {
                rows.push_back(
                    "order " + Text(o["request_id"]) + " state " + std::to_string(state) +
                    " remain " +
                    std::to_string(o["vol_total_original"].asInt() - o["vol_traded"].asInt()));
            }
        }
        std::map<std::string, std::pair<int, int>> held;  // volume, frozen
        for (const Json::Value& lot : book["lots"]) {
            auto& [volume, frozen] = held[lot["instrument_id"].asString() +
                                          (lot["direction"].asInt() == 1 ? " long" : " short")];
            volume += lot["volume"].asInt();
            frozen += lot["frozen"].asInt();
        }
        for (const auto& [key, figures] : held) {
            rows.push_back("position " + key + " volume " + std::to_string(figures.first) +
                           " frozen " + std::to_string(figures.second));
        }
        return Joined(rows);
    }

    static std::string Joined(std::vector<std::string> rows) {
        std::sort(rows.begin(), rows.end());
        std::string text;
        for (const std::string& row : rows) {
            text += row + "; ";
        }
        return text;
    }

    // Commands of a code the gateway beside the broker read.
    size_t GatewayCommands(int code) const {
        size_t count = 0;
        for (const Json::Value& frame : besideGateway_->Records("frame")) {
            count += frame["json"].isArray() && frame["json"][0] == code ? 1 : 0;
        }
        return count;
    }

    // The gateway recorded the 2001 of this request id.
    bool GatewayRecorded(const std::string& requestId) const {
        for (const Json::Value& frame : besideGateway_->Records("frame")) {
            const Json::Value& request = frame["json"];
            if (request.isArray() && request[0] == 2001 && request[3].isObject() &&
                Text(request[3]["request_id"]) == requestId) {
                return true;
            }
        }
        return false;
    }

    // The 2001 orders the gateway read, by price.
    std::vector<int64_t> PlacedPrices() const {
        std::vector<int64_t> prices;
        for (const Json::Value& frame : besideGateway_->Records("frame")) {
            const Json::Value& request = frame["json"];
            if (request.isArray() && request[0] == 2001 && request[3].isObject()) {
                prices.push_back(request[3]["price"].asInt64());
            }
        }
        return prices;
    }

    // Opens one resting lot at the price, with legs of legTicks ticks (take-profit, stop-loss) when
    // given; its request id once the gateway accepted it.
    std::string RestingOrder(const std::string& instrument,
                             int64_t price,
                             std::pair<int64_t, int64_t> legTicks = {0, 0}) {
        Json::Value order = OrderObject(0, instrument, 1, price);
        if (legTicks.first != 0) {
            const int64_t tick = tradeKit::GetMinPriceUnit(instrument);
            order["cond_type"] = 1;
            order["up_type"] = 1;
            order["up_level"] = Json::Int64(legTicks.first * tick);
            order["down_type"] = 1;
            order["down_level"] = Json::Int64(legTicks.second * tick);
            for (const char* key : {"up_price", "down_price"}) {
                order[key].append(0);
                order[key].append(0);
            }
        }
        tradeKit::Submit_Output out;
        EXPECT_EQ(tradeKit::Open(order, &out), 1) << testing::PrintToString(errors_);
        EXPECT_TRUE(WaitUntil([&] { return OrderState(out.RequestId) == 2; }))
            << besideGateway_->Stderr();
        // The gateway records a command after its returns went out.
        EXPECT_TRUE(WaitUntil([&] { return GatewayRecorded(out.RequestId); }));
        return out.RequestId;
    }

    // The state of the library's working order, 0 when it shows none.
    static int OrderState(const std::string& requestId) {
        std::vector<tradeKit::Order> orders;
        tradeKit::GetOrders(tradeKit::UserId(), orders);
        for (const tradeKit::Order& o : orders) {
            if (o.RequestId == requestId) {
                return o.OrderStatus;
            }
        }
        return 0;
    }

    std::string gate_;
};

void Touch(const std::string& path) {
    std::ofstream(path).put('\n');
}

// A second modification while the first waits for the order's cancellation is refused, before
// or after the cancellation reached the gateway: one cancellation, one order placed at the first
// modification's price.
TEST_F(TradeKitStoresApiE2E, TwoModificationsOfOneOrderPlaceOneOrder) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_NO_FATAL_FAILURE(UseGatewayBesideBroker({"--fill", "never"}, kOwnQueries));
    ASSERT_NO_FATAL_FAILURE(LogIn(login_));
    for (bool waitForTheGateway : {false, true}) {
        SCOPED_TRACE(waitForTheGateway ? "the second once the gateway has the cancellation"
                                       : "the second at once");
        const std::string id = RestingOrder(kInstrument, 3440);
        const size_t cancels = GatewayCommands(2044);
        const size_t placed = PlacedPrices().size();
        errors_.clear();
        tradeKit::ModifySubmit(id, 0, 3450, 1);
        if (waitForTheGateway) {
            ASSERT_TRUE(WaitUntil([&] { return GatewayCommands(2044) > cancels; }));
        }
        tradeKit::ModifySubmit(id, 0, 3460, 1);
        // The new order rests; the old one is cancelled.
        ASSERT_TRUE(WaitUntil([&] { return PlacedPrices().size() > placed; }))
            << besideGateway_->Stderr();
        ASSERT_TRUE(WaitUntil([&] { return LibraryStores() == BookStores(); }))
            << LibraryStores() << "\n"
            << BookStores();
        EXPECT_EQ(GatewayCommands(2044), cancels + 1);
        const std::vector<int64_t> prices = PlacedPrices();
        ASSERT_EQ(prices.size(), placed + 1);
        EXPECT_EQ(prices.back(), 3450);
        ASSERT_EQ(errors_.size(), 1u) << testing::PrintToString(errors_);
        EXPECT_EQ(OrderState(id), 0);
    }
}

// Under a rule that allows one resting order per instrument, a modification re-places its order:
// the order it replaces never counts. When the re-placement is refused for another reason (a
// position, another resting order), the user hears why and that the old order is gone.
TEST_F(TradeKitStoresApiE2E, AModificationUnderAOneRestingOrderRulePlacesItsNewOrder) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_NO_FATAL_FAILURE(UseGatewayBesideBroker(
        {"--fill", "never", "--position", std::to_string(kInvestor) + ":ag2406:1:today:2:5000"},
        kOwnQueries));
    ASSERT_NO_FATAL_FAILURE(LogIn(login_));
    auto* http = qvGetNode<qvHttpService>(NODE_HTTP_SERVICE);
    auto* market = qvGetNode<qvMarket>(NODE_MARKET);
    ASSERT_TRUE(http != nullptr && market != nullptr);
    const char* kGone = "改单失败\n原委托已撤销，新委托未发出";
    struct Case {
        const char* instrument;
        std::vector<std::string> prompts;
    };
    // The first leaves its new order resting on rb2410, which the second meets; ag2406 is held.
    const Case cases[] = {
        {"rb2410", {}},
        {"rb2410", {"已启用行为控制, 当前该合约存在未成交的委托单,您的下单行为已受限制！", kGone}},
        {"ag2406", {"已启用行为控制, 当前该合约已有持仓,您的下单行为已受限制！", kGone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        qvEngine::TradeRule& rule = http->GetTradeRule();
        rule.Enabled = false;
        // Legs within the rule's bounds: take-profit 10..50 ticks, stop-loss 5..20.
        const std::string id = RestingOrder(c.instrument, 3440, {30, 10});
        const std::string variety = market->GetVariety(c.instrument);
        rule.Details[variety] = qvEngine::TradeRuleDetail{variety, 50, 10, 20, 5, 0, 7, 4, 2};
        rule.Enabled = true;
        const size_t placed = PlacedPrices().size();
        errors_.clear();
        // The order's legs go with its new order, as the rule wants.
        tradeKit::ModifySubmit(id, 0, 3450, 1);
        ASSERT_TRUE(WaitUntil([&] { return OrderState(id) == 0; })) << besideGateway_->Stderr();
        if (c.prompts.empty()) {
            ASSERT_TRUE(WaitUntil([&] { return PlacedPrices().size() > placed; }))
                << testing::PrintToString(errors_);
            EXPECT_EQ(PlacedPrices().back(), 3450);
        } else {
            ASSERT_TRUE(WaitUntil([&] { return errors_.size() >= c.prompts.size(); }));
            EXPECT_EQ(PlacedPrices().size(), placed);
        }
        EXPECT_EQ(errors_, c.prompts);
        rule.Enabled = false;
        ASSERT_TRUE(WaitUntil([&] { return LibraryStores() == BookStores(); }))
            << LibraryStores() << "\n"
            << BookStores();
    }
}

// A reload (Sync) races a fill, an acceptance and a close: an open of 3 lots that fills 1 and
// rests, and a close of 3 lots that fills 1 and freezes 2. They come before the reload, while
// its position and order answers wait (the answers hold the book of before), or after it. Every
// order of arrival leaves the library's orders and positions equal to the gateway's book, so no
// lot can be closed twice.
TEST_F(TradeKitStoresApiE2E, AReloadRacingReturnsLeavesTheGatewaysBook) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    gate_ = root_ + "/gate";
    Touch(gate_);
    ASSERT_NO_FATAL_FAILURE(
        UseGatewayBesideBroker({"--fill", "partial", "--fill-lots", "1", "--position",
                                std::to_string(kInvestor) + ":rb2410:1:today:10:3500", "--position",
                                std::to_string(kInvestor) + ":ag2406:1:today:20:5000"},
                               {"--gate", "2195", "--gate", "2013", "--gate-file", gate_}));
    ASSERT_NO_FATAL_FAILURE(LogIn(login_));
    ASSERT_EQ(tradeKit::UserId(), kInvestor);
    qvsim::SyncRecorder sync;
    tradeKit::Subscribe4TradeInfo(tradeKit::kTradeInfoCapital, &sync);
    ASSERT_TRUE(WaitUntil([&] { return LibraryStores() == BookStores(); }))
        << LibraryStores() << "\n"
        << BookStores();
    auto events = [&] {
        Json::Value open = OrderObject(0, kInstrument, 3, 3490);
        ASSERT_EQ(tradeKit::Open(open, nullptr), 1) << testing::PrintToString(errors_);
        Json::Value close = OrderObject(0, "ag2406", 3, 5010);
        close["pos_type"] = 0;
        ASSERT_EQ(tradeKit::Close(close), 1) << testing::PrintToString(errors_);
        ASSERT_TRUE(WaitUntil([&] { return LibraryStores() == BookStores(); }))
            << LibraryStores() << "\n"
            << BookStores() << besideGateway_->Stderr();
    };
    // Each reload opens a query link of its own and closes it once its answers are applied (the
    // link stays open while a query user lives). A Sync while a reload runs joins that one and
    // asks nothing, so a row starts once every link is closed.
    auto links = [&](const char* event) { return besideQuery_->Records(event).size(); };
    // The gated position and order queries the query server read on links after the first ones.
    auto gatedAfter = [&](size_t firstLinks) {
        size_t count = 0;
        for (const Json::Value& frame : besideQuery_->Records("frame")) {
            count += frame["gated"].asBool() && frame["conn"].asUInt() > firstLinks ? 1 : 0;
        }
        return count;
    };
    enum When { kBefore, kWhileTheAnswersWait, kAfter };
    for (When when : {kBefore, kWhileTheAnswersWait, kAfter, kWhileTheAnswersWait}) {
        SCOPED_TRACE(when == kBefore ? "before" : when == kAfter ? "after" : "while answers wait");
        if (when == kBefore) {
            ASSERT_NO_FATAL_FAILURE(events());
        }
        ASSERT_TRUE(WaitUntil([&] { return links("close") == links("connect"); }));
        const size_t firstLinks = links("connect");
        size_t applied = sync.Count(tradeKit::kTradeInfoCapital);
        if (when == kWhileTheAnswersWait) {
            std::remove(gate_.c_str());
        }
        ASSERT_EQ(tradeKit::Sync(), 1);
        ASSERT_TRUE(WaitUntil([&] { return gatedAfter(firstLinks) >= 2; }))
            << gatedAfter(firstLinks) << " of " << links("frame");
        if (when == kWhileTheAnswersWait) {
            ASSERT_NO_FATAL_FAILURE(events());
            applied = sync.Count(tradeKit::kTradeInfoCapital);
            Touch(gate_);
        }
        // The reload's answers are applied, and its listeners heard of it.
        ASSERT_TRUE(WaitUntil([&] {
            return links("connect") > firstLinks && links("close") == links("connect");
        })) << besideQuery_->Stderr();
        EXPECT_EQ(gatedAfter(firstLinks), 2u);
        EXPECT_GT(sync.Count(tradeKit::kTradeInfoCapital), applied);
        if (when == kAfter) {
            ASSERT_NO_FATAL_FAILURE(events());
        }
        EXPECT_EQ(LibraryStores(), BookStores());
        const tradeKit::Position* silver = FindPosition("ag2406", 0);
        ASSERT_NE(silver, nullptr);
        EXPECT_EQ(tradeKit::GetMaxCloseVolume("ag2406", 0, 0, 0),
                  static_cast<int>(silver->Volume()) - silver->FrozenVolume);
    }
    EXPECT_TRUE(errors_.empty()) << testing::PrintToString(errors_);
}

// The gateway takes 21 orders without answering them, then the link dies with 100 more orders and
// a cancellation unread. Until the user reloads after the re-authentication, the lost orders
// show as sent; after it they are gone, the 20 show as the gateway keeps them, and the order
// whose cancellation was lost still rests.
TEST_F(TradeKitStoresApiE2E, OrdersLostWithTheLinkLeaveAtTheReload) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_NO_FATAL_FAILURE(UseGatewayBesideBroker(
        {"--fill", "never", "--hold", "2001", "--deaf-after-orders", "21"}, kOwnQueries));
    ASSERT_NO_FATAL_FAILURE(LogIn(login_));
    qvsim::SyncRecorder sync;
    tradeKit::Subscribe4TradeInfo(tradeKit::kTradeInfoCapital, &sync);
    // The first order rests; the gateway holds its answer but keeps it.
    Json::Value first = OrderObject(0, kInstrument, 1, 3300);
    tradeKit::Submit_Output resting;
    ASSERT_EQ(tradeKit::Open(first, &resting), 1);
    std::vector<std::string> ids;
    for (int k = 0; k < 120; ++k) {
        Json::Value order = OrderObject(0, kInstrument, 1, 3301 + k);
        tradeKit::Submit_Output out;
        ASSERT_EQ(tradeKit::Open(order, &out), 1) << k << testing::PrintToString(errors_);
        ids.push_back(out.RequestId);
    }
    tradeKit::CancelSubmit(resting.RequestId);
    // The gateway took 21 orders; the link is lost with the rest on the way.
    ASSERT_TRUE(WaitUntil([&] { return !besideGateway_->Records("deaf").empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return besideGateway_->Records("unheard").size() >= 100; }));
    ASSERT_EQ(platform::EndConnectionsTo(qvsim::Loopback(besideGateway_->Port()), WSAECONNABORTED),
              1u);
    std::vector<tradeKit::Order> orders;
    tradeKit::GetOrders(tradeKit::UserId(), orders);
    EXPECT_EQ(orders.size(), 121u);
    // The re-authentication, then the user's reload.
    ASSERT_TRUE(WaitUntil([&] {
        size_t passed = 0;
        for (const Json::Value& frame : besideGateway_->Records("frame")) {
            passed += frame["json"].isArray() && frame["json"][0] == 9 ? 1 : 0;
        }
        return passed >= 2;
    }));
    const size_t applied = sync.Count(tradeKit::kTradeInfoCapital);
    bool synced = false;  // asked again only while it cannot be sent
    ASSERT_TRUE(WaitUntil([&] { return synced || (synced = tradeKit::Sync() == 1); }));
    ASSERT_TRUE(WaitUntil([&] { return sync.Count(tradeKit::kTradeInfoCapital) > applied; }))
        << besideGateway_->Stderr();
    EXPECT_EQ(LibraryStores(), BookStores());
    orders.clear();
    tradeKit::GetOrders(tradeKit::UserId(), orders);
    ASSERT_EQ(orders.size(), 21u) << BookStores() << "\n"
                                  << qvsim::ReadOrderBook(BesideBookFile(), kInvestor) << "\n"
                                  << GatewayCommands(2001);
    for (const tradeKit::Order& o : orders) {
        EXPECT_EQ(o.OrderStatus, 2) << o.RequestId;
    }
    EXPECT_EQ(OrderState(resting.RequestId), 2);
    EXPECT_EQ(OrderState(ids[19]), 2);
    EXPECT_EQ(OrderState(ids[20]), 0);
    EXPECT_EQ(OrderState(ids.back()), 0);
}

}  // namespace
