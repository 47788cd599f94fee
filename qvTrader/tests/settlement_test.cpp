// Settlement statements and the broadcast list: what goes out, and what the answers leave in the
// node's settlement list and in the results the observers hear.
#include <gtest/gtest.h>

#include "FakeNetworkNode.h"
#include "FeedbackRecorder.h"
#include "ParsedJson.h"
#include "TraderFixture.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/Currency.h"
#include "qvEngine/json/JsonText.h"
#include "settlement/SettlementCmds.h"
#include "settlement/StatementRead.h"

namespace qvtrader::test {
namespace {

// Facts of a session whose investor is 880001, with one rate table and one instrument.
class FixedFacts : public StatementFacts {
public:
    int LoggedInInvestor() const override { return 880001; }
    std::string ProfileName() const override { return "张三"; }
    std::string ProfileUserName() const override { return "zhangsan"; }
    int PriceDecimals(const std::string& instrument) const override {
        return instrument == "rb2410" ? 0 : -1;
    }
    int Currency(const std::string& instrument) const override {
        return instrument == "rb2410" ? 1 : -1;
    }
    double ExchangeRate(int user, int currency) const override {
        return user == 880001 && currency == 1 ? 7.1 : 1.0;
    }
};

using qvtest::Parsed;

class SettlementTest : public TraderFixture {
protected:
    void SetUp() override {
        TraderFixture::SetUp();
        network_.info.InvestorId = kInvestorId;
        core_->AddNode(NODE_NETWORK, &network_);
        hostLib::SetLinkSender(hostLib::CMD_LINK_QUERY,
                               [this](const char* data, int length, int msgType) {
                                   query_types_.push_back(msgType);
                                   Json::Value request = Parsed(std::string(data, length));
                                   query_.push_back(request);
                                   return 1;
                               });
    }
    void TearDown() override {
        hostLib::SetLinkSender(hostLib::CMD_LINK_QUERY, nullptr);
        core_->RemoveNode(&network_);
        TraderFixture::TearDown();
    }

    // Fetches the settlement list of user and answers it with r.
    qvEngine::SBasicFeedback FetchList(int user, const std::string& r) {
        BasicFeedbackRecorder observer;
        sent_.clear();
        EXPECT_EQ(node_->QuerySettlementList(user, &observer), CMD_RET_SENT);
        EXPECT_EQ(Sent().size(), 1u);
        Answer(Sent().back().Request, r);
        EXPECT_EQ(observer.got.size(), 1u);
        return observer.got.empty() ? qvEngine::SBasicFeedback{} : observer.got[0];
    }

