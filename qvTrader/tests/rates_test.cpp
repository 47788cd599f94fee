// The user fee commands and their readers: commission and margin rows and templates, template
// assignments, the rate answers with their query-log lines and the currency-rate answer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ParsedJson.h"
#include "TraderFixture.h"
#include "fees/TemplateRead.h"
#include "hostLib/Currency.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonText.h"
#include "rates/UserRateCmds.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;

using qvtest::Parsed;

std::string LastLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        last = line;
    }
    // Without the time of day ("hh:mm:ss: ").
    return last.size() > 10 ? last.substr(10) : last;
}

std::string LastQueryLogLine() {
    return LastLine(qvEngine::CSyncLog::instance()->Path());
}

// -- readers ----------------------------------------------------------------------------------

TEST(CommissionRows, NumbersArraysAndSkippedRows) {
    std::map<std::string, CommissionUnits> details;
    ReadCommissionDetails(Parsed(R"([
        ["CU", "entry_bull", 0.00005, 3],
        ["ignored", "x", "AL", "no_such_kind", 1, 1],
        ["ZN", "exit_bull", "rate", null],
        [9, 9, "RB", "exit_bear", [1, "x", 2.5, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14], [7]],
        ["short", 1],
        "not a row"
    ])"),
                          details);
    ASSERT_EQ(details.size(), 3u);  // CU, ZN, RB; AL skipped
    EXPECT_EQ(details.count("AL"), 0u);

    const CommissionUnits& cu = details["CU"];
    ASSERT_EQ(cu.size(), 2u);
    for (int m = 0; m < kMonths; ++m) {
        EXPECT_EQ(FindCommissionUnit(cu, COMMISSION_COLUMN_TURNOVER)->Values[DEAL_ENTRY_BULL][m],
                  0.00005);
        EXPECT_EQ(FindCommissionUnit(cu, COMMISSION_COLUMN_PER_LOT)->Values[DEAL_ENTRY_BULL][m], 3);
        EXPECT_TRUE(IsRateUnset(
            FindCommissionUnit(cu, COMMISSION_COLUMN_PER_LOT)->Values[DEAL_EXIT_BULL][m]));
    }
    // The product is named even when neither value sets anything.
    EXPECT_TRUE(details["ZN"].empty());

    const CommissionUnit* rb = FindCommissionUnit(details["RB"], COMMISSION_COLUMN_TURNOVER);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->Values[DEAL_EXIT_BEAR][0], 1);
    EXPECT_TRUE(IsRateUnset(rb->Values[DEAL_EXIT_BEAR][1]));
    EXPECT_EQ(rb->Values[DEAL_EXIT_BEAR][2], 2.5);
    EXPECT_EQ(rb->Values[DEAL_EXIT_BEAR][11], 12);  // 14 values: only twelve months
    const CommissionUnit* rbLot = FindCommissionUnit(details["RB"], COMMISSION_COLUMN_PER_LOT);
    EXPECT_EQ(rbLot->Values[DEAL_EXIT_BEAR][0], 7);
    EXPECT_TRUE(IsRateUnset(rbLot->Values[DEAL_EXIT_BEAR][1]));
}

TEST(CommissionRows, ALaterRowWins) {
    std::map<std::string, CommissionUnits> details;
    ReadCommissionDetails(Parsed(R"([["CU","entry_bear",1,2],["CU","entry_bear",[5],null]])"),
                          details);
    const CommissionUnit* unit = FindCommissionUnit(details["CU"], COMMISSION_COLUMN_TURNOVER);
    EXPECT_EQ(unit->Values[DEAL_ENTRY_BEAR][0], 5);
    EXPECT_EQ(unit->Values[DEAL_ENTRY_BEAR][1], 1);
}

TEST(MarginRows, SidesItemsAndMonths) {
    std::map<std::string, RefPtr<MarginUnit>> details;
    ReadMarginDetails(Parsed(R"([
        ["RB", 1, [0.1, 0.1], [500], [], [], [], [], [], []],
        ["RB", 0, [0.2], [], [3], [], [], [], [], ["x", 9]],
        ["AU", "side", [0.3]]
    ])"),
                      details);
    ASSERT_EQ(details.size(), 2u);
    const MarginUnit& rb = *details["RB"];
    EXPECT_EQ(rb.Values[0][1][0], 0.1);
    EXPECT_EQ(rb.Values[0][1][1], 0.1);
    EXPECT_TRUE(IsRateUnset(rb.Values[0][1][2]));
    EXPECT_EQ(rb.Values[1][1][0], 500);
    EXPECT_TRUE(IsRateUnset(rb.Values[1][1][1]));
    EXPECT_EQ(rb.Values[2][1][0], 0);
    EXPECT_EQ(rb.Values[0][0][0], 0.2);
    EXPECT_EQ(rb.Values[2][0][0], 3);
    EXPECT_EQ(rb.Values[7][0][0], 0);  // "x" is no number
    EXPECT_EQ(rb.Values[7][0][1], 9);
    EXPECT_EQ(details["AU"]->Values[0][0][0], 0.3);  // a side that is no integer is side 0
}

