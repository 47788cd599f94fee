// The readers of the session answers: what each takes, with which types, and what it leaves; the
// numbers in texts and in milliseconds at the edges of their ranges; the merge of the notices.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "qvEngine/json/JsonText.h"
#include "session/SessionAnswers.h"

namespace {

using qvEngine::RefPtr;
using session::EAnswer;

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value)) << text;
    return value;
}

TEST(SessionNumbersTest, DecimalTextsAreReadAsAtoiWithoutItsOverflow) {
    const std::pair<const char*, int> cases[] = {
        {"3", 3},
        {" 7", 7},
        {"-12", -12},
        {"+5", 5},
        {"12ab", 12},
        {"ab", 0},
        {"", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(session::ParseDecimal(text), value) << text;
    }
}

TEST(SessionNumbersTest, QuestionIdsSplitAtTheFirstAndTheLastComma) {
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"3,7,11", {3, 7, 11}}, {"5", {5, 5, 5}},  {"4,9", {4, 9, 9}},
        {"1,2,3,4", {1, 2, 4}}, {",,", {0, 0, 0}}, {"99999999999,x,-1", {INT_MAX, 0, -1}},
    };
    for (const auto& [text, ids] : cases) {
        EXPECT_EQ(session::ParseQuestionIds(text), ids) << text;
    }
}

TEST(SessionNumbersTest, MillisecondsBecomeTruncatedSecondsInTheIntRange) {
    const std::pair<int64_t, int> cases[] = {
        {999, 0},
        {1000, 1},
        {1765950000123, 1765950000},  // a current date: beyond 32 bits in milliseconds
        {-1999, -1},
        {INT64_MAX, INT_MAX},
        {INT64_MIN, INT_MIN},
    };
    for (const auto& [ms, seconds] : cases) {
        EXPECT_EQ(session::MillisecondsToSeconds(ms), seconds) << ms;
    }
}

