// Commission and margin templates: the details the requests carry, what the answers leave in the
// node's stores, and what the apply answers report per user.
#include <gtest/gtest.h>

#include "FeedbackRecorder.h"
#include "TraderFixture.h"
#include "fees/TemplateRead.h"
#include "fees/TemplateWrite.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/trade/TemplateResults.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;
using qvEngine::JsonText::Write;

RefPtr<CommissionUnit> Unit(int column, double value) {
    RefPtr<CommissionUnit> unit = new CommissionUnit;
    unit->Column = column;
    for (auto& kind : unit->Values) {
        std::fill(std::begin(kind), std::end(kind), value);
    }
    return unit;
}

// A full column of one value, as the writer spells it.
std::string FullColumn(double number) {
    const std::string value = Write(Json::Value(number));
    std::string months;
    for (int m = 0; m < kMonths; ++m) {
        months += (m ? "," : "") + value;
    }
    std::string kinds;
    for (int k = 0; k < kDealKinds; ++k) {
        kinds += std::string(k ? "," : "") + "[" + months + "]";
    }
    return "[" + kinds + "]";
}

TEST(TemplateWriteTest, ACommissionColumnCollapsesToZeroOnlyWhenEveryValueIsZero) {
    const struct {
        const char* Name;
        CommissionUnits Units;
        std::string Row;
    } cases[] = {
        {"all zero", {Unit(0, 0.0), Unit(1, 0.0)}, "[\"CU\",0,0]"},
        {"small turnover", {Unit(0, 0.000001)}, "[\"CU\"," + FullColumn(0.000001) + "]"},
        {"per lot below one", {Unit(1, 0.5)}, "[\"CU\",null," + FullColumn(0.5) + "]"},
        {"no units", {}, "[\"CU\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CommissionDetails details;
        details["CU"] = c.Units;
        EXPECT_EQ(Write(WriteCommissionDetails(details)), "[" + c.Row + "]");
    }

    // One unset value among zeros sends the column in full, null in its place.
    CommissionDetails details;
    details["CU"] = {Unit(0, 0.0)};
    details["CU"][0]->Values[2][4] = RATE_UNSET;
    const Json::Value row = WriteCommissionDetails(details)[0];
    ASSERT_TRUE(row[1].isArray());
    EXPECT_TRUE(row[1][2][4].isNull());
    EXPECT_EQ(row[1][2][3].asDouble(), 0.0);
}

TEST(TemplateWriteTest, AMarginRowListsSideOneFirstWithUnsetRatesAsNullAndOtherItemsAsZero) {
    MarginDetails details;
    details["RB"] = new MarginUnit;
    details["RB"]->Values[0][1][0] = 0.1;
    details["RB"]->Values[3][0][11] = 7;
    const Json::Value row = WriteMarginDetails(details)[0];
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[0].asString(), "RB");
    EXPECT_EQ(row[1][0][0].asDouble(), 0.1);  // item 0, side 1
    EXPECT_TRUE(row[1][0][1].isNull());
    EXPECT_TRUE(row[2][1][0].isNull());        // item 1 unset
    EXPECT_EQ(row[4][1][11].asDouble(), 7.0);  // item 3, side 0
    EXPECT_TRUE(row[5][0][0].isIntegral());
    EXPECT_EQ(row[5][0][0].asInt(), 0);
}