TEST(Templates, CurrentAndPendingDetails) {
    qvTrader::CommissionTmplMap templates;
    qvTrader::CommissionTmplMap pending;
    ReadCommissionTemplates(Parsed(R"([
        {"id": 3, "name": "标准", "desc": "d", "auto_merge": true, "immutable": false, "uid": 7,
         "details": [["CU","entry_bull",1,2]], "pending_details": [["CU","entry_bull",3,4]]},
        {"id": 4, "name": "n", "uid": "7", "details": [], "pending_details": []},
        5
    ])"),
                            templates, pending);
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[3]->Name, "标准");
    EXPECT_EQ(templates[3]->AutoMerge, 1);
    EXPECT_EQ(templates[3]->Immutable, 0);
    EXPECT_EQ(templates[3]->Uid, 7);
    EXPECT_EQ(templates[4]->Uid, -1);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(
        FindCommissionUnit(pending[3]->Details["CU"], COMMISSION_COLUMN_TURNOVER)->Values[0][0], 3);
    EXPECT_EQ(
        FindCommissionUnit(templates[3]->Details["CU"], COMMISSION_COLUMN_TURNOVER)->Values[0][0],
        1);

    qvTrader::MarginTmplMap margins;
    qvTrader::MarginTmplMap pendingMargins;
    ReadMarginTemplates(
        Parsed(
            R"([{"id": 8, "auto_merge": 2, "details": [["RB",0,[0.1]]], "pending_details": {}}])"),
        margins, pendingMargins);
    EXPECT_EQ(margins[8]->AutoMerge, 1);
    EXPECT_EQ(margins[8]->Details["RB"]->Values[0][0][0], 0.1);
    EXPECT_TRUE(pendingMargins.empty());
}

// -- commands ---------------------------------------------------------------------------------

class UserRatesTest : public TraderFixture {
protected:
    // Sends with op, checks the request [code, id, header, [user]] and answers it with r.
    template <typename Op>
    void SendAndAnswer(Op op, int code, int user, const std::string& r) {
        ASSERT_EQ(op(), CMD_RET_SENT);
        ASSERT_FALSE(Sent().empty());
        const Json::Value& request = Sent().back().Request;
        EXPECT_EQ(request[0].asInt(), code);
        EXPECT_EQ(qvEngine::JsonText::Write(request[3]), "[" + std::to_string(user) + "]");
        Answer(request, r);
    }

    BasicFeedbackRecorder heard_;
};

TEST_F(UserRatesTest, AssignmentsOfTheUserOnly) {
    SendAndAnswer([&] { return node_->QueryUserCommissionAbstract(7, &heard_); }, 2171, 7,
                  R"([10000, [{"uid": 7, "template_id": 3, "for_ib": 0},
                              {"uid": 7, "template_id": 9, "for_ib": 1},
                              {"uid": 8, "template_id": 4, "for_ib": 0},
                              {"uid": 7, "template_id": "5", "for_ib": 0}]])");
    const UserCommission& record = *node_->GetUserCommissions()[7];
    EXPECT_EQ(record.TemplateId, 3);
    EXPECT_EQ(record.IbTemplateIds, std::vector<int>{9});
    ASSERT_EQ(heard_.got.size(), 1u);
    EXPECT_EQ(heard_.got[0].code, 2171);
    EXPECT_EQ(heard_.got[0].result, 0);
    EXPECT_EQ(heard_.got[0].value, 7);

    // A later answer without rows for the user forgets the assignments.
    SendAndAnswer([&] { return node_->QueryUserCommissionAbstract(7, &heard_); }, 2171, 7,
                  R"([10000, [{"uid": 8, "template_id": 4, "for_ib": 0}]])");
    EXPECT_EQ(record.TemplateId, -1);
    EXPECT_TRUE(record.IbTemplateIds.empty());

    SendAndAnswer([&] { return node_->QueryUserMarginAbstract(7, &heard_); }, 2167, 7,
                  R"([10000, [{"uid": 7, "template_id": 11, "for_ib": 0}]])");
    EXPECT_EQ(node_->GetUserMargins()[7]->TemplateId, 11);
    // A refusal changes nothing and reports the text.
    SendAndAnswer([&] { return node_->QueryUserMarginAbstract(7, &heard_); }, 2167, 7,
                  R"([10001, "无权限"])");
    EXPECT_EQ(node_->GetUserMargins()[7]->TemplateId, 11);
    EXPECT_EQ(heard_.got.back().result, 1);
    EXPECT_EQ(heard_.got.back().text, "无权限");
}

