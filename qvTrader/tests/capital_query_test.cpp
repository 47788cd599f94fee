// The capital, position and capital-movement queries: requests, answers read into result records
// (the money rule, pages, refusals), the lots' commission and the per-user batches.
#include <gtest/gtest.h>

#include "QueryFixture.h"
#include "hostLib/Currency.h"
#include "hostLib/ParallelCommunicate.h"
#include "queries/CapitalBatches.h"
#include "queries/LotCommission.h"
#include "queries/OrderBatches.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;

class CapitalQueryTest : public QueryFixture {};

TEST_F(CapitalQueryTest, CapitalAnswerFillsOneRecordPerCurrencyByTheMoneyRule) {
    ASSERT_EQ(node_->QueryCapital(7, &results_), CMD_RET_SENT);
    const Json::Value& request = Sent().back().Request;
    EXPECT_EQ(request[0].asInt(), 2012);
    EXPECT_EQ(qvEngine::JsonText::Write(request[3]), "[7]");

    AnswerLast(10000, R"([
        {"currency":"CNY","margin":1,"total_capital":5},
        {"currency":"CNY","margin":1234.6,"commission":-2.5,"frozen_capital":0.005,
         "expendable_fund":"12","total_capital":987654,"win_by_exit":-7,
         "expendable_rate":0.25,"entry_rate":1,"route_to":3,"restricted_uid":9,"status":"ok",
         "credit_limit":100,"available_credit":40},
        {"currency":"USD","base_currency":"USD","settled_pl":3},
        {"currency":"HKD"}])");
    auto* result = results_.Last<CapitalParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Code, 2012);
    EXPECT_EQ(result->Error, 0);
    EXPECT_EQ(result->UserId, 7);
    EXPECT_EQ(result->BaseCurrency, g_CurrencyServer2Local("USD"));
    ASSERT_EQ(result->Capitals.size(), 3u);
    const SCapitalParam& cny = *result->Capitals.at(g_CurrencyServer2Local("CNY"));
    EXPECT_EQ(cny.Margin, 1235);       // the second CNY object replaced the first
    EXPECT_EQ(cny.Commission, -3);     // half away from zero
    EXPECT_EQ(cny.FrozenCapital, 0);   // 0.005 rounds to 0
    EXPECT_EQ(cny.ExpendableFund, 0);  // a text is no money
    EXPECT_EQ(cny.TotalCapital, 987654);
    EXPECT_EQ(cny.Equity, 987654);
    EXPECT_EQ(cny.CloseProfit, -7);
    EXPECT_DOUBLE_EQ(cny.ExpendableRate, 0.25);
    EXPECT_DOUBLE_EQ(cny.EntryRate, 1.0);
    EXPECT_EQ(cny.RouteTo, 3);
    EXPECT_EQ(cny.RestrictedUid, 9);
    EXPECT_EQ(cny.Status, "ok");
    EXPECT_EQ(cny.CurrencyText, "CNY");
    EXPECT_EQ(cny.CreditLimit, 100);
    EXPECT_EQ(cny.AvailableCredit, 40);
    EXPECT_EQ(cny.FloatProfit, 0);
    EXPECT_EQ(result->Capitals.at(g_CurrencyServer2Local("USD"))->SettledProfit, 3);
    EXPECT_EQ(result->Capitals.at(g_CurrencyServer2Local("HKD"))->RouteTo, 0);
}

TEST_F(CapitalQueryTest, RefusedOrUnknownAnswersAreErrorsWithoutRecords) {
    struct Case {
        int status;
        const char* data;
        const char* text;
    };
    for (const Case& c : {Case{10001, R"("账户不存在")", "账户不存在"},
                          Case{10042, R"([{"currency":"CNY"}])", nullptr}}) {
        SCOPED_TRACE(c.status);
        results_.got.clear();
        node_->QueryCapital(7, &results_);
        AnswerLast(c.status, c.data);
        auto* result = results_.Last<CapitalParam>();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Error, 1);
        EXPECT_TRUE(result->Capitals.empty());
        if (c.text != nullptr) {
            EXPECT_EQ(result->Text, c.text);
        }
        EXPECT_EQ(result->BaseCurrency, -1);
    }
    // No store was touched.
    EXPECT_TRUE(node_->GetCapitalMap().empty());
}

