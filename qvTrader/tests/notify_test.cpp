// Server notifications (push 10002) through the command manager: texts, capital movements applied
// once, trade events, capital snapshots with their submit-log line, and the events of the legs
// kept per position.
#include <gtest/gtest.h>

#include "FakeMarketNode.h"
#include "TraderFixture.h"
#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/Currency.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/json/JsonText.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;

struct SMessage {
    unsigned Msg;
    std::string Text;  // MSG_SERVER_TEXT only
    uintptr_t WParam;
    intptr_t LParam;
};

class MessageRecorder : public qvEngine::MsgObserver {
public:
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        SMessage m{msg, "", wParam, lParam};
        if (msg == MSG_SERVER_TEXT) {
            m.Text = reinterpret_cast<const char*>(wParam);
        }
        got.push_back(m);
        return 0;
    }
    std::vector<SMessage> got;
};

class NotifyTest : public TraderFixture {
protected:
    void SetUp() override {
        TraderFixture::SetUp();
        core_->AddNode(NODE_MARKET, &market_);
        market_.AddInstrument("rb2410", {.ExchangeId = "SHFE", .Multiplier = 10, .Decimals = 0});
        market_.AddInstrument("CLZ4", {.ExchangeId = "NYMEX", .Multiplier = 1000, .Decimals = 2});
        for (unsigned msg : {MSG_SERVER_TEXT, MSG_TRADE_NOTIFY, MSG_CAPITAL_CHANGE}) {
            qvEngine::MessageMgr::Instance()->Reg(&messages_, msg);
        }
        node_->AddTradeSyncObserver(&sync_, TRADE_SYNC_CAPITAL);
    }
    void TearDown() override {
        node_->RemoveTradeSyncObserver(&sync_, 0xFFFFFFFFu);
        qvEngine::MessageMgr::Instance()->UnReg(&messages_);
        core_->RemoveNode(&market_);
        TraderFixture::TearDown();
    }

    // Delivers one push as the trade link would, then the messages it posted.
    void Push(const std::string& body) {
        const std::string text = "[10002," + body + "]";
        std::string wire;
        ASSERT_TRUE(hostLib::CCodingConv::FromUTF8(hostLib::WireEncoding(), text, wire));
        hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_CMD, wire.data(),
                                                  static_cast<int>(wire.size()));
        qvEngine::MessageMgr::Instance()->Loop().RunReady();
    }

    SCapitalParam& AddCapital(int user, int currency) {
        RefPtr<SCapitalParam> capital = new SCapitalParam;
        capital->Currency = currency;
        node_->GetCapitalMap()[user].Capitals[currency] = capital;
        return *capital;
    }

    FakeMarketNode market_;
    MessageRecorder messages_;
    SyncRecorder sync_;
    const int cny_ = g_CurrencyServer2Local("CNY");
    const int base_ = g_CurrencyServer2Local("BASE");
};

TEST_F(NotifyTest, ServerTextsAndTradeEvents) {
    Push(R"([1011, "系统将于22:00维护"])");
    Push(R"([1011, 4000000000, "带值的通知"])");
    Push("[2035, 880001]");
    ASSERT_EQ(messages_.got.size(), 3u);
    EXPECT_EQ(messages_.got[0].Msg, MSG_SERVER_TEXT);
    EXPECT_EQ(messages_.got[0].Text, "系统将于22:00维护");
    EXPECT_EQ(messages_.got[0].LParam, 0);
    EXPECT_EQ(messages_.got[1].Text, "带值的通知");
    EXPECT_EQ(messages_.got[1].LParam, 4000000000);
    EXPECT_EQ(messages_.got[2].Msg, MSG_TRADE_NOTIFY);
    EXPECT_EQ(messages_.got[2].WParam, 2035u);
    EXPECT_EQ(messages_.got[2].LParam, 880001);
}

TEST_F(NotifyTest, MalformedAndForeignPushesAreIgnored) {
    for (const char* body :
         {"[]", "5", R"(["2011", 1, 7, "CNY", 5])", "[9999, 1]", "[4008, 12]",
          "[4008, [1, 7, \"rb2410\"]]", "[4009, {}]", "[2202, 7]", "[1011]", "{\"a\": 1}"}) {
        SCOPED_TRACE(body);
        Push(body);
    }
    EXPECT_TRUE(node_->GetCapitalChangeStore().empty());
    // "[2202, 7]" is a snapshot of user 0 without records: recomputed and told, nothing else.
    ASSERT_EQ(sync_.got.size(), 1u);
    EXPECT_EQ(sync_.got[0], std::make_pair(static_cast<unsigned long>(TRADE_SYNC_CAPITAL), 0));
    for (const SMessage& m : messages_.got) {
        EXPECT_EQ(m.Msg, MSG_SERVER_TEXT);  // "[1011]" sends an empty text
        EXPECT_EQ(m.Text, "");
    }
}