TEST(TemplateReadTest, ServerRowsFillTheNamedValuesOnly) {
    Json::Value rows;
    ASSERT_TRUE(qvEngine::JsonText::Parse(
        R"([["x", "CU", "entry_bull", 0.00005, 3], ["CU", "exit_bull", [1, "a", 2], null],
            ["CU", "no_such_kind", 1, 1], ["AL", "exit_bull", "text", null], ["short"]])",
        &rows));
    CommissionDetails details;
    ReadCommissionDetails(rows, details);
    ASSERT_EQ(details.size(), 2u);
    EXPECT_TRUE(details["AL"].empty());
    const CommissionUnit* turnover = FindCommissionUnit(details["CU"], 0);
    const CommissionUnit* perLot = FindCommissionUnit(details["CU"], 1);
    ASSERT_TRUE(turnover && perLot);
    EXPECT_EQ(turnover->Values[0][11], 0.00005);
    EXPECT_EQ(perLot->Values[0][0], 3.0);
    EXPECT_EQ(turnover->Values[2][0], 1.0);
    EXPECT_TRUE(IsRateUnset(turnover->Values[2][1]));
    EXPECT_EQ(turnover->Values[2][2], 2.0);

    ASSERT_TRUE(qvEngine::JsonText::Parse(
        R"([["RB", 1, [0.1, 0.1], [500], [], [], [], [], [], []], ["RB", 0, [0.2]]])", &rows));
    MarginDetails margins;
    ReadMarginDetails(rows, margins);
    ASSERT_EQ(margins.size(), 1u);
    const MarginUnit& unit = *margins["RB"];
    EXPECT_EQ(unit.Values[0][1][1], 0.1);
    EXPECT_EQ(unit.Values[1][1][0], 500.0);
    EXPECT_TRUE(IsRateUnset(unit.Values[1][1][1]));
    EXPECT_EQ(unit.Values[0][0][0], 0.2);
    EXPECT_EQ(unit.Values[4][1][0], 0.0);
}

class TemplatesTest : public TraderFixture {
protected:
    // Sends with op, answers the request with r, and gives what the basic observer heard.
    template <typename Op>
    qvEngine::SBasicFeedback Run(Op op, const std::string& r) {
        BasicFeedbackRecorder observer;
        sent_.clear();
        EXPECT_EQ(op(&observer), CMD_RET_SENT);
        EXPECT_EQ(Sent().size(), 1u);
        if (Sent().empty()) {
            return {};
        }
        Answer(Sent()[0].Request, r);
        EXPECT_EQ(observer.got.size(), 1u);
        return observer.got.empty() ? qvEngine::SBasicFeedback{} : observer.got[0];
    }
    const Json::Value& Body() const { return Sent()[0].Request[3]; }

    static RefPtr<CommissionTmpl> Commission(int id, int uid, const char* name) {
        RefPtr<CommissionTmpl> t = new CommissionTmpl;
        t->Id = id;
        t->Uid = uid;
        t->Name = name;
        t->Details["CU"] = {Unit(1, 5.0)};
        return t;
    }
};

TEST_F(TemplatesTest, TheCommissionListKeepsUsersTemplatesOverListedOnes) {
    node_->GetCommissionTmpls()[3] = Commission(3, 7, "用户模板");
    node_->GetCommissionTmpls()[4] = Commission(4, -1, "旧模板");
    const auto feedback = Run([&](auto* o) { return node_->QueryCommissionTmpls(o); },
                              R"([10000,[{"id":3,"name":"列表3"},{"id":5,"name":"列表5",)"
                              R"("auto_merge":true,"details":[["CU","entry_bull",0.1,2]]}]])");
    EXPECT_EQ(feedback.code, 2016);
    EXPECT_EQ(feedback.result, 0);
    EXPECT_EQ(Write(Body()), "[]");
    auto& store = node_->GetCommissionTmpls();
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store[3]->Name, "用户模板");
    EXPECT_EQ(store[5]->AutoMerge, 1);
    EXPECT_EQ(store.count(4), 0u);

    const auto refused =
        Run([&](auto* o) { return node_->QueryCommissionTmpls(o); }, "[10000,\"oops\"]");
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(store.size(), 2u);  // a malformed list leaves the store alone
}