TEST_F(UserRatesTest, UserTemplatesReplaceTheStoresAndAreShared) {
    node_->GetCommissionTmpls()[99] = new CommissionTmpl;
    node_->GetMarginTmpls()[98] = new MarginTmpl;
    SendAndAnswer([&] { return node_->QueryUserCommissionTmpl(7, &heard_); }, 2016, 7,
                  R"([10000, [{"id": 3, "uid": 7, "details": [["CU","entry_bull",1,2]],
                               "pending_details": [["CU","entry_bull",3,4]]}]])");
    ASSERT_EQ(node_->GetCommissionTmpls().size(), 1u);
    const UserCommission& record = *node_->GetUserCommissions()[7];
    EXPECT_EQ(record.Templates.at(3).get(), node_->GetCommissionTmpls()[3].get());
    EXPECT_EQ(record.PendingTemplates.at(3).get(), node_->GetPendingCommissionTmpls()[3].get());

    SendAndAnswer([&] { return node_->QueryUserMarginTmpl(7, &heard_); }, 2027, 7,
                  R"([10000, [{"id": 5, "details": [["RB",1,[0.1]]]}]])");
    EXPECT_EQ(node_->GetUserMarginTmpls().size(), 1u);
    EXPECT_EQ(node_->GetMarginTmpls().count(98), 1u);  // the general store stays
    EXPECT_EQ(node_->GetUserMargins()[7]->Templates.at(5).get(),
              node_->GetUserMarginTmpls()[5].get());
    EXPECT_EQ(heard_.got.back().code, 2027);
}

TEST_F(UserRatesTest, CommissionRatesTheirFormsAndLogLines) {
    ASSERT_EQ(node_->QueryUserCommissions(7, &heard_), CMD_RET_SENT);
    const Json::Value request = Sent().back().Request;
    EXPECT_EQ(request[0].asInt(), 2020);
    Answer(request, R"([10000, [12, [], [["CU","entry_bull",0.5,3]]]])");
    ASSERT_NE(node_->GetUserCommissionTmpl(7), nullptr);
    EXPECT_EQ(FindCommissionUnit(node_->GetUserCommissionTmpl(7)->Details["CU"],
                                 COMMISSION_COLUMN_PER_LOT)
                  ->Values[0][4],
              3);
    EXPECT_EQ(heard_.got.back().result, 0);
    EXPECT_EQ(LastQueryLogLine(), R"([手续费率] [用户:7] [[["CU","entry_bull",0.5,3]]])");

    // Empty data: result 2, the rates go, the line names nothing.
    SendAndAnswer([&] { return node_->QueryUserCommissions(7, &heard_); }, 2020, 7, "[10000, []]");
    EXPECT_EQ(heard_.got.back().result, 2);
    EXPECT_TRUE(node_->GetUserCommissionTmpl(7)->Details.empty());
    EXPECT_EQ(LastQueryLogLine(), "[手续费率] [用户:7] []");

    SendAndAnswer([&] { return node_->QueryUserCommissions(7, &heard_); }, 2020, 7,
                  R"([10001, "服务器忙"])");
    EXPECT_EQ(heard_.got.back().result, 1);
    EXPECT_EQ(LastQueryLogLine(), "[手续费率] [用户:7] [查询出错:服务器忙]");
    // A user without a record gets none from an empty answer.
    SendAndAnswer([&] { return node_->QueryUserCommissions(8, &heard_); }, 2020, 8, "[10000, {}]");
    EXPECT_EQ(node_->GetUserCommissions().count(8), 0u);
}