TEST_F(NotifyTest, ACapitalMovementIsAppliedOnceWithItsWholeAmount) {
    SCapitalParam& capital = AddCapital(7, cny_);
    capital.InitCapital = 100;
    capital.ExpendableFund = 200;
    capital.TotalCapital = 300;
    node_->GetPositionInfos(7);  // the recomputation runs for a user with positions

    // 6,000,000,000.00 in cents: beyond 32 bits.
    const int64_t amount = 600000000000;
    const std::string push = R"([2011, 5, 7, "CNY", 600000000000])";
    Push(push);
    Push(push);
    EXPECT_EQ(capital.InitCapital, 100 + amount);
    EXPECT_EQ(capital.ExpendableFund, 200 + amount);
    EXPECT_EQ(capital.TotalCapital, 300 + amount);
    EXPECT_EQ(capital.Equity, 200 + amount);  // recomputed: frozen + expendable + margin + 0
    ASSERT_EQ(messages_.got.size(), 1u);
    EXPECT_EQ(messages_.got[0].Msg, MSG_CAPITAL_CHANGE);
    EXPECT_EQ(messages_.got[0].WParam, static_cast<uintptr_t>(cny_));
    EXPECT_EQ(messages_.got[0].LParam, amount);
    ASSERT_EQ(sync_.got.size(), 1u);
    EXPECT_EQ(sync_.got[0], std::make_pair(static_cast<unsigned long>(TRADE_SYNC_CAPITAL), 7));

    // A fractional amount rounds half away from zero; a sum past the int64 range saturates.
    Push(R"([2011, 6, 7, "CNY", -2.5])");
    EXPECT_EQ(capital.InitCapital, 100 + amount - 3);
    Push(R"([2011, 7, 7, "CNY", 9223372036854775807])");
    EXPECT_EQ(capital.InitCapital, INT64_MAX);
    EXPECT_EQ(messages_.got.back().LParam, INT64_MAX);
}

// Ids past 32 bits and text ids are told apart whole; a movement without a usable id is applied
// each time it comes, never merged with another.
TEST_F(NotifyTest, MovementsAreKeptApartByTheirWholeIds) {
    SCapitalParam& capital = AddCapital(7, cny_);
    node_->GetPositionInfos(7);
    struct Case {
        const char* id;
        int64_t total;  // expendable funds after the push
    };
    const Case cases[] = {
        {"4294967296", 100},                                            // 2^32: no 0
        {"0", 200},          {"4294967297", 300}, {"4294967296", 300},  // a repeat
        {R"("mv-1")", 400},  {R"("mv-2")", 500},  {R"("mv-1")", 500},  {"null", 600},
        {"null", 700},       {"1.5", 800},        {R"("")", 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Push(std::string("[2011, ") + c.id + R"(, 7, "CNY", 100])");
        EXPECT_EQ(capital.ExpendableFund, c.total);
    }
    EXPECT_EQ(node_->GetCapitalChangeStore()[7].count("4294967296"), 1u);
    EXPECT_EQ(node_->GetCapitalChangeStore()[7].size(), 5u);
}

TEST_F(NotifyTest, AMovementWithoutItsRecordIsRememberedAndNeverAppliedLater) {
    Push(R"([2011, 9, 7, "USD", 500])");
    ASSERT_EQ(node_->GetCapitalChangeStore()[7].count("9"), 1u);
    const SCapChanges& change = *node_->GetCapitalChangeStore()[7]["9"];
    EXPECT_EQ(change.UserId, 7);
    EXPECT_EQ(change.Currency, g_CurrencyServer2Local("USD"));
    EXPECT_EQ(change.Amount, 500);
    SCapitalParam& usd = AddCapital(7, g_CurrencyServer2Local("USD"));
    Push(R"([2011, 9, 7, "USD", 500])");
    EXPECT_EQ(usd.InitCapital, 0);
    EXPECT_TRUE(messages_.got.empty());
    EXPECT_TRUE(sync_.got.empty());
}

TEST_F(NotifyTest, ASnapshotReplacesFieldsAndWritesItsLine) {
    SCapitalParam& base = AddCapital(7, base_);
    SCapitalParam& cny = AddCapital(7, cny_);
    base.CloseProfit = 1;
    Push(R"([2202, {"initiator": 7, "currency": "CNY", "total_capital": 90000,
                    "init_capital": 80000, "mntn_mrgn": 1200.5, "expendable_fund": 50000,
                    "bc_margin": 30000, "bc_commission": "12", "bc_frozen": 100,
                    "bc_win_by_exit": -400, "settled_pl": 7, "credit_limit": 0,
                    "available_credit": 9, "margin": 111, "commission": 22, "frozen": 33,
                    "win_by_exit": 44}])");
    EXPECT_EQ(base.TotalCapital, 90000);
    EXPECT_EQ(base.InitCapital, 80000);
    EXPECT_EQ(base.MaintainMargin, 1201);
    EXPECT_EQ(base.ExpendableFund, 50000);
    EXPECT_EQ(base.Margin, 30000);
    EXPECT_EQ(base.Commission, 0);  // a text is logged but not taken
    EXPECT_EQ(base.FrozenCapital, 100);
    EXPECT_EQ(base.CloseProfit, -400);
    EXPECT_EQ(base.SettledProfit, 7);
    EXPECT_EQ(base.AvailableCredit, 9);
    EXPECT_EQ(cny.Margin, 111);
    EXPECT_EQ(cny.Commission, 22);
    EXPECT_EQ(cny.FrozenCapital, 33);
    EXPECT_EQ(cny.CloseProfit, 44);
    EXPECT_EQ(LastSubmitLogLine(),
              "[帐号:7(ID)] [维持保证金:1200.5 可用资金:50000 保证金:30000 手续费:\"12\" "
              "冻结资金:100 平仓盈亏:-400 已结算盈亏:7 授信额度:0 ]");
    ASSERT_EQ(sync_.got.size(), 1u);
    EXPECT_EQ(sync_.got[0].first, TRADE_SYNC_CAPITAL);
}

