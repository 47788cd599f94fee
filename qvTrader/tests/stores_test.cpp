// The node's stores and look-ups: find and create getters, the legs kept per position, the
// conditional orders, exchange rates, and the commission and margin rates of an instrument.
#include <gtest/gtest.h>

#include "FakeMarketNode.h"
#include "TraderFixture.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;
using qvEngine::SPos;

using StoresTest = TraderFixture;

RefPtr<WinlossStrategy> Leg(int type) {
    RefPtr<WinlossStrategy> leg = new WinlossStrategy;
    leg->Type = type;
    return leg;
}

TEST_F(StoresTest, FindGettersCreateNothingAndCreateGettersNeverFail) {
    EXPECT_EQ(node_->FindSubmitInfo(1, "r1"), nullptr);
    EXPECT_EQ(node_->FindPositionInfo(1, SPos("rb2410", qvEngine::TD_BUY)), nullptr);
    EXPECT_EQ(node_->FindCapital(1, 0), nullptr);
    EXPECT_EQ(node_->FindPrefill(1, "c1"), nullptr);
    EXPECT_TRUE(node_->GetSubmitInfosMap().empty());
    EXPECT_TRUE(node_->GetCapitalMap().empty());

    RefPtr<SCapitalParam> rmb = new SCapitalParam;
    node_->GetCapitalMap()[1].Capitals[0] = rmb;
    node_->GetCapitalMap()[1].Capitals[3] = new SCapitalParam;
    EXPECT_EQ(node_->FindCapital(1, 0), rmb.get());
    std::set<int> currencies{99};
    node_->GetCurrencies(1, currencies);
    EXPECT_EQ(currencies, (std::set<int>{0, 3}));
    node_->GetCurrencies(2, currencies);
    EXPECT_TRUE(currencies.empty());

    EXPECT_EQ(node_->GetTradedInfos(4).GetCount(), 0);
    EXPECT_EQ(node_->GetTradedInfosMap().count(4), 1u);
}

TEST_F(StoresTest, LegsAreKeptByOrderIdOrByPosition) {
    const PositionLegsKey byPos{SPos("rb2410", qvEngine::TD_BUY), ""};
    const PositionLegsKey byOrder{SPos("rb2410", qvEngine::TD_BUY), "9001"};
    RefPtr<WinlossStrategy> take = Leg(0);
    RefPtr<WinlossStrategy> trailingStop = Leg(1);
    SetUserWinlossStrategies(take, trailingStop, 5, byOrder);
    EXPECT_EQ(trailingStop->Triggered, 1);  // a trailing stop-loss leg is marked as fired
    SetUserWinlossStrategies(nullptr, Leg(0), 5, byPos);

    RefPtr<WinlossStrategy> gotTake;
    RefPtr<WinlossStrategy> gotStop = Leg(0);
    // An order id matches by itself, whatever the position.
    node_->FindWinlossStrategies(5, {SPos("cu2501", qvEngine::TD_SELL), "9001"}, gotTake, gotStop);
    EXPECT_EQ(gotTake, take);
    EXPECT_EQ(gotStop, trailingStop);
    // A stored key without an order id matches an equal position without one only.
    node_->FindWinlossStrategies(5, {SPos("rb2410", qvEngine::TD_SELL), ""}, gotTake, gotStop);
    EXPECT_FALSE(gotTake || gotStop);
    node_->FindWinlossStrategies(5, byPos, gotTake, gotStop);
    EXPECT_FALSE(gotTake);
    EXPECT_TRUE(gotStop);

    // Two null legs drop a known key and add an empty entry for an unknown one.
    SetUserWinlossStrategies(nullptr, nullptr, 5, byPos);
    SetUserWinlossStrategies(nullptr, nullptr, 5, {SPos("ag2412", qvEngine::TD_BUY), ""});
    const std::list<PositionLegs>& list = node_->GetWinlossStrategyMap()[5];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().Key.OrderId, "9001");
    EXPECT_EQ(list.back().Key.Pos.InstrumentId, "ag2412");
    EXPECT_FALSE(list.back().TakeProfit || list.back().StopLoss);
}

TEST_F(StoresTest, ConditionalOrdersAreReplacedAndRemovedByRequestId) {
    qvEngine::Prefill first;
    first.RequestId = "c1";
    first.Volume = 1;
    qvEngine::Prefill second = first;
    second.RequestId = "c2";
    AddUserPrefill(3, first);
    AddUserPrefill(3, second);
    first.Volume = 4;
    AddUserPrefill(3, first);
    ASSERT_EQ(node_->GetPrefills(3).size(), 2u);
    ASSERT_NE(node_->FindPrefill(3, "c1"), nullptr);
    EXPECT_EQ(node_->FindPrefill(3, "c1")->Volume, 4);
    RemoveUserPrefill(3, "c1");
    RemoveUserPrefill(3, "nothing");
    ASSERT_EQ(node_->GetPrefills(3).size(), 1u);
    EXPECT_EQ(node_->GetPrefills(3).front().RequestId, "c2");
}