TEST_F(UserRatesTest, MarginRatesTheirFormsAndLogLines) {
    SendAndAnswer([&] { return node_->QueryUserMargins(7, &heard_); }, 2029, 7,
                  R"([10000, ["rb", [["RB",0,[0.125],[500]]]]])");
    ASSERT_NE(node_->GetUserMarginTmpl(7), nullptr);
    EXPECT_EQ(node_->GetUserMarginTmpl(7)->Details["RB"]->Values[1][0][0], 500);
    EXPECT_EQ(LastQueryLogLine(), R"([保证金率] [用户:7] [[["RB",0,[0.125],[500]]]])");

    SendAndAnswer([&] { return node_->QueryUserMargins(7, &heard_); }, 2029, 7, "[10000, []]");
    EXPECT_EQ(heard_.got.back().result, 0);
    EXPECT_TRUE(node_->GetUserMarginTmpl(7)->Details.empty());
    EXPECT_EQ(LastQueryLogLine(), "[保证金率] [用户:7] [[]]");

    SendAndAnswer([&] { return node_->QueryUserMargins(7, &heard_); }, 2029, 7,
                  R"([10001, "拒绝"])");
    EXPECT_EQ(LastQueryLogLine(), "[保证金率] [用户:7] [查询出错:拒绝]");
}

TEST_F(UserRatesTest, DescriptionsNameTheUserOnceBuilt) {
    RefPtr<CQryUsrCommissionCmd> commission = new CQryUsrCommissionCmd(7);
    RefPtr<CQryUsrMarginCmd> margin = new CQryUsrMarginCmd(7);
    EXPECT_EQ(commission->GetDescription(), "查询用户手续费率");
    EXPECT_EQ(margin->GetDescription(), "查询用户保证金率");
    commission->BuildRequest();
    margin->BuildRequest();
    EXPECT_EQ(commission->GetDescription(), "查询用户:7手续费率");
    EXPECT_EQ(margin->GetDescription(), "获取用户:7保证金率信息");
    EXPECT_EQ(RefPtr<CQryUsrCurrencyRateCmd>(new CQryUsrCurrencyRateCmd(7))->GetDescription(),
              "查询用户汇率表...");
}

class RateParamRecorder : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override {
        got.emplace_back(dynamic_cast<UsrExRateParam*>(param));
    }
    using qvEngine::IFeedbackObserver::Update;
    std::vector<RefPtr<UsrExRateParam>> got;
};

TEST_F(UserRatesTest, CurrencyRatesReachTheNodeAndTheObserver) {
    struct Case {
        const char* r;
        int error;
        int base;
        std::map<int, double> rates;
        const char* logged;
    };
    const int usd = g_CurrencyServer2Local("USD");
    const int hkd = g_CurrencyServer2Local("HKD");
    const int cny = g_CurrencyServer2Local("CNY");
    const Case cases[] = {
        {R"([10000, [{"base_currency": "CNY", "details": [["USD", 7.5], ["HKD", 0.875], ["USD", 7.25]]}]])",
         0,
         cny,
         {{usd, 7.25}, {hkd, 0.875}},
         R"([["USD",7.5],["HKD",0.875],["USD",7.25]])"},
        {R"([10000, {"details": [["USD", 7]]}])", 0, -1, {{usd, 7.0}}, R"([["USD",7]])"},
        {"[10000, 5]", 0, -1, {}, ""},
        {R"([10001, "无汇率"])", 1, -1, {}, "查询出错:无汇率"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        RateParamRecorder observer;
        RefPtr<CQryUsrCurrencyRateCmd> command = new CQryUsrCurrencyRateCmd(7);
        command->addObserver(&observer);
        command->addObserver(static_cast<qvEngine::IFeedbackObserver*>(node_.get()));
        command->BuildRequest();
        Json::Value answer = Parsed(std::string("[2201, \"1\", ") + c.r + "]");
        EXPECT_EQ(command->ProcessFeedback(answer), 2);
        ASSERT_EQ(observer.got.size(), 1u);
        ASSERT_TRUE(observer.got[0]);
        EXPECT_EQ(observer.got[0]->Code, 2201);
        EXPECT_EQ(observer.got[0]->UserId, 7);
        EXPECT_EQ(observer.got[0]->Error, c.error);
        EXPECT_EQ(observer.got[0]->BaseCurrency, c.base);
        EXPECT_EQ(observer.got[0]->Rates, c.rates);
        EXPECT_EQ(LastQueryLogLine(), std::string("[币种汇率] [用户:7] [") + c.logged + "]");
        if (c.error == 0) {
            for (const auto& [currency, rate] : c.rates) {
                EXPECT_EQ(node_->GetExchangeRate(7, currency), rate);
            }
        }
    }
    // The failure left the last successful table in place.
    EXPECT_EQ(node_->GetExchangeRate(7, usd), 1.0);  // "[10000, 5]" replaced it with none
}

}  // namespace
}  // namespace qvtrader::test