    FakeNetworkNode network_;
    std::vector<Json::Value> query_;
    std::vector<int> query_types_;
};

constexpr char kFirstStatement[] =
    R"([10000,[{"uid":5,"name":"李四","username":"lisi","trading_day":20240614,"type":1,)"
    R"("pre_settle_total_cap":5000000000,"settled_margin":-1234567890123,"win_by_exit":12.5,)"
    R"("win_by_position":-12.5,"quality":3,"confirmed_at":1718380800,"updated_at":1718300000,)"
    R"("content":"<p>结算单</p>"},)"
    R"([{"instrument_id":"rb2410","product_code":"rb","exchange":"SHFE","volume":2,)"
    R"("trade_price":3650,"margin":-7,"cost":4000000000,"commission":3.25,"vorh":1,)"
    R"("direction":1,"entry_or_exit":1,"local_id":"T1","win_by_exit":-300,"trade_amount":73000}],)"
    R"([{"instrument_id":"rb2410","volume":1,"cost":3650,"pos_type":1,"vorh":3,"margin":1800}]]])";
constexpr char kSecondStatement[] =
    R"([10000,[{"uid":5,"trading_day":20240617,"type":0},)"
    R"([{"instrument_id":"ag2412","local_id":"T2"},{"instrument_id":"ag2412","local_id":"T3"}],[]]])";

TEST_F(SettlementTest, TheListRequestNamesTheUserAndKeepsTheLoggedInIdentity) {
    FetchList(5, "[10001,\"x\"]");
    EXPECT_EQ(qvEngine::JsonText::Write(Sent()[0].Request[2]), "[880001,31,\"sk-test-1\"]");
    EXPECT_EQ(qvEngine::JsonText::Write(Sent()[0].Request[3]), "[5]");
    EXPECT_EQ(network_.info.InvestorId, kInvestorId);
}

TEST_F(SettlementTest, AListAnswerFillsTheStoredStatementWithSixtyFourBitMoney) {
    const qvEngine::SBasicFeedback feedback = FetchList(5, kFirstStatement);
    EXPECT_EQ(feedback.code, 2069);
    EXPECT_EQ(feedback.result, 0);
    EXPECT_EQ(feedback.value, 5);

    const SettlementList& list = node_->GetSettlementList();
    EXPECT_EQ(list.HasStatement, 1);
    EXPECT_EQ(list.UserId, 5u);
    EXPECT_EQ(list.Name, "李四");
    EXPECT_EQ(list.TradingDay, 20240614u);
    EXPECT_EQ(list.Type, 1);
    EXPECT_EQ(list.PreSettleTotalCap, 5000000000);
    EXPECT_EQ(list.SettledMargin, -1234567890123);
    EXPECT_EQ(list.WinByExit, 13);  // halves away from zero
    EXPECT_EQ(list.WinByPosition, -13);
    EXPECT_EQ(list.Quality, 3);
    EXPECT_EQ(list.ConfirmedAt, "1718380800");
    EXPECT_EQ(list.Content, "<p>结算单</p>");
    ASSERT_EQ(list.Trades.size(), 1u);
    const SettlementTrade& trade = *list.Trades[0];
    EXPECT_EQ(trade.Price, 3650);
    EXPECT_EQ(trade.TradePrice, 3650);
    EXPECT_EQ(trade.Margin, -7);  // signed: no wrap to a huge unsigned amount
    EXPECT_EQ(trade.Cost, 4000000000);
    EXPECT_DOUBLE_EQ(trade.Commission, 3.25);
    EXPECT_EQ(trade.CloseProfit, -300);
    EXPECT_EQ(trade.TradeNo, "T1");
    EXPECT_EQ(trade.IsOpen, 1);
    EXPECT_EQ(trade.IsSpeculation, 1);
    ASSERT_EQ(list.Positions.size(), 1u);
    const SettlementPosition& position = *list.Positions[0];
    EXPECT_EQ(position.OpeningTradingDay, 20240614u);
    EXPECT_EQ(position.PosTypeFlag, 1);
    EXPECT_EQ(position.IsSpeculation, 0);  // vorh 3: hedge
    EXPECT_EQ(position.Cost, 3650);
    EXPECT_EQ(position.SettlementPrice, 3650);
}

TEST_F(SettlementTest, ASecondStatementReplacesTheFirstAndAnEmptyOneOnlyClearsTheFlag) {
    FetchList(5, kFirstStatement);
    FetchList(5, kSecondStatement);
    const SettlementList& list = node_->GetSettlementList();
    EXPECT_EQ(list.TradingDay, 20240617u);
    EXPECT_EQ(list.SettledMargin, 0);  // nothing of the first statement stays
    EXPECT_EQ(list.Content, "");
    ASSERT_EQ(list.Trades.size(), 2u);
    EXPECT_EQ(list.Trades[0]->TradeNo, "T2");
    EXPECT_TRUE(list.Positions.empty());

    for (const char* empty : {"[10000,[]]", "[10000]", "[10000,{}]"}) {
        SCOPED_TRACE(empty);
        FetchList(5, kSecondStatement);
        EXPECT_EQ(FetchList(5, empty).result, 0);
        EXPECT_EQ(list.HasStatement, 0);
        EXPECT_EQ(list.TradingDay, 20240617u);
        EXPECT_EQ(list.Trades.size(), 2u);
    }
}

TEST_F(SettlementTest, AFailedOrMalformedListAnswerLeavesTheStoredStatement) {
    FetchList(5, kFirstStatement);
    const struct {
        const char* Answer;
        const char* Text;
    } cases[] = {
        {"[10001,\"无结算单\"]", "无结算单"},
        {"[10000,\"not a statement\"]", "结算单数据格式错误"},
        {"[10000,[42]]", "结算单数据格式错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        const qvEngine::SBasicFeedback feedback = FetchList(5, c.Answer);
        EXPECT_EQ(feedback.result, 1);
        EXPECT_EQ(feedback.text, c.Text);
        EXPECT_EQ(node_->GetSettlementList().HasStatement, 1);
        EXPECT_EQ(node_->GetSettlementList().Trades.size(), 1u);
    }
}

TEST_F(SettlementTest, ConfirmationNamesTheStoredStatementWhenNoUserIsGiven) {
    FetchList(5, kFirstStatement);
    const struct {
        int User;
        const char* Body;
        const char* Answer;
        int Result;
        const char* Text;
    } cases[] = {
        {-1, "[5,1,20240614]", "[10000]", 0, ""},
        {9, "[9,1,20240614]", "[10001,\"已确认\"]", 1, "已确认"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        sent_.clear();
        BasicFeedbackRecorder observer;
        ASSERT_EQ(node_->ConfirmSettlement(c.User, &observer), CMD_RET_SENT);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0].Request[0].asInt(), 2070);
        EXPECT_EQ(qvEngine::JsonText::Write(Sent()[0].Request[3]), c.Body);
        Answer(Sent()[0].Request, c.Answer);
        ASSERT_EQ(observer.got.size(), 1u);
        EXPECT_EQ(observer.got[0].code, 2070);
        EXPECT_EQ(observer.got[0].result, c.Result);
        EXPECT_EQ(observer.got[0].text, c.Text);
    }
}

TEST_F(SettlementTest, AStatementQueryInPartsReachesTheObserversOnceOnTheQueryLink) {
    FeedbackRecorder observer;
    SSettlementQuery query;
    query.Currency = 1;
    query.FromDay = "2024-06-01";
    query.ToDay = "2024-06-30";
    ASSERT_EQ(node_->QuerySettlements(query, &observer), CMD_RET_SENT);
    ASSERT_EQ(query_.size(), 1u);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(query_types_[0], 105);
    const Json::Value& request = query_[0];
    EXPECT_EQ(request[0].asInt(), 9506);
    EXPECT_EQ(qvEngine::JsonText::Write(request[3]),
              "{\"currency\":\"USD\",\"trading_day\":[\"2024-06-01\",\"2024-06-30\"]}");

    Answer(request, R"([10003,{"uid":5,"trading_day":20240603}])");
    Answer(request, R"([10003,{"uid":5,"trading_day":20240604}])");
    EXPECT_TRUE(observer.got.empty());
    Answer(request, R"([10000,{"uid":5,"trading_day":20240605}])");
    ASSERT_EQ(observer.got.size(), 1u);
    auto* result = dynamic_cast<QrySettlementsParam*>(observer.got[0].get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Code, 9506);
    EXPECT_EQ(result->Error, 0);
    ASSERT_EQ(result->Settlements.size(), 3u);
    EXPECT_EQ(result->Settlements.back()->TradingDay, 20240605u);
    EXPECT_EQ(manager_->PendingCount(), 0u);

    ASSERT_EQ(node_->QuerySettlements(query, &observer), CMD_RET_SENT);
    Answer(query_.back(), "[10001,\"查询失败\"]");
    ASSERT_EQ(observer.got.size(), 2u);
    EXPECT_EQ(observer.got[1]->Error, 1);
    EXPECT_EQ(observer.got[1]->Text, "查询失败");
}

// A server that keeps sending parts: the query takes as many statements as its cap, then fails
// without them; a refusal after parts carries none either.
TEST_F(SettlementTest, AStatementQueryFailsPastItsCapAndAFailedOneHasNoStatements) {
    FeedbackRecorder observer;
    SSettlementQuery query;
    query.FromDay = "2000-01-01";
    query.ToDay = "2024-06-30";
    ASSERT_EQ(node_->QuerySettlements(query, &observer), CMD_RET_SENT);
    const Json::Value request = query_.back();
    for (size_t i = 0; i < CQrySettlementsCmd::kMaxStatements; ++i) {
        Answer(request, R"([10003,{"uid":5,"trading_day":20240603}])");
    }
    EXPECT_TRUE(observer.got.empty());
    EXPECT_EQ(manager_->PendingCount(), 1u);
    Answer(request, R"([10003,{"uid":5,"trading_day":20240604}])");
    ASSERT_EQ(observer.got.size(), 1u);
    auto* result = dynamic_cast<QrySettlementsParam*>(observer.got[0].get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Error, 1);
    EXPECT_EQ(result->Text, "结算单数量超出上限");
    EXPECT_TRUE(result->Settlements.empty());
    EXPECT_EQ(manager_->PendingCount(), 0u);

    ASSERT_EQ(node_->QuerySettlements(query, &observer), CMD_RET_SENT);
    Answer(query_.back(), R"([10003,{"uid":5,"trading_day":20240603}])");
    Answer(query_.back(), R"([10001,"忙"])");
    ASSERT_EQ(observer.got.size(), 2u);
    result = dynamic_cast<QrySettlementsParam*>(observer.got[1].get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, "忙");
    EXPECT_TRUE(result->Settlements.empty());
}

TEST(StatementReadTest, AQueriedStatementReadsItsCapitalLinesAndRoundsMoneyIn64Bits) {
    const Json::Value part = Parsed(R"({
        "uid": 880001, "currency": "USD", "trading_day": 20240614,
        "settlement_capital": {"base_currency": "CNY", "settled_total_cap": 9000000000,
            "margin": -5, "total_capital": 7, "credit_limit": "n/a", "available_credit": 2.5},
        "settlement_positions": [
            {"instrument_id": "rb2410", "origin_cost": 3000000000.5, "cost": -12.5,
             "settlement_price": 3650.4, "pos_type": 2, "vorh": 1, "direction": 1},
            {"instrument_id": "cu2409", "dec_in_price": 2, "exchange_rate": 0.9,
             "origin_cost": true}],
        "settlement_trades": [{"instrument_id": "rb2410", "commission": 12, "amount": -4000000000,
            "type": 1, "trade_no": "N1"}],
        "settlement_capital_changes": [{"id": 3, "uid": 880001, "amount": -20000,
            "currency": "CNY", "occured_at": 1718300000, "comment": "出金"}],
        "currency_settlements": [{"currency": "USD", "margin": 400}],
        "settlement_credit_changes": [{"amount": 100, "credit_change_id": 8}]})");
    FixedFacts facts;
    const qvEngine::RefPtr<SettlementList> s = ReadQueriedStatement(part, facts);
    EXPECT_EQ(s->Uid, 880001u);
    EXPECT_EQ(s->Name, "张三");
    EXPECT_EQ(s->UserName, "zhangsan");
    EXPECT_EQ(s->Type, 1);
    EXPECT_EQ(s->BaseCurrency, 0);
    EXPECT_EQ(s->SettledTotalCap, 9000000000);
    EXPECT_EQ(s->SettledMargin, -5);
    EXPECT_EQ(s->SettledInitCap, 7);
    EXPECT_EQ(s->CreditLimit, 0);      // not a number: not read
    EXPECT_EQ(s->AvailableCredit, 3);  // rounded
    ASSERT_EQ(s->Positions.size(), 2u);
    EXPECT_EQ(s->Positions[0]->OriginCost, 3000000001);  // no 32-bit truncation
    EXPECT_EQ(s->Positions[0]->Cost, -13);               // halves away from zero
    EXPECT_EQ(s->Positions[0]->SettlementPrice, 3650);
    EXPECT_EQ(s->Positions[0]->PosTypeFlag, 1);
    EXPECT_EQ(s->Positions[0]->DecInPrice, 0);             // from the market
    EXPECT_DOUBLE_EQ(s->Positions[0]->ExchangeRate, 7.1);  // the user's rate of the currency
    EXPECT_EQ(s->Positions[1]->DecInPrice, 2);             // as given
    EXPECT_DOUBLE_EQ(s->Positions[1]->ExchangeRate, 0.9);
    EXPECT_EQ(s->Positions[1]->OriginCost, 0);  // a boolean is no amount
    ASSERT_EQ(s->Trades.size(), 1u);
    EXPECT_EQ(s->Trades[0]->Amount, -4000000000);
    EXPECT_DOUBLE_EQ(s->Trades[0]->Commission, 12.0);
    EXPECT_EQ(s->Trades[0]->IsOpen, 1);
    ASSERT_EQ(s->CapitalChanges.size(), 1u);
    EXPECT_EQ(s->CapitalChanges.front()->ChangeId, 3u);
    EXPECT_EQ(s->CapitalChanges.front()->Amount, -20000);
    EXPECT_EQ(s->CapitalChanges.front()->Comment, "出金");
    ASSERT_EQ(s->CurrencyDetails.size(), 1u);
    EXPECT_EQ(s->CurrencyDetails[0]->Currency, 1);
    ASSERT_EQ(s->CreditChanges.size(), 1u);
    EXPECT_EQ(s->CreditChanges.front()->CreditChangeId, 8u);
}

// "dec_in_price" rounds to the nearest whole number of decimals; a value outside 0..18 (or one
// too large for any integer) is no number of decimals and the instrument's own is taken.
TEST(StatementReadTest, PriceDecimalsRoundAndStayInRange) {
    struct Case {
        const char* given;
        int decimals;
    };
    const Case cases[] = {{"2", 2},     {"2.6", 3},    {"2.4", 2},       {"0.5", 1},
                          {"18.4", 18}, {"-0.4", 0},   {"-1", 0},        {"19", 0},
                          {"1e300", 0}, {"-1e300", 0}, {"4294967298", 0}};
    FixedFacts facts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const qvEngine::RefPtr<SettlementList> s = ReadQueriedStatement(
            Parsed(std::string(R"({"settlement_positions": [{"instrument_id": "rb2410",)") +
                   R"("dec_in_price": )" + c.given + "}]}"),
            facts);
        ASSERT_EQ(s->Positions.size(), 1u);
        EXPECT_EQ(s->Positions[0]->DecInPrice, c.decimals);
    }
}

