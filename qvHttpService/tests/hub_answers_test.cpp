// The request table's rows as request objects, and the answer readers of every shape on answers
// that lack values or carry them with the wrong types.
#include <gtest/gtest.h>

#include <functional>

#include "TestCommands.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/session/HubResults.h"
#include "requests/HubCommand.h"

namespace {

using httptest::FeedbackRecorder;
using httptest::SHeard;
using qvEngine::RefPtr;

const SHubFacts kFacts{"tok", 1001, "203.0.113.9", "trader01", 0, "", ""};

RefPtr<CHubCommand> Make(int code, HubRegistrar registrar = {}) {
    const SHubRequestSpec* spec = FindHubRequest(static_cast<EHubRequest>(code));
    EXPECT_NE(spec, nullptr);
    return RefPtr<CHubCommand>(new CHubCommand(*spec, kFacts, std::move(registrar)));
}

std::string RequestText(const CHubCommand& command) {
    return qvEngine::JsonText::Write(command.Request());
}

TEST(HubRequestTableTest, EveryRowHasItsCodeAndAResultOfItsShape) {
    for (const SHubRequestSpec& spec : HubRequestSpecs()) {
        SCOPED_TRACE(spec.Name);
        RefPtr<CHubCommand> command = Make(static_cast<int>(spec.Code));
        EXPECT_EQ(command->RequestCode(), static_cast<int>(spec.Code));
        EXPECT_EQ(command->Result()->Code, static_cast<int>(spec.Code));
        EXPECT_EQ(command->Result()->Error, 0);
    }
}

TEST(HubRequestTableTest, CallerValuesMustFitTheRowOrNoneIsWritten) {
    struct Case {
        int code;
        std::vector<Json::Value> values;
        CHubCommand::ECaller result;
        std::string request;
    };
    const Case cases[] = {
        {3002,
         {"c", "n", "1", "", "M", 2},
         CHubCommand::ECaller::kOk,
         R"({"cell":"c","code":"1","gender":"M","ip":"203.0.113.9","nickname":"n","profile":2,)"
         R"("requestCode":3002,"vendor":"TRVK"})"},
        {3002,
         {"c", "n", "1", "P", "M", 2},
         CHubCommand::ECaller::kOk,
         R"({"cell":"c","code":"1","gender":"M","ip":"203.0.113.9","nickname":"n","params":"P",)"
         R"("profile":2,"requestCode":3002,"vendor":"TRVK"})"},
        {3002,
         {"c", "n", "1", "", "M", "2"},
         CHubCommand::ECaller::kWrongValues,
         R"({"ip":"203.0.113.9","requestCode":3002,"vendor":"TRVK"})"},
        {3014, {}, CHubCommand::ECaller::kWrongValues, R"({"requestCode":3014,"token":"tok"})"},
        {3014,
         {"1", "2"},
         CHubCommand::ECaller::kWrongValues,
         R"({"requestCode":3014,"token":"tok"})"},
        {4009,
         {"9"},
         CHubCommand::ECaller::kOk,
         R"({"code":"9","requestCode":4009,"token":"tok"})"},
        {3013, {}, CHubCommand::ECaller::kOk, R"({"requestCode":3013,"token":"tok","type":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        RefPtr<CHubCommand> command = Make(c.code);
        EXPECT_EQ(command->SetCallerValues(c.values), c.result);
        EXPECT_EQ(RequestText(*command), c.request);
    }
}

TEST(HubRequestTableTest, TheSecurityCodeSendsTheLiveFlagOfTheAccountsMode) {
    for (const auto& [mode, simu] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 0}}) {
        SHubFacts facts = kFacts;
        facts.AccountMode = mode;
        CHubCommand command(*FindHubRequest(EHubRequest::kAuthCodeOfEncrypted), facts);
        EXPECT_EQ(command.Request()["simu"], Json::Value(simu)) << mode;
    }
}

TEST(HubRequestTableTest, TheNodesFactsTakeTheWebSessionsTokenAndNothingWithoutTheOtherNodes) {
    hostLib::UserPermissionInfo permission;
    permission.token = "session-token";
    hostLib::UsrCommonConfig::Instance()->SetWebUserPermission(permission);
    const SHubFacts facts = NodeHubFacts().Current();
    hostLib::UsrCommonConfig::Release();
    EXPECT_EQ(facts.WebToken, "session-token");
    EXPECT_EQ(facts.InvestorId, 0);
    EXPECT_EQ(facts.PublicIp, "");
    EXPECT_EQ(facts.UserName, "");
    EXPECT_EQ(facts.AccountMode, 0);
}

struct SAnswerCase {
    int code;
    std::string answer;
    std::vector<SHeard> heard;
    std::function<void(FeedbackParam&)> check;
};