TEST_F(CapitalQueryTest, AggregatedPositionsCollectPagesAndTellOnce) {
    ASSERT_EQ(node_->QueryPositions(7, &results_), CMD_RET_SENT);
    EXPECT_EQ(Sent().back().Request[0].asInt(), 2005);
    EXPECT_EQ(Sent().back().MsgType, 101);
    AnswerLast(10003, R"([
        {"instrument_id":"rb2410","direction":1,"type":2,"vorh":1,"cost":3500.5,"volume":2,
         "margin":100.4,"commission":3,"product_code":"rb","frozen_volume":1,"updated_at":77},
        {"instrument_id":"rb2410","direction":1,"type":2,"vorh":1,"cost":3510,"volume":3}])");
    EXPECT_TRUE(results_.got.empty());
    AnswerLast(10000, R"([
        {"instrument_id":"rb2410","direction":0,"type":1,"vorh":2,"cost":3400,"volume":1},
        {"instrument_id":"rb2410","direction":1,"type":7,"vorh":1,"cost":3300,"volume":4}])");
    ASSERT_EQ(results_.got.size(), 1u);
    auto* result = results_.Last<PositionParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Code, 2005);
    ASSERT_EQ(result->Positions.GetCount(), 3);
    const qvEngine::SPositionInfo* today =
        result->Positions.Find(qvEngine::SPos("rb2410", 1, 0, 1));
    ASSERT_NE(today, nullptr);
    ASSERT_EQ(today->Details.size(), 2u);
    EXPECT_EQ(today->Details[0].Price, 3501);
    EXPECT_EQ(today->Details[0].Margin, 100);
    EXPECT_EQ(today->Details[0].Commission, 3);
    EXPECT_EQ(today->Details[1].Volume, 3u);
    EXPECT_EQ(today->ProductCode, "");  // the second object had none
    const qvEngine::SPositionInfo* shortHedge =
        result->Positions.Find(qvEngine::SPos("rb2410", 0, 1, 3));
    ASSERT_NE(shortHedge, nullptr);
    EXPECT_NE(result->Positions.Find(qvEngine::SPos("rb2410", 1, 1, 1)), nullptr);  // type 7
}

TEST_F(CapitalQueryTest, AFailedPageLeavesNoRecords) {
    node_->QueryPositions(7, &results_);
    AnswerLast(10003, R"([{"instrument_id":"rb2410","direction":1,"volume":2}])");
    AnswerLast(10001, R"("超时")");
    auto* result = results_.Last<PositionParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Error, 1);
    EXPECT_EQ(result->Text, "超时");
    EXPECT_EQ(result->Positions.GetCount(), 0);
}

TEST(LotCommissionTest, ExactIntegerRounding) {
    struct Case {
        double perLot, byValue;
        int unit;
        int64_t price;
        int decimals;
        uint32_t volume;
        int64_t expected;
    };
    const Case cases[] = {
        {500.0, 0.0001, 10, 38500, 0, 2, 8700},       // 1000 + 2 x 3850
        {RATE_UNSET, 0.0001, 10, 38500, 0, 2, 7700},  // an unset half counts as 0
        {500.0, RATE_UNSET, 10, 38500, 0, 2, 1000},
        {RATE_UNSET, RATE_UNSET, 10, 38500, 0, 2, 0},
        {0.0, 0.000005, 10, 38500, 0, 3, 579},    // 1.925 price units: 192.5 -> 193 a lot
        {0.0, 0.0003, 10, 45, 0, 1, 14},          // 13.5 exactly (a double says 13.4999...)
        {0.0, 0.00007, 10, 50, 0, 2, 8},          // 3.5 exactly, 4 a lot
        {0.0, 0.000025, 300, 35005, 1, 1, 2625},  // 262.5375 price units: 2625.375 cents
        {0.0, 0.00003, 5, 1234567, 3, 1, 19},     // 185.185 .. x0.1 -> 18.52 -> 19
        {2.5, 0.0, 10, 1, 0, 1, 3},               // 2.5 rounds away from zero
        {0.4, 0.0, 10, 1, 0, 3, 1},  // 3 x 0.4 = 1.2 rounded once, not 0.4 rounded a lot
        {0.3, 0.0, 10, 1, 0, 5, 2},  // 1.5 -> 2, where a lot's 0.3 rounds to 0
        {-2.5, 0.0, 10, 1, 0, 1, -3},
        {0.0, 0.0001, 10, 38500, -1, 2, 0},  // no decimals: no turnover term
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LotCommission(c.perLot, c.byValue, c.unit, c.price, c.decimals, c.volume),
                  c.expected)
            << c.perLot << " " << c.byValue << " " << c.price << " d" << c.decimals;
    }
    EXPECT_EQ(LotCommission(0, 1e300, 10, 5, 0, 1), 0);  // absurd rate counts as 0
    EXPECT_EQ(LotCommission(0, 1e8, 1 << 30, INT64_MAX, 0, 1), INT64_MAX);
}