TEST(StatementReadTest, ListLinesTakeTheirDecimalsAndRatesAsQueriedLinesDo) {
    // Each line: given decimals and rate, or the market's decimals and the user's rate.
    const Json::Value data = Parsed(R"([{"uid": 880001, "trading_day": 1718294400},
        [{"instrument_id": "rb2410"}, {"instrument_id": "cu2409", "dec_in_price": 2,
          "exchange_rate": 0.9}, {"instrument_id": "cu2409", "dec_in_price": "2",
          "exchange_rate": "0.9"}],
        [{"instrument_id": "rb2410"}, {"instrument_id": "cu2409", "dec_in_price": 2,
          "exchange_rate": 0.9}, {"instrument_id": "cu2409"}]])");
    struct Expected {
        int decimals;
        double rate;
    };
    const Expected expected[] = {{0, 7.1}, {2, 0.9}, {-1, 1.0}};
    FixedFacts facts;
    SettlementList list;
    ASSERT_TRUE(ApplySettlementList(list, data, 880001, facts));
    ASSERT_EQ(list.Trades.size(), 3u);
    ASSERT_EQ(list.Positions.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Trades[i]->DecInPrice, expected[i].decimals) << "trade " << i;
        EXPECT_DOUBLE_EQ(list.Trades[i]->ExchangeRate, expected[i].rate) << "trade " << i;
        EXPECT_EQ(list.Positions[i]->DecInPrice, expected[i].decimals) << "position " << i;
        EXPECT_DOUBLE_EQ(list.Positions[i]->ExchangeRate, expected[i].rate) << "position " << i;
        EXPECT_EQ(list.Positions[i]->OpeningTradingDay, 1718294400u);
        EXPECT_EQ(list.Positions[i]->CreatedAt, 0u);  // the list carries no position time
    }
}