TEST_F(TemplatesTest, CommissionCreateUpdateAndDeleteKeepTheirOwnCopies) {
    RefPtr<CommissionOperate> op = new CommissionOperate;
    op->Operation = TEMPLATE_OP_CREATE;
    op->Template = Commission(0, -1, "新模板");
    op->Template->Desc = "说明";
    auto feedback =
        Run([&](auto* o) { return node_->OperateCommissionTmpl(op.get(), o); }, "[10000,12]");
    EXPECT_EQ(Sent()[0].Request[0].asInt(), 2015);
    EXPECT_EQ(Write(Body()), "[\"新模板\",\"说明\",[[\"CU\",null," + FullColumn(5.0) + "]]]");
    EXPECT_EQ(feedback.value, 12);
    auto& store = node_->GetCommissionTmpls();
    ASSERT_EQ(store.count(12), 1u);
    EXPECT_EQ(store[12]->Id, 12);
    EXPECT_EQ(op->Template->Id, 0);  // the caller's template is not changed
    EXPECT_NE(store[12]->Details["CU"][0], op->Template->Details["CU"][0]);

    // Update: the stored template takes a copy of the rows, never the caller's records.
    op->Operation = TEMPLATE_OP_UPDATE;
    op->TemplateId = 12;
    op->Template->Desc = "新说明";
    op->Template->AutoMerge = 1;
    op->Template->Details["CU"][0]->Values[0][0] = 6.0;
    feedback = Run([&](auto* o) { return node_->OperateCommissionTmpl(op.get(), o); }, "[10000]");
    EXPECT_EQ(Sent()[0].Request[0].asInt(), 2017);
    EXPECT_EQ(Write(Body()[0]), "12");
    EXPECT_EQ(Write(Body()[2]), "1");
    EXPECT_EQ(feedback.value, 12);
    EXPECT_EQ(store[12]->Desc, "新说明");
    EXPECT_EQ(store[12]->Details["CU"][0]->Values[0][0], 6.0);
    op->Template->Details["CU"][0]->Values[0][0] = 99.0;
    EXPECT_EQ(store[12]->Details["CU"][0]->Values[0][0], 6.0);

    // An immutable template takes only the description and the merge flag.
    store[12]->Immutable = 1;
    op->Template->Desc = "第三版";
    Run([&](auto* o) { return node_->OperateCommissionTmpl(op.get(), o); }, "[10000]");
    EXPECT_EQ(store[12]->Desc, "第三版");
    EXPECT_EQ(store[12]->Details["CU"][0]->Values[0][0], 6.0);

    // A refused delete keeps it; a passed one removes it; an absent id still passes.
    op->Operation = TEMPLATE_OP_DELETE;
    feedback = Run([&](auto* o) { return node_->OperateCommissionTmpl(op.get(), o); },
                   "[10001,\"模板使用中\"]");
    EXPECT_EQ(Write(Body()), "[12]");
    EXPECT_EQ(feedback.result, 1);
    EXPECT_EQ(feedback.text, "模板使用中");
    EXPECT_EQ(store.count(12), 1u);
    for (int round = 0; round < 2; ++round) {
        feedback =
            Run([&](auto* o) { return node_->OperateCommissionTmpl(op.get(), o); }, "[10000]");
        EXPECT_EQ(feedback.result, 0);
        EXPECT_EQ(store.count(12), 0u);
    }
}