TEST_F(CapitalQueryTest, DetailedPositionsGoOverTheQueryLinkWithComputedCommission) {
    (*market_)->AddInstrument("cu2409", {.ExchangeId = "SHFE",
                                         .ProductCode = "cu",
                                         .Multiplier = 10,
                                         .Decimals = 0,
                                         .DeliveryMonth = 9});
    (*market_)->AddVariety("cu", {.ExchangeId = "SHFE", .Multiplier = 10, .Decimals = 0});
    SetCommission(7, "cu", 9, 0, 500.0, 0.0001);
    SetCommission(7, "cu", 9, 1, RATE_UNSET, 0.0001);
    RefPtr<CQryPositionCmd2> command = new CQryPositionCmd2(7);
    command->addObserver(&results_);
    hostLib::CommandMgr::Instance()->PushCommand(command.get());
    command->BuildRequest();
    ASSERT_EQ(command->SendOut(), CMD_RET_SENT);
    EXPECT_EQ(Sent().back().MsgType, 105);
    EXPECT_EQ(command->GetDescription(), "获取用户:7持仓信息");
    AnswerLast(10003, R"([
        {"instrument_id":"cu2409","direction":1,"type":2,"vorh":1,"product_code":"cu",
         "contract_no":"C1","order_id":42,"price":38500,"volume":2,"frozen_volume":1,
         "margin":10.5,"created_at":200,"initiator_id":5,"dec_in_price":0,"commission":1}])");
    AnswerLast(10000, R"([
        {"instrument_id":"cu2409","direction":1,"type":2,"vorh":1,"product_code":"cu",
         "contract_no":"C2","order_id":"x","price":38500,"volume":1,"frozen_volume":2,
         "created_at":100},
        {"instrument_id":"cu2409","direction":0,"type":2,"vorh":1,"product_code":"cu",
         "contract_no":"C3","price":38500,"volume":2}])");
    ASSERT_EQ(results_.got.size(), 1u);
    auto* result = results_.Last<PositionParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Code, 2195);
    const qvEngine::SPositionInfo* longs = result->Positions.Find(qvEngine::SPos("cu2409", 1));
    ASSERT_NE(longs, nullptr);
    ASSERT_EQ(longs->Details.size(), 2u);
    const auto& c1 = longs->Details[0];
    EXPECT_EQ(c1.OrderId, "42");
    EXPECT_EQ(c1.Commission, 8700);
    EXPECT_EQ(c1.Margin, 11);
    EXPECT_EQ(c1.InitiatorId, 5);
    EXPECT_EQ(longs->Details[1].OrderId, "");
    EXPECT_EQ(longs->Details[1].InitiatorId, -1);
    EXPECT_EQ(longs->Details[1].Commission, 4350);
    EXPECT_EQ(longs->FrozenVolume, 3);
    EXPECT_EQ(longs->FirstOpenTime, 100u);
    EXPECT_EQ(longs->OpenTime, 100u);
    EXPECT_EQ(longs->DecInPrice, 0);
    const qvEngine::SPositionInfo* shorts = result->Positions.Find(qvEngine::SPos("cu2409", 0));
    ASSERT_NE(shorts, nullptr);
    EXPECT_EQ(shorts->Details[0].Commission, 7700);  // the per-lot half is unset
}

TEST_F(CapitalQueryTest, CapitalMovementsInAnswerOrder) {
    ASSERT_EQ(node_->QueryCapInOut(7, 0, 1700000000, &results_), CMD_RET_SENT);
    EXPECT_EQ(qvEngine::JsonText::Write(Sent().back().Request[3]), R"([7,"",""])");
    node_->QueryCapInOut(7, 1700000000, 1700100000, &results_);
    const Json::Value& body = Sent().back().Request[3];
    EXPECT_EQ(body[1].asString().size(), 10u);
    EXPECT_EQ(body[1].asString().substr(0, 8), "2023-11-");
    AnswerLast(10000, R"([{"created_at":5,"aid":9,"delta":-1250,"comment":"出金"},
                          {"aid":10,"delta":300}])");
    auto* result = results_.Last<CapInOutParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Code, 2104);
    ASSERT_EQ(result->Changes.size(), 2u);
    EXPECT_EQ(result->Changes.front()->Amount, -1250);
    EXPECT_EQ(result->Changes.front()->Comment, "出金");
    EXPECT_EQ(result->Changes.front()->OccurredAt, 5u);
    EXPECT_EQ(result->Changes.back()->Aid, 10u);
    EXPECT_EQ(result->Changes.back()->Comment, "");
    EXPECT_EQ(result->Changes.back()->UserId, 0);
}