TEST_F(NotifyTest, ASnapshotWithoutABaseRecordStillUpdatesItsCurrency) {
    SCapitalParam& cny = AddCapital(7, cny_);
    node_->GetPositionInfos(7);
    Push(R"([2202, {"initiator": 7, "currency": "CNY", "mntn_mrgn": 5, "margin": 70}])");
    EXPECT_EQ(LastSubmitLogLine(), "[帐号:7(ID)] []");
    EXPECT_EQ(cny.Margin, 70);
    EXPECT_EQ(cny.Equity, 70);  // recomputed
    EXPECT_EQ(sync_.got.size(), 1u);
}

class LegsTest : public NotifyTest {
protected:
    RefPtr<WinlossStrategy> Leg(int type) {
        RefPtr<WinlossStrategy> leg = new WinlossStrategy;
        leg->Type = type;
        return leg;
    }
    PositionLegsKey Key(const std::string& instrument, int direction, const std::string& order) {
        PositionLegsKey key;
        key.Pos.InstrumentId = instrument;
        key.Pos.Direction = direction;
        key.Pos.Aim = qvEngine::AIM_SPECULATION;
        key.Pos.Yesterday = 1;
        key.OrderId = order;
        return key;
    }
    std::list<PositionLegs>& Legs() { return node_->GetWinlossStrategyMap()[7]; }
    void SetUp() override {
        NotifyTest::SetUp();
        node_->AddTradeSyncObserver(&sync_, TRADE_SYNC_STRATEGY);
    }
};

TEST_F(LegsTest, AnExecutedLegLeavesItsEntry) {
    Legs().push_back({Key("rb2410", 1, ""), Leg(0), Leg(0)});
    Legs().push_back({Key("rb2410", 0, "42"), Leg(0), nullptr});

    // Take-profit of the long yesterday speculation position, key without an order id.
    Push(R"([4008, [1, 7, "rb2410", 1, 1, 1]])");
    ASSERT_EQ(Legs().size(), 2u);
    EXPECT_FALSE(Legs().front().TakeProfit);
    EXPECT_TRUE(Legs().front().StopLoss);
    // The order id matches whatever the position; the last leg gone, the entry goes.
    Push(R"([4008, [1, 7, "other", 0, 3, 2, 42]])");
    ASSERT_EQ(Legs().size(), 1u);
    // A key without an order id does not match an entry kept with one, and vice versa.
    Push(R"([4008, [0, 7, "rb2410", 1, 1, 1, 5]])");
    EXPECT_TRUE(Legs().front().StopLoss);
    EXPECT_EQ(sync_.got.size(), 2u);
    // Unknown user: nothing, nobody told.
    Push(R"([4008, [0, 8, "rb2410", 1, 1, 1]])");
    EXPECT_EQ(sync_.got.size(), 2u);
}

TEST_F(LegsTest, ForeignInstrumentsIgnoreTheHedgeAndYesterdayFlags) {
    PositionLegsKey key = Key("CLZ4", 1, "");
    key.Pos.Yesterday = 0;
    Legs().push_back({key, nullptr, Leg(0)});
    Push(R"([4008, [0, 7, "CLZ4", 1, 3, 1]])");
    EXPECT_TRUE(Legs().empty());
}

TEST_F(LegsTest, ATriggerMarksTrailingLegsOnly) {
    RefPtr<WinlossStrategy> trailing = Leg(1);
    RefPtr<WinlossStrategy> fixed = Leg(0);
    Legs().push_back({Key("rb2410", 0, "77"), trailing, fixed});
    Push(R"([4009, [7, "rb2410", 0, 1, 1, 77]])");
    EXPECT_EQ(trailing->Triggered, 1);
    EXPECT_EQ(fixed->Triggered, 0);
    // Told also when no leg matched.
    Push(R"([4009, [7, "rb2410", 0, 1, 1]])");
    EXPECT_EQ(sync_.got.size(), 2u);
}

}  // namespace
}  // namespace qvtrader::test