TEST_F(TemplatesTest, OperationsWithoutATemplateAreNotSent) {
    RefPtr<CommissionOperate> commission = new CommissionOperate;
    RefPtr<MarginOperate> margin = new MarginOperate;
    for (int operation : {0, 1, 7}) {  // create, update, no operation
        commission->Operation = operation;
        margin->Operation = operation;
        EXPECT_EQ(node_->OperateCommissionTmpl(commission.get(), nullptr), CMD_RET_REFUSED);
        EXPECT_EQ(node_->OperateMarginTmpl(margin.get(), nullptr), CMD_RET_REFUSED);
    }
    EXPECT_EQ(node_->OperateCommissionTmpl(nullptr, nullptr), CMD_RET_REFUSED);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TemplatesTest, MarginOperationsChangeBothTemplateStoresWithSeparateCopies) {
    RefPtr<MarginOperate> op = new MarginOperate;
    op->Template = new MarginTmpl;
    op->Template->Name = "保证金A";
    op->Template->Details["RB"] = new MarginUnit;
    auto feedback =
        Run([&](auto* o) { return node_->OperateMarginTmpl(op.get(), o); }, "[10000,21]");
    EXPECT_EQ(Sent()[0].Request[0].asInt(), 2022);
    EXPECT_EQ(feedback.value, 21);
    EXPECT_EQ(feedback.extra, "保证金A");
    ASSERT_EQ(node_->GetMarginTmpls().count(21), 1u);

    RefPtr<MarginTmpl> user = new MarginTmpl;
    user->Id = 21;
    node_->GetUserMarginTmpls()[21] = user;
    op->Operation = TEMPLATE_OP_UPDATE;
    op->Template->Id = 21;
    op->Template->Desc = "改";
    op->Template->Details["RB"]->Values[0][0][0] = 0.12;
    feedback = Run([&](auto* o) { return node_->OperateMarginTmpl(op.get(), o); }, "[10000]");
    EXPECT_EQ(Sent()[0].Request[0].asInt(), 2023);
    EXPECT_EQ(feedback.value, 21);
    const RefPtr<MarginTmpl> general = node_->GetMarginTmpls()[21];
    EXPECT_EQ(general->Desc, "改");
    EXPECT_EQ(user->Desc, "改");
    EXPECT_EQ(general->Details["RB"]->Values[0][0][0], 0.12);
    EXPECT_EQ(user->Details["RB"]->Values[0][0][0], 0.12);
    EXPECT_NE(general->Details["RB"], user->Details["RB"]);  // rows are not shared
    EXPECT_NE(general->Details["RB"], op->Template->Details["RB"]);

    op->Operation = TEMPLATE_OP_DELETE;
    op->TemplateId = 21;
    const struct {
        const char* Answer;
        int Result;
        const char* Text;
        size_t Left;
    } cases[] = {
        {"[10002,\"?\"]", -1, "", 1},
        {"[10001,\"不能删除\"]", 1, "不能删除", 1},
        {"[10000]", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        feedback = Run([&](auto* o) { return node_->OperateMarginTmpl(op.get(), o); }, c.Answer);
        EXPECT_EQ(Sent()[0].Request[0].asInt(), 2026);
        EXPECT_EQ(Write(Body()), "[21]");
        EXPECT_EQ(feedback.result, c.Result);
        EXPECT_EQ(feedback.text, c.Text);
        EXPECT_EQ(node_->GetMarginTmpls().size(), c.Left);
        EXPECT_EQ(node_->GetUserMarginTmpls().size(), c.Left);
    }
}

TEST_F(TemplatesTest, TheMarginListReplacesOnlyTheMarginTemplateStore) {
    node_->GetMarginTmpls()[1] = new MarginTmpl;
    node_->GetUserMarginTmpls()[2] = new MarginTmpl;
    Run([&](auto* o) { return node_->QueryMarginTmpls(o); },
        R"([10000,[{"id":8,"auto_merge":2,"uid":7,"details":[["RB",0,[0.1]]]}]])");
    ASSERT_EQ(node_->GetMarginTmpls().size(), 1u);
    const MarginTmpl& t = *node_->GetMarginTmpls()[8];
    EXPECT_EQ(t.AutoMerge, 1);
    EXPECT_EQ(t.Uid, 7);
    EXPECT_EQ(t.Details.at("RB")->Values[0][0][0], 0.1);
    EXPECT_EQ(node_->GetUserMarginTmpls().size(), 1u);
}

TEST_F(TemplatesTest, ApplyAnswersReportEveryRefusedUserWithItsReason) {
    for (int user : {5, 6, 7}) {
        node_->GetUserCommissions()[user] = new UserCommission;
        node_->GetUserMargins()[user] = new UserMargin;
    }
    struct SCase {
        const char* Name;
        bool Margin;
        const char* Answer;
        int Error;
        const char* Text;
        std::map<int, std::string> Failed;
        std::set<int> Took;
    };
    const SCase cases[] = {
        {"commission, partial",
         false,
         R"([[10000,[5,6]],[10001,[[7,"额度不足"]]]])",
         1,
         "额度不足",
         {{7, "额度不足"}},
         {5, 6}},
        {"margin, partial",
         true,
         R"([[10000,[6]],[10001,[[5,"甲"],[7,"乙"]]]])",
         1,
         "乙",
         {{5, "甲"}, {7, "乙"}},
         {6}},
        {"commission, all took", false, R"([[10000,[5,6,7]],[10001,[]]])", 0, "", {}, {5, 6, 7}},
        {"commission, refused with reasons",
         false,
         R"([10001,["部分失败",[[5,"甲"],[6,"乙"]]]])",
         1,
         "部分失败\n5:甲6:乙",
         {},
         {}},
        {"margin, refused", true, R"([10001,"模板不存在"])", 1, "模板不存在", {}, {}},
        {"margin, refused with a list", true, R"([10001,["x",[]]])", 1, "", {}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int user : {5, 6, 7}) {
            node_->GetUserCommissions()[user]->TemplateId = -1;
            node_->GetUserMargins()[user]->TemplateId = -1;
        }
        sent_.clear();
        FeedbackRecorder observer;
        const std::vector<int> ib = {40, 41};
        const std::set<int> users = {7, 5, 6};
        ASSERT_EQ(c.Margin ? node_->ApplyMarginTmpl(30, ib, users, &observer)
                           : node_->ApplyCommissionTmpl(30, ib, users, &observer),
                  CMD_RET_SENT);
        EXPECT_EQ(Sent()[0].Request[0].asInt(), c.Margin ? 2024 : 2019);
        EXPECT_EQ(Write(Body()), "[30,[40,41],[5,6,7]]");
        Answer(Sent()[0].Request, c.Answer);
        ASSERT_EQ(observer.got.size(), 1u);
        auto* result = dynamic_cast<TemplateApplyParam*>(observer.got[0].get());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(c.Margin, dynamic_cast<MarginApplyParam*>(result) != nullptr);
        EXPECT_EQ(result->Code, c.Margin ? 2024 : 2019);
        EXPECT_EQ(result->Error, c.Error);
        EXPECT_EQ(result->Text, c.Text);
        EXPECT_EQ(result->FailedUsers, c.Failed);
        for (int user : {5, 6, 7}) {
            const bool took = c.Took.count(user) != 0;
            const int id = c.Margin ? node_->GetUserMargins()[user]->TemplateId
                                    : node_->GetUserCommissions()[user]->TemplateId;
            EXPECT_EQ(id, took ? 30 : -1) << user;
            if (took) {
                const std::vector<int>& ids =
                    c.Margin ? node_->GetUserMargins()[user]->IbTemplateIds
                             : node_->GetUserCommissions()[user]->IbTemplateIds;
                EXPECT_EQ(ids, ib);
            }
        }
    }
}

TEST_F(TemplatesTest, ChangeUsersListTheirIds) {
    for (bool margin : {false, true}) {
        SCOPED_TRACE(margin ? "margin" : "commission");
        sent_.clear();
        FeedbackRecorder observer;
        ASSERT_EQ(margin ? node_->QueryMarginChangeUsers(&observer)
                         : node_->QueryCommissionChangeUsers(&observer),
                  CMD_RET_SENT);
        EXPECT_EQ(Sent()[0].Request[0].asInt(), margin ? 2165 : 2169);
        EXPECT_EQ(Write(Body()), "[]");
        Answer(Sent()[0].Request, "[10000,[9,3,9,\"x\"]]");
        ASSERT_EQ(observer.got.size(), 1u);
        auto* result = dynamic_cast<TemplateChangeParam*>(observer.got[0].get());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Users, (std::set<int>{3, 9}));
    }
}

}  // namespace
}  // namespace qvtrader::test