TEST(SessionAnswersTest, UserPermissionFillsAFreshRecord) {
    struct Case {
        std::string answer;
        EAnswer result;
        hostLib::UserPermissionInfo info;
    };
    hostLib::UserPermissionInfo fresh;
    hostLib::UserPermissionInfo full;
    full.token = "t1";
    full.trade_master_priv = 1;
    full.profile = 3;
    full.gender = 1;
    full.password_changed = 1;
    full.question_id = {4, 9, 9};
    full.minRefundCommission = 200;
    full.refundRate = 0.005;
    hostLib::UserPermissionInfo tokenOnly;
    tokenOnly.token = "t2";
    hostLib::UserPermissionInfo odd;
    odd.token = "t5";
    odd.profile = INT_MAX;
    const Case cases[] = {
        {R"([1002,10000,"t1",{"trade_master_priv":"Y","notification_priv":"N"},)"
         R"({"gender":"M","profile":"3","password_changed":"Y","secured":"n","question_id":"4,9",)"
         R"("face_verification":"N"},{"minRefundCommission":200,"refundRate":0.005}])",
         EAnswer::kPassed, full},
        // Without the objects the record keeps its fresh values; still passed.
        {R"([1002,10000,"t2"])", EAnswer::kPassed, tokenOnly},
        // Values of the wrong types are left; a profile beyond int is clamped.
        {R"([1002,10000,"t5",{"trade_master_priv":1,"pay_refund_priv":"maybe"},)"
         R"({"gender":"X","profile":"9999999999999","secured":1,"question_id":[1,2,3]},)"
         R"({"minRefundCommission":1.5,"refundRate":1}])",
         EAnswer::kPassed, odd},
        {R"([1002,10000,"t3",{"hot_instrument_priv":"Y"},{"profile":"7"},{"minRefundCommission":)"
         R"(99999999999999999999}])",
         EAnswer::kPassed,
         [] {
             hostLib::UserPermissionInfo info;
             info.token = "t3";
             info.hot_instrument_priv = 1;
             info.profile = 7;
             return info;
         }()},
        // A success without a token would open no session: the requests after it would go out
        // with an empty token. It is refused and nothing is stored.
        {R"([1002,10000])", EAnswer::kNoToken, fresh},
        {R"([1002,10000,""])", EAnswer::kNoToken, fresh},
        {R"([1002,10000,5,{"trade_master_priv":"Y"}])", EAnswer::kNoToken, fresh},
        {R"([1002,10001,7])", EAnswer::kIgnored, fresh},
        {R"([1002,"10000","t"])", EAnswer::kIgnored, fresh},
        {R"([1002])", EAnswer::kIgnored, fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        hostLib::UserPermissionInfo info;
        info.token = "untouched unless passed";
        std::string failure;
        EXPECT_EQ(session::ReadUserPermission(Parse(c.answer), &info, &failure), c.result);
        if (c.result != EAnswer::kPassed) {
            EXPECT_EQ(info.token, "untouched unless passed");
            continue;
        }
        EXPECT_EQ(info.token, c.info.token);
        EXPECT_EQ(std::vector<int>({info.trade_master_priv, info.notification_priv,
                                    info.hot_instrument_priv, info.pay_refund_priv}),
                  std::vector<int>({c.info.trade_master_priv, c.info.notification_priv,
                                    c.info.hot_instrument_priv, c.info.pay_refund_priv}));
        EXPECT_EQ(info.profile, c.info.profile);
        EXPECT_EQ(info.gender, c.info.gender);
        EXPECT_EQ(info.password_changed, c.info.password_changed);
        EXPECT_EQ(info.secured, c.info.secured);
        EXPECT_EQ(info.face_verification, c.info.face_verification);
        EXPECT_EQ(info.question_id, c.info.question_id);
        EXPECT_EQ(info.minRefundCommission, c.info.minRefundCommission);
        EXPECT_EQ(info.refundRate, c.info.refundRate);
    }
}

TEST(SessionAnswersTest, FailuresGiveTheirTextsToEveryReader) {
    const Json::Value failed = Parse(R"([0,10001,"拒绝 & 原因"])");
    std::string texts[5];
    hostLib::UserPermissionInfo info;
    qvEngine::TradeRule rule;
    std::vector<RefPtr<SysNotice>> notices;
    std::vector<std::string> codes;
    EXPECT_EQ(session::ReadUserPermission(failed, &info, &texts[0]), EAnswer::kFailed);
    EXPECT_EQ(session::ReadExitConfirmation(failed, &texts[1]), EAnswer::kFailed);
    EXPECT_EQ(session::ReadTradeRule(failed, &rule, &texts[2]), EAnswer::kFailed);
    EXPECT_EQ(session::ReadSystemNotices(failed, &notices, &texts[3]), EAnswer::kFailed);
    EXPECT_EQ(session::ReadHotInstruments(failed, &codes, &texts[4]), EAnswer::kFailed);
    for (const std::string& text : texts) {
        EXPECT_EQ(text, "拒绝 & 原因");
    }
    EXPECT_EQ(session::ReadExitConfirmation(Parse(R"([0,10000,""])"), &texts[1]), EAnswer::kPassed);
}

TEST(SessionAnswersTest, TradeRulesTakeIntegersOnly) {
    qvEngine::TradeRule rule;
    std::string failure;
    ASSERT_EQ(session::ReadTradeRule(
                  Parse(R"([1008,10000,{"enabled":0,"trade_rule_details":[)"
                        R"({"variety":"rb","profit_upper_limit":50,"profit_lower_limit":10,)"
                        R"("loss_upper_limit":20,"loss_lower_limit":5,"diff":-3,)"
                        R"("fixed_profit_limit":9223372036854775807,"fixed_loss_limit":-7,)"
                        R"("fixed_volume":2,"diff_enabled":1,"fixed_limit_enabled":true,)"
                        R"("edit_enabled":2,"fixed_volume_enabled":1},)"
                        R"({"variety":"cu","profit_upper_limit":"50","diff":1.0,)"
                        R"("loss_upper_limit":18446744073709551615,"fixed_volume":4294967296},)"
                        R"(7,{"profit_upper_limit":1},{"variety":"cu","diff":4}]}])"),
                  &rule, &failure),
              EAnswer::kPassed);
    EXPECT_FALSE(rule.Enabled);
    ASSERT_EQ(rule.Details.size(), 3u);
    qvEngine::TradeRuleDetail rb{"rb", 50, 10,   20,   5,     -3,  INT64_MAX,
                                 -7,   2,  true, true, false, true};
    EXPECT_EQ(rule.Details.at("rb"), rb);
    // The later "cu" replaced the earlier; a detail without variety lives under "".
    qvEngine::TradeRuleDetail cu;
    cu.Variety = "cu";
    cu.Diff = 4;
    EXPECT_EQ(rule.Details.at("cu"), cu);
    EXPECT_EQ(rule.Details.at("").ProfitUpperLimit, 1);

    for (const char* ignored :
         {R"([1008,10000,{"enabled":"1","trade_rule_details":[]}])",
          R"([1008,10000,{"trade_rule_details":[]}])", R"([1008,10000,[{"enabled":1}]])",
          R"([1008,10002,{"enabled":1}])"}) {
        qvEngine::TradeRule before;
        before.Enabled = true;
        before.Details["x"].Variety = "x";
        qvEngine::TradeRule kept = before;
        EXPECT_EQ(session::ReadTradeRule(Parse(ignored), &kept, &failure), EAnswer::kIgnored)
            << ignored;
        EXPECT_EQ(kept, before) << ignored;
    }
    qvEngine::TradeRule on;
    ASSERT_EQ(session::ReadTradeRule(Parse(R"([1008,10000,{"enabled":true}])"), &on, &failure),
              EAnswer::kPassed);
    EXPECT_TRUE(on.Enabled);
    EXPECT_TRUE(on.Details.empty());
}

RefPtr<SysNotice> Notice(int id, int postedAt, int unread, const std::string& title = "") {
    RefPtr<SysNotice> notice(new SysNotice);
    notice->Id = id;
    notice->PostedAt = postedAt;
    notice->Unread = unread;
    notice->Title = title;
    return notice;
}

TEST(SessionAnswersTest, NoticesAreReadInOrderAndMergedWithTheStoredOnesNewestFirst) {
    std::vector<RefPtr<SysNotice>> notices;
    std::string failure;
    ASSERT_EQ(session::ReadSystemNotices(
                  Parse(R"([3003,10000,[{"id":5,"title":"五","content":"c","postedAt":2000000},)"
                        R"("x",{"id":6,"title":7,"postedAt":3000999},{"postedAt":1.5e12},)"
                        R"({"id":8,"postedAt":1765950000123}]])"),
                  &notices, &failure),
              EAnswer::kPassed);
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0]->Title, "五");
    EXPECT_EQ(notices[0]->Content, "c");
    EXPECT_EQ(notices[1]->Title, "");
    EXPECT_EQ(notices[1]->PostedAt, 3000);
    EXPECT_EQ(notices[2]->Id, 0);
    EXPECT_EQ(notices[2]->PostedAt, 0);
    EXPECT_EQ(notices[3]->PostedAt, 1765950000);
    for (const auto& notice : notices) {
        EXPECT_EQ(notice->Unread, 1);
    }

    // Answered 5 (2000 s) and 6 (3000 s); stored 5 unread, 4 (2500 s) and a second 5 read.
    std::vector<RefPtr<SysNotice>> answered = {Notice(5, 2000, 1, "a5"), Notice(6, 3000, 1)};
    session::MergeStoredNotices(answered, {Notice(5, 2000, 1, "s5"), Notice(4, 2500, 7),
                                           Notice(5, 1000, 0, "s5b"), Notice(9, 2500, 0)});
    std::vector<std::tuple<int, int, std::string>> merged;
    for (const auto& notice : answered) {
        merged.emplace_back(notice->Id, notice->Unread, notice->Title);
    }
    // The second stored 5 also lands on the answered 5; equal times keep their order (4, then 9).
    EXPECT_EQ(merged, (std::vector<std::tuple<int, int, std::string>>{
                          {6, 1, ""}, {4, 7, ""}, {9, 0, ""}, {5, 0, "a5"}}));

    for (const char* ignored : {R"([3003,10000,{"id":1}])", R"([3003,10000])"}) {
        std::vector<RefPtr<SysNotice>> kept = {Notice(1, 1, 1)};
        EXPECT_EQ(session::ReadSystemNotices(Parse(ignored), &kept, &failure), EAnswer::kIgnored);
        EXPECT_EQ(kept.size(), 1u);
    }
}

TEST(SessionAnswersTest, HotInstrumentsTakeTheTextsOnly) {
    std::vector<std::string> codes;
    std::string failure;
    EXPECT_EQ(session::ReadHotInstruments(Parse(R"([3004,10000,["rb2501",7,"IF2412",null]])"),
                                          &codes, &failure),
              EAnswer::kPassed);
    EXPECT_EQ(codes, (std::vector<std::string>{"rb2501", "IF2412"}));
    EXPECT_EQ(session::ReadHotInstruments(Parse(R"([3004,10000,"rb"])"), &codes, &failure),
              EAnswer::kIgnored);
}

}  // namespace