TEST_F(StoresTest, ARateAnswerReplacesTheUsersWholeTable) {
    EXPECT_EQ(node_->GetExchangeRate(8, 1), 1.0);
    RefPtr<UsrExRateParam> answer = new UsrExRateParam;
    answer->UserId = 8;
    answer->Rates = {{1, 7.1}, {2, 0.9}};
    node_->Update(answer.get());
    EXPECT_EQ(node_->GetExchangeRate(8, 1), 7.1);
    answer->Rates = {{2, 0.8}};
    node_->Update(answer.get());
    EXPECT_EQ(node_->GetExchangeRate(8, 1), 1.0);
    EXPECT_EQ(node_->GetExchangeRate(8, 2), 0.8);

    // A failed answer and other feedback change nothing.
    answer->Rates = {{2, 5.0}};
    answer->Error = 1;
    node_->Update(answer.get());
    RefPtr<FeedbackParam> other = new FeedbackParam(2201, 0, "");
    node_->Update(other.get());
    EXPECT_EQ(node_->GetExchangeRate(8, 2), 0.8);
}

class RateTest : public TraderFixture {
protected:
    void SetUp() override {
        TraderFixture::SetUp();
        market_ = std::make_unique<ScopedFakeMarket>();
        for (int month : {0, 1, 6, 12, 13}) {
            (*market_)->AddInstrument(
                "rb-" + std::to_string(month),
                {.ExchangeId = "SHFE", .ProductCode = "rb", .DeliveryMonth = month});
        }
        (*market_)->AddInstrument("nop2406", {.ExchangeId = "SHFE", .DeliveryMonth = 6});

        RefPtr<CommissionTmpl> commission = new CommissionTmpl;
        FindOrAddCommissionUnit(commission->Details["rb"], COMMISSION_COLUMN_PER_LOT)
            ->Values[1][5] = 300;
        FindOrAddCommissionUnit(commission->Details["rb"], COMMISSION_COLUMN_TURNOVER)
            ->Values[1][5] = 0.0001;
        node_->GetUserCommissions()[5] = new UserCommission;
        node_->GetUserCommissions()[5]->RateTemplate = commission;

        RefPtr<MarginTmpl> margin = new MarginTmpl;
        margin->Details["rb"] = new MarginUnit;
        margin->Details["rb"]->Values[1][1][5] = 5000;  // per lot, side 1, June
        margin->Details["rb"]->Values[0][0][5] = 0.08;  // on the value, side 0, June
        node_->GetUserMargins()[5] = new UserMargin;
        node_->GetUserMargins()[5]->RateTemplate = margin;
    }
    void TearDown() override {
        market_.reset();
        TraderFixture::TearDown();
    }
    std::unique_ptr<ScopedFakeMarket> market_;
};

TEST_F(RateTest, CommissionRatesComeFromTheUsersTablesAsStored) {
    using Pair = qvTrader::RatePair;
    const Pair unset{RATE_UNSET, RATE_UNSET};
    EXPECT_EQ(node_->GetCommissionRate(5, "rb-6", 1), (Pair{300, 0.0001}));
    EXPECT_EQ(node_->GetCommissionRate(5, "rb-6", 0), unset);  // stored unset values stay unset
    struct SCase {
        const char* Name;
        int User;
        const char* Instrument;
        int Kind;
    };
    const SCase cases[] = {
        {"month 0", 5, "rb-0", 1},
        {"month 13", 5, "rb-13", 1},
        {"no product code", 5, "nop2406", 1},
        {"unknown instrument", 5, "xx", 1},
        {"user without rates", 6, "rb-6", 1},
        {"kind past the table", 5, "rb-6", 6},
        {"negative kind", 5, "rb-6", -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(node_->GetCommissionRate(c.User, c.Instrument, c.Kind), unset);
    }
    // Only one column held: the other half stays unset.
    node_->GetUserCommissionTmpl(5)->Details["rb"].pop_back();
    EXPECT_EQ(node_->GetCommissionRate(5, "rb-6", 1), (Pair{300, RATE_UNSET}));
}

TEST_F(RateTest, MarginRatesReadUnsetValuesAsZero) {
    using Pair = qvTrader::RatePair;
    const Pair unset{RATE_UNSET, RATE_UNSET};
    EXPECT_EQ(node_->GetMarginRate(5, "rb-6", 0), (Pair{0.0, 0.08}));
    EXPECT_EQ(node_->GetMarginRate(5, "rb-6", 1), (Pair{5000, 0.0}));
    EXPECT_EQ(node_->GetMarginRate(5, "rb-1", 0), (Pair{0.0, 0.0}));
    EXPECT_EQ(node_->GetMarginRate(5, "rb-6", 2), unset);
    EXPECT_EQ(node_->GetMarginRate(5, "rb-13", 0), unset);
    EXPECT_EQ(node_->GetMarginRate(7, "rb-6", 0), unset);
}

TEST_F(RateTest, WithoutAMarketNodeEveryInstrumentIsUnknown) {
    market_.reset();
    EXPECT_EQ(node_->GetCommissionRate(5, "rb-6", 1), (qvTrader::RatePair{RATE_UNSET, RATE_UNSET}));
    EXPECT_EQ(node_->GetMarginRate(5, "rb-6", 1), (qvTrader::RatePair{RATE_UNSET, RATE_UNSET}));
}

}  // namespace
}  // namespace qvtrader::test