template <typename Record>
const Record& Of(FeedbackParam& param) {
    const Record* record = param.As<Record>();
    EXPECT_NE(record, nullptr);
    static const Record empty;
    return record != nullptr ? *record : empty;
}

TEST(HubAnswerReadersTest, EachShapeTakesOnlyTheTypesItShould) {
    const SAnswerCase cases[] = {
        // Staff queries: an array is handed on whole; anything else tells nobody.
        {2001,
         R"([2001,10000,[{"a":1},7]])",
         {{2001, 0, ""}},
         [](FeedbackParam& p) {
             EXPECT_EQ(qvEngine::JsonText::Write(Of<SJsonForMaintainBefore>(p).Data),
                       R"([{"a":1},7])");
         }},
        {2001, R"([2001,10000,{"a":1}])", {}, nullptr},
        {2005, R"([2005,10000])", {}, nullptr},
        {2003,
         R"([2003,10000])",
         {{2003, 0, ""}},
         [](FeedbackParam& p) {
             EXPECT_EQ(Of<SJsonForMaintainBefore>(p).Currency, -1);
             EXPECT_TRUE(Of<SJsonForMaintainBefore>(p).Data.isNull());
         }},
        {2003,
         R"([2003,10000,"cny",{"x":1}])",
         {{2003, 0, ""}},
         [](FeedbackParam& p) {
             EXPECT_EQ(Of<SJsonForMaintainBefore>(p).Currency, 0);
             EXPECT_TRUE(Of<SJsonForMaintainBefore>(p).Data.isNull());
         }},
        // Questions: the first id and the first text win; elements without a text question are
        // skipped; an id that is no integer reads as 0.
        {3005,
         R"([3005,10000,[{"id":1,"question":"q"},{"id":2,"question":"q"},{"id":1,"question":"p"},)"
         R"(7,{"id":5},{"id":"9","question":"r"},{"id":true,"question":"s"}]])",
         {{3005, 0, ""}},
         [](FeedbackParam& p) {
             const AllEncProblem& problems = Of<AllEncProblem>(p);
             EXPECT_EQ(problems.QuestionsById,
                       (std::map<unsigned, std::string>{{0, "r"}, {1, "q"}, {2, "q"}}));
             EXPECT_EQ(problems.IdsByQuestion,
                       (std::map<std::string, unsigned>{{"p", 1}, {"q", 1}, {"r", 0}, {"s", 1}}));
         }},
        {3005, R"([3005,10000,"x"])", {}, nullptr},
        {3006, R"([3006,10000])", {{3006, 0, ""}}, nullptr},
        {3006, R"([3006,10000,{"cell":5}])", {{3006, 0, ""}}, nullptr},
        {3006, R"([3006,10000,{"cell":"138"}])", {{3006, 0, "138"}}, nullptr},
        // The steps that need a value tell nobody without it.
        {4004, R"([4004,10000,{}])", {}, nullptr},
        {4004, R"([4004,10000,{"requestNo":7}])", {}, nullptr},
        {4005, R"([4005,10000,{"agreementNo":"A1"}])", {{4005, 0, "A1"}}, nullptr},
        {4006, R"([4006,10000,{"x":"y"}])", {}, nullptr},
        {4008, R"([4008,10000,8])", {}, nullptr},
        {4009, R"([4009,10000,"done"])", {{4009, 0, "done"}}, nullptr},
        // The first step of a quick payment tells of any object.
        {4007, R"([4007,10000,{}])", {{4007, 0, ""}}, nullptr},
        {4007, R"([4007,10000,["S"]])", {}, nullptr},
        {4015,
         R"([4015,10000,"a"])",
         {{4015, 0, ""}},
         [](FeedbackParam& p) {
             EXPECT_EQ(Of<SQRCodePaymentValidate>(p).First, "a");
             EXPECT_EQ(Of<SQRCodePaymentValidate>(p).Second, "");
         }},
        {4012,
         R"([4012,10000,[{"bankName":"b","bankCode":1},"x"]])",
         {{4012, 0, ""}},
         [](FeedbackParam& p) {
             const auto& banks = Of<SAllAvaBankOfLocal>(p).Banks;
             ASSERT_EQ(banks.size(), 1u);
             EXPECT_EQ(banks[0].BankName, "b");
             EXPECT_EQ(banks[0].BankCode, "");
         }},
        {4013,
         R"([4013,10000,[{"bankNo":"62","cvv2":"1","city":3},null,{"realName":"z"}]])",
         {{4013, 0, ""}},
         [](FeedbackParam& p) {
             const auto& cards = Of<SBankCardList>(p).Cards;
             ASSERT_EQ(cards.size(), 2u);
             EXPECT_EQ(cards[0].BankNo, "62");
             EXPECT_EQ(cards[0].Cvv2, "1");
             EXPECT_EQ(cards[0].City, "");
             EXPECT_EQ(cards[1].RealName, "z");
         }},
        {4013, R"([4013,10000,{}])", {}, nullptr},
        // Gateways: amounts take reals and integers, type and mode integers only, the agreement
        // flag a text; a barcode that is no object still takes its place.
        {4001,
         R"([4001,10000,[{"payMinValue":100,"refundMaxValue":2.5e1,"payMinCommission":"3",)"
         R"("gatewayType":4,"gatewayMode":"2","agreementRequired":"N","desciption":"d",)"
         R"("barcodes":[5,{"cname":"c","name":6}]},3,{"gatewayType":-1,"agreementRequired":"Y",)"
         R"("barcodes":{"x":1},"refundMinValue":true}]])",
         {{4001, 0, ""}},
         [](FeedbackParam& p) {
             const auto& gateways = Of<SGatewayList>(p).Gateways;
             ASSERT_EQ(gateways.size(), 2u);
             const SGateway& a = gateways[0];
             EXPECT_EQ(a.PayMinValue, 100.0);
             EXPECT_EQ(a.RefundMaxValue, 25.0);
             EXPECT_EQ(a.PayMinCommission, 0.0);
             EXPECT_EQ(a.GatewayType, 4u);
             EXPECT_EQ(a.GatewayMode, 0u);
             EXPECT_EQ(a.AgreementRequired, 0);
             EXPECT_EQ(a.Description, "d");
             ASSERT_EQ(a.Barcodes.size(), 2u);
             EXPECT_EQ(a.Barcodes[0].CName, "");
             EXPECT_EQ(a.Barcodes[1].CName, "c");
             EXPECT_EQ(a.Barcodes[1].Name, "");
             const SGateway& b = gateways[1];
             EXPECT_EQ(b.GatewayType, 0u);
             EXPECT_EQ(b.AgreementRequired, 1);
             EXPECT_TRUE(b.Barcodes.empty());
             EXPECT_EQ(b.RefundMinValue, 1.0);
         }},
        {4001, R"([4001,10000,{"name":"x"}])", {}, nullptr},
        // Failures of every shape reach the observer with the server's text; others nobody.
        {4013, R"([4013,10001,"停用"])", {{4013, 1, "停用"}}, nullptr},
        {4004, R"([4004,10001,{"requestNo":"R"}])", {}, nullptr},
        {4016, R"([4016,10000,7])", {{4016, 0, ""}}, nullptr},
        {3012, R"([3012,10002,"x"])", {}, nullptr},
    };
    for (const SAnswerCase& c : cases) {
        SCOPED_TRACE(c.answer);
        RefPtr<CHubCommand> command = Make(c.code);
        FeedbackRecorder heard;
        command->addObserver(&heard);
        ASSERT_EQ(command->ParseResponse(c.answer.data(), static_cast<int>(c.answer.size())),
                  IHttpCommand::EParse::kOk);
        EXPECT_EQ(heard.heard, c.heard);
        if (c.check) {
            c.check(*command->Result());
        }
    }
}