TEST(StatementReadTest, ProfileNamesGoOnlyOnTheLoggedInInvestorsStatement) {
    FixedFacts facts;
    const qvEngine::RefPtr<SettlementList> other =
        ReadQueriedStatement(Parsed(R"({"uid": 5})"), facts);
    EXPECT_EQ(other->Name, "");
    EXPECT_EQ(other->UserName, "");
    const qvEngine::RefPtr<SettlementList> own =
        ReadQueriedStatement(Parsed(R"({"uid": 880001})"), facts);
    EXPECT_EQ(own->Name, "张三");
}

TEST_F(SettlementTest, TheBroadcastListReachesTheObservers) {
    FeedbackRecorder observer;
    ASSERT_EQ(node_->QueryTradeBroadcasts(3, &observer), CMD_RET_SENT);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(qvEngine::JsonText::Write(Sent()[0].Request[3]), "[3]");
    Answer(Sent()[0].Request,
           R"([10000,[{"user_name":"王五","id":4,"channel":1002,"content_rank":2,"days":30,)"
           R"("remaining_days":12,"continues_unit":"月"}]])");
    ASSERT_NE(node_->QueryTradeBroadcasts(3, &observer), 0);
    Answer(Sent()[1].Request, "[10001,\"无直播\"]");
    ASSERT_EQ(observer.got.size(), 2u);
    auto* list = dynamic_cast<TradeBroadcastParam*>(observer.got[0].get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Code, 66003);
    ASSERT_EQ(list->Broadcasts.size(), 1u);
    const TradeBroadcastInfo& info = list->Broadcasts.front();
    EXPECT_EQ(info.UserName, "王五");
    EXPECT_EQ(info.Channel, 1002u);
    EXPECT_EQ(info.RemainingDays, 12);
    EXPECT_EQ(info.ContinuesUnit, "月");
    EXPECT_EQ(observer.got[1]->Error, 1);
    EXPECT_EQ(observer.got[1]->Text, "无直播");
}

}  // namespace
}  // namespace qvtrader::test