// A batch issues commands for the smallest users first and answers the runner by its mode.
TEST_F(CapitalQueryTest, BatchesIssueUsersInOrderAndAnswerByMode) {
    struct Case {
        int mode;
        int first, second;
    };
    for (const Case& c : {Case{1, 2, 3}, Case{0, 0, 1}}) {
        RefPtr<CQryCapitalNewCmd> batch = new CQryCapitalNewCmd({7, 3, 5}, c.mode);
        std::list<RefPtr<hostLib::ICommand>> out;
        EXPECT_EQ(batch->NextCommands(2, out), c.first);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(dynamic_cast<CQryCapitalCmd&>(*out.front()).UserId(), 3);
        EXPECT_EQ(dynamic_cast<CQryCapitalCmd&>(*out.back()).UserId(), 5);
        out.clear();
        EXPECT_EQ(batch->NextCommands(2, out), c.second);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(dynamic_cast<CQryCapitalCmd&>(*out.front()).UserId(), 7);
    }
    RefPtr<CQryPositionNewCmd> positions = new CQryPositionNewCmd({1});
    std::list<RefPtr<hostLib::ICommand>> none;
    EXPECT_EQ(positions->NextCommands(0, none), 2);
    EXPECT_TRUE(none.empty());
}

TEST_F(CapitalQueryTest, BatchSummaryNamesRefusalsAndTimeOuts) {
    hostLib::CParallelCommunicate::Instance()->SetLimit(4);
    CQryCapitalNewCmd* batch = node_->QueryCapitalOfUsers({3, 5}, &results_);
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(Sent().size(), 2u);
    Answer(Sent()[0].Request, R"([10001,"无权限"])");
    ASSERT_EQ(results_.got.size(), 1u);  // user 3's own result
    EXPECT_EQ(results_.Last<CapitalParam>()->UserId, 3);
    Answer(Sent()[1].Request, R"([10000,[{"currency":"CNY"}]])");
    ASSERT_EQ(results_.got.size(), 3u);
    auto* summary = results_.Last<CapitalParam>();
    EXPECT_EQ(summary->Kind, MultiUserParam::KIND_BATCH_SUMMARY);
    EXPECT_EQ(summary->Code, 2012);
    EXPECT_EQ(summary->Error, 2);
    EXPECT_EQ(summary->UserErrors, (std::map<int, std::string>{{3, "无权限"}}));

    RefPtr<CQryPositionNewCmd> positions = new CQryPositionNewCmd({4});
    std::list<RefPtr<hostLib::ICommand>> out;
    positions->NextCommands(1, out);
    positions->OnCommandTimeout(out.front().get());
    RefPtr<CQryCapitalCmd> foreign = new CQryCapitalCmd(9);
    positions->OnCommandTimeout(foreign.get());
    EXPECT_EQ(positions->Summary().UserErrors, (std::map<int, std::string>{{4, "查询超时"}}));
}

// Links that refuse the sends end each batch inside the call: the call hands back no batch (never
// a freed one), and the batch's summary was told.
TEST_F(CapitalQueryTest, BatchesEndedByAFailedSendAreNotHandedBack) {
    hostLib::CParallelCommunicate::Instance()->SetLimit(4);
    send_result_ = 2;
    hostLib::SetLinkSender(hostLib::CMD_LINK_QUERY, [](const char*, int, int) { return 2; });
    const std::set<int> users = {3, 5};
    EXPECT_EQ(node_->QueryCapitalOfUsers(users, &results_), nullptr);
    EXPECT_EQ(node_->QueryPositionsOfUsers(users, &results_), nullptr);
    EXPECT_EQ(node_->QueryHistorySubmitsOfUsers(users, 1, 2, &results_), nullptr);
    EXPECT_EQ(node_->QueryHistoryTradedOfUsers(users, 1, 2, &results_), nullptr);
    ASSERT_FALSE(results_.got.empty());
    const FeedbackParam& last = *results_.got.back();
    EXPECT_EQ(last.Error, 2);  // a summary
    EXPECT_EQ(last.Code, 2041);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CapitalQueryTest, StoppedBatchesSummaryOnlyForCapital) {
    size_t told = 0;
    {
        RefPtr<CQryPositionNewCmd> positions = new CQryPositionNewCmd({4});
        positions->addObserver(&results_);
        positions->Stop();
    }
    EXPECT_EQ(results_.got.size(), told);
    {
        RefPtr<CQryCapitalNewCmd> capital = new CQryCapitalNewCmd({4}, 0);
        capital->addObserver(&results_);
        capital->Stop();
    }
    ASSERT_EQ(results_.got.size(), told + 1);
    EXPECT_EQ(results_.Last<CapitalParam>()->Kind, MultiUserParam::KIND_BATCH_SUMMARY);
}

}  // namespace
}  // namespace qvtrader::test