TEST(HubAnswerReadersTest, ARegistrationStoresItsAccountBeforeAnyoneIsTold) {
    struct Case {
        std::string answer;
        std::vector<std::pair<std::string, std::string>> stored;
        std::vector<SHeard> heard;
    };
    const Case cases[] = {
        {R"([3002,10000,"ok","u1","p1"])", {{"u1", "p1"}}, {{3002, 0, ""}}},
        {R"([3002,10000])", {{"", ""}}, {{3002, 0, ""}}},
        {R"([3002,10000,"ok",5,"p1"])", {{"", "p1"}}, {{3002, 0, ""}}},
        {R"([3002,10001,"号码已注册","u1","p1"])", {}, {{3002, 1, "号码已注册"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::vector<std::pair<std::string, std::string>> stored;
        RefPtr<CHubCommand> command =
            Make(3002, [&](const std::string& user, const std::string& password) {
                stored.emplace_back(user, password);
            });
        class Observer : public qvEngine::IFeedbackObserver {
        public:
            explicit Observer(const decltype(stored)& s) : stored_(s) {}
            void Update(FeedbackParam* param) override {
                heard.push_back({param->Code, param->Error, param->Text});
                storedWhenTold = stored_.size();
            }
            std::vector<SHeard> heard;
            size_t storedWhenTold = 0;

        private:
            const decltype(stored)& stored_;
        } observer(stored);
        command->addObserver(&observer);
        command->ParseResponse(c.answer.data(), static_cast<int>(c.answer.size()));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(observer.heard, c.heard);
        EXPECT_EQ(observer.storedWhenTold, c.stored.size());
    }
}

}  // namespace
