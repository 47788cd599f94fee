// The account, investor, bank-card and payment requests against the simulated administration hub,
// one table over all of them: the keys, their order and their values as the hub decodes them, and
// what the observer hears for a passed answer, a refusal, a success without the value a step needs
// and a payload of the wrong type. None of the secrets they carry may reach the log.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "HttpServiceImpl.h"
#include "LoopWait.h"
#include "PluginSuite.h"
#include "SimProcess.h"
#include "TestCommands.h"
#include "hostLib/Currency.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/session/HubResults.h"

namespace {

using httptest::SHeard;
using std::chrono::milliseconds;

constexpr char kRequestsToken[] = "dummy-hub-token";
constexpr char kOdd[] = "中文 & = % +#";
constexpr char kRefusal[] = "暂停办理 & %20";
constexpr char kRequestsUser[] = "trader01";
constexpr char kIp[] = "203.0.113.9";
constexpr milliseconds kRequestsWait{20000};

class FixedFacts : public IHubFacts {
public:
    explicit FixedFacts(int mode) : mode_(mode) {}
    SHubFacts Current() const override {
        return {kRequestsToken, 1001, kIp, kRequestsUser, mode_, "", ""};
    }

private:
    int mode_;
};

// Keeps what it heard and runs the row's check on the record while it is being told.
class Recorder : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override {
        heard.push_back({param->Code, param->Error, param->Text});
        if (check) {
            check(param);
        }
    }
    std::vector<SHeard> heard;
    std::function<void(FeedbackParam*)> check;
};

SBankCard Card() {
    SBankCard card;
    card.AgreementNo = "A9";
    card.BankCardType = "DEBIT";
    card.BankCode = "ICBC";
    card.BankNo = "6222020000000000";
    card.BankName = "工商银行";
    card.MobileNo = "13800000000";
    card.RealName = "张三";
    card.IdCard = "110101199001011234";
    card.Cvv2 = "321";
    card.ValidThru = "12/29";
    card.Province = "北京";
    card.City = "海淀";
    return card;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Send = std::function<void(CHttpServiceImpl&, qvEngine::IFeedbackObserver*)>;

struct SRow {
    int Code;
    Send Call;
    Pairs Sent;        // every pair as decoded, in ascending key order ("requestCode" included)
    std::string Text;  // what a passed answer gives as text
    bool BareTold;     // told of a success without the value a step needs
    bool WrongTold;    // told of a payload of the wrong type
    std::function<void(FeedbackParam*)> Check;  // the record of a passed answer
};

template <typename Record>
Record& Is(FeedbackParam* param) {
    Record* record = param->As<Record>();
    EXPECT_NE(record, nullptr);
    static Record empty;
    return record != nullptr ? *record : empty;
}

std::vector<SRow> Rows(CHttpServiceImpl& node) {
    const std::string r = "<redacted>";  // the hub's record hides tokens
    auto investor = [&](int code, void (CHttpServiceImpl::*query)(int, std::string,
                                                                  qvEngine::IFeedbackObserver*)) {
        return SRow{
            code,
            [query](CHttpServiceImpl& n, auto* o) { (n.*query)(1001, kRequestsToken, o); },
            {{"investorId", "1001"}, {"requestCode", std::to_string(code)}, {"token", r}},
            "",
            false,
            false,
            [](FeedbackParam* p) { EXPECT_TRUE(Is<SJsonForMaintainBefore>(p).Data.isArray()); }};
    };
    auto registered = [&node](const std::string& user, const std::string& password) {
        // The account is stored before the observer hears of the success.
        return [&node, user, password](FeedbackParam*) {
            std::string u;
            std::string pw;
            EXPECT_EQ(node.GetRegisteredAccount(&u, &pw), 1);
            EXPECT_EQ(u, user);
            EXPECT_EQ(pw, password);
        };
    };
    return {
        {2001,
         [](CHttpServiceImpl& n, auto* o) { n.QueryAllRiskControlGroup(o); },
         {{"requestCode", "2001"}, {"token", r}},
         "",
         false,
         false,
         [](FeedbackParam* p) {
             EXPECT_EQ(Is<SJsonForMaintainBefore>(p).Data[0]["name"].asString(), "风控一组");
         }},
        {2002,
         [](CHttpServiceImpl& n, auto* o) { n.QueryAllMemInforInCertainGroup(17, o); },
         {{"groupId", "17"}, {"requestCode", "2002"}, {"token", r}},
         "",
         false,
         false,
         nullptr},
        {2003,
         [](CHttpServiceImpl& n, auto* o) {
             n.QueryCapitalOfCertainInvestors(1001, kRequestsToken, o);
         },
         {{"investorId", "1001"}, {"requestCode", "2003"}, {"token", r}},
         "",
         true,
         true,
         [](FeedbackParam* p) {
             EXPECT_EQ(Is<SJsonForMaintainBefore>(p).Currency, g_CurrencyServer2Local("USD"));
             EXPECT_EQ(Is<SJsonForMaintainBefore>(p).Data[0]["balance"].asInt(), 100000);
         }},
        investor(2004, &CHttpServiceImpl::QueryPositionOfCertainInvestors),
        investor(2005, &CHttpServiceImpl::QuerySubmitOfCertainInvestors),
        investor(2006, &CHttpServiceImpl::QueryBasisInfoOfCertainInvestors),
        investor(2007, &CHttpServiceImpl::QueryDealOfCertainInvestors),
        {3001,
         [](CHttpServiceImpl& n, auto* o) { n.AuthenticateInformation("13800000000", "PC", 1, o); },
         {{"cell", "13800000000"},
          {"platform", "PC"},
          {"requestCode", "3001"},
          {"simu", "1"},
          {"vendor", "TRVK"}},
         "",
         true,
         true,
         nullptr},
        {3002,
         [](CHttpServiceImpl& n, auto* o) {
             n.VerifyMessage("13800000000", kOdd, "123456", "INV&=1", "M", 4, o);
         },
         {{"cell", "13800000000"},
          {"code", "123456"},
          {"gender", "M"},
          {"ip", kIp},
          {"nickname", kOdd},
          {"params", "INV&=1"},
          {"profile", "4"},
          {"requestCode", "3002"},
          {"vendor", "TRVK"}},
         "",
         true,
         true,
         registered("u13800000000", "dummy-new-password")},
        {3002,
         [](CHttpServiceImpl& n, auto* o) { n.VerifyMessage("1", "n", "2", "", "F", 0, o); },
         {{"cell", "1"},
          {"code", "2"},
          {"gender", "F"},
          {"ip", kIp},
          {"nickname", "n"},
          {"profile", "0"},
          {"requestCode", "3002"},
          {"vendor", "TRVK"}},
         "",
         true,
         true,
         registered("u13800000000", "dummy-new-password")},
        {3005,
         [](CHttpServiceImpl& n, auto* o) { n.QueryAllEncryptedProblem(o); },
         {{"requestCode", "3005"}, {"token", r}},
         "",
         false,
         false,
         [](FeedbackParam* p) {
             const AllEncProblem& problems = Is<AllEncProblem>(p);
             EXPECT_EQ(problems.QuestionsById.size(), 3u);
             EXPECT_EQ(problems.IdsByQuestion.at("您母亲的姓名?"), 2u);
         }},
        {3006,
         [](CHttpServiceImpl& n, auto* o) {
             n.SetEncrypted(1, "答案一 & =", 2, "答案二", 3, "%41", o);
         },
         {{"q1answer", "答案一 & ="},
          {"q1id", "1"},
          {"q2answer", "答案二"},
          {"q2id", "2"},
          {"q3answer", "%41"},
          {"q3id", "3"},
          {"requestCode", "3006"},
          {"username", kRequestsUser},
          {"vendor", "TRVK"}},
         "138****0000",
         true,
         true,
         nullptr},
        {3011,
         [](CHttpServiceImpl& n, auto* o) {
             n.SendAuthCodeOfEncrypted("13800000000", "654321", o);
         },
         {{"cell", "13800000000"},
          {"code", "654321"},
          {"requestCode", "3011"},
          {"simu", "1"},
          {"vendor", "TRVK"}},
         "",
         true,
         true,
         nullptr},
        {3012,
         [](CHttpServiceImpl& n, auto* o) { n.ModifyUserBasicInfo("F", 5, kOdd, o); },
         {{"gender", "F"},
          {"investor_id", "1001"},
          {"nickname", kOdd},
          {"profile", "5"},
          {"requestCode", "3012"},
          {"token", r}},
         "",
         true,
         true,
         nullptr},
        {3013,
         [](CHttpServiceImpl& n, auto* o) { n.ModifyMobileWithFormerMobile(o); },
         {{"requestCode", "3013"}, {"token", r}, {"type", "1"}},
         "",
         true,
         true,
         nullptr},
        {3014,
         [](CHttpServiceImpl& n, auto* o) { n.SendFormerAuthCodeOfModifyMobile("111111", o); },
         {{"code", "111111"}, {"requestCode", "3014"}, {"token", r}},
         "",
         true,
         true,
         nullptr},
        {3015,
         [](CHttpServiceImpl& n, auto* o) { n.ValidateNewMobileOfModifyMobile("13900000000", o); },
         {{"cell", "13900000000"}, {"requestCode", "3015"}, {"token", r}},
         "",
         true,
         true,
         nullptr},
        {3016,
         [](CHttpServiceImpl& n, auto* o) {
             n.SetNewMobileOfModifyMobile("13900000000", "222222", o);
         },
         {{"cell", "13900000000"}, {"code", "222222"}, {"requestCode", "3016"}, {"token", r}},
         "",
         true,
         true,
         nullptr},
        {4001,
         [](CHttpServiceImpl& n, auto* o) { n.QueryGatewayList(o); },
         {{"investor_id", "1001"}, {"platform", "PC"}, {"requestCode", "4001"}, {"token", r}},
         "",
         false,
         false,
         [](FeedbackParam* p) {
             const SGatewayList& list = Is<SGatewayList>(p);
             ASSERT_EQ(list.Gateways.size(), 1u);
             const SGateway& g = list.Gateways[0];
             EXPECT_EQ(g.Name, "快捷支付");
             EXPECT_EQ(g.Description, "银行卡快捷支付");
             EXPECT_EQ(g.PrivateKey, "dummy-private-key");
             EXPECT_EQ(g.PayMinValue, 100.0);
             EXPECT_EQ(g.PayCommissionRate, 0.001);
             EXPECT_EQ(g.GatewayType, 1u);
             EXPECT_EQ(g.GatewayMode, 2u);
             EXPECT_EQ(g.AgreementRequired, 1);
             ASSERT_EQ(g.Barcodes.size(), 1u);
             EXPECT_EQ(g.Barcodes[0].CName, "微信");
         }},
        {4004,
         [](CHttpServiceImpl& n, auto* o) { n.BindBankCardStep1("UNIONPAY", Card(), o); },
         {{"bank_card_no", "6222020000000000"},
          {"bank_card_type", "DEBIT"},
          {"bank_code", "ICBC"},
          {"bank_name", "工商银行"},
          {"gateway", "UNIONPAY"},
          {"id_no", "110101199001011234"},
          {"id_type", "IC"},
          {"investor_id", "1001"},
          {"mobile_no", "13800000000"},
          {"real_name", "张三"},
          {"requestCode", "4004"},
          {"token", r},
          {"user_ip", kIp}},
         "R0001",
         false,
         false,
         nullptr},
        {4005,
         [](CHttpServiceImpl& n, auto* o) {
             n.BindBankCardStep2("R0001", "UNIONPAY", "333333", o);
         },
         {{"code", "333333"},
          {"gateway", "UNIONPAY"},
          {"investor_id", "1001"},
          {"requestCode", "4005"},
          {"request_no", "R0001"},
          {"token", r}},
         "A0001",
         false,
         false,
         nullptr},
        {4006,
         [](CHttpServiceImpl& n, auto* o) { n.UnbindBankCard("A0001", "UNIONPAY", o); },
         {{"agreement_no", "A0001"},
          {"gateway", "UNIONPAY"},
          {"investor_id", "1001"},
          {"requestCode", "4006"},
          {"token", r}},
         "已解绑",
         false,
         false,
         nullptr},
        {4007,
         [](CHttpServiceImpl& n, auto* o) {
             n.QuickPayStep1(kOdd, "CNY", "100.50", "IC2", "UNIONPAY", Card(), o);
         },
         {{"agreement_no", "A9"},
          {"amount", "100.50"},
          {"bank_card_no", "6222020000000000"},
          {"bank_card_type", "DEBIT"},
          {"bank_code", "ICBC"},
          {"comment", kOdd},
          {"currency", "CNY"},
          {"gateway", "UNIONPAY"},
          {"id_no", "110101199001011234"},
          {"id_type", "IC2"},
          {"investor_id", "1001"},
          {"mobile_no", "13800000000"},
          {"real_name", "张三"},
          {"requestCode", "4007"},
          {"token", r},
          {"user_ip", kIp}},
         "S0001",
         true,
         false,
         nullptr},
        {4008,
         [](CHttpServiceImpl& n, auto* o) { n.QuickPayStep2("S0001", "444444", "UNIONPAY", o); },
         {{"code", "444444"},
          {"gateway", "UNIONPAY"},
          {"investor_id", "1001"},
          {"requestCode", "4008"},
          {"session_token", "S0001"},
          {"token", r},
          {"user_ip", kIp}},
         "支付成功",
         false,
         false,
         nullptr},
        {4009,
         [](CHttpServiceImpl& n, auto* o) { n.RefundStep2("555555", o); },
         {{"code", "555555"}, {"requestCode", "4009"}, {"token", r}},
         "退款成功",
         false,
         false,
         nullptr},
        {4012,
         [](CHttpServiceImpl& n, auto* o) { n.QueryAllAvailableBankOfLocal(o); },
         {{"requestCode", "4012"}, {"token", r}},
         "",
         false,
         false,
         [](FeedbackParam* p) {
             const SAllAvaBankOfLocal& banks = Is<SAllAvaBankOfLocal>(p);
             ASSERT_EQ(banks.Banks.size(), 1u);
             EXPECT_EQ(banks.Banks[0].BankName, "工商银行");
         }},
        {4013,
         [](CHttpServiceImpl& n, auto* o) { n.QueryAvailableBankCardList("UNIONPAY", o); },
         {{"gateway", "UNIONPAY"}, {"investor_id", "1001"}, {"requestCode", "4013"}, {"token", r}},
         "",
         false,
         false,
         [](FeedbackParam* p) {
             const SBankCardList& cards = Is<SBankCardList>(p);
             ASSERT_EQ(cards.Cards.size(), 1u);
             EXPECT_EQ(cards.Cards[0].BankNo, "6222****0000");
             EXPECT_EQ(cards.Cards[0].AgreementNo, "A0001");
         }},
        {4015,
         [](CHttpServiceImpl& n, auto* o) { n.PayByQRCode("WX", "88", "CNY", kOdd, o); },
         {{"amount", "88"},
          {"comment", kOdd},
          {"currency", "CNY"},
          {"gateway", "WX"},
          {"requestCode", "4015"},
          {"token", r},
          {"user_ip", kIp}},
         "",
         true,
         true,
         [](FeedbackParam* p) {
             EXPECT_EQ(Is<SQRCodePaymentValidate>(p).First, "weixin://pay/0001");
             EXPECT_EQ(Is<SQRCodePaymentValidate>(p).Second, "二维码");
         }},
        {4016,
         [](CHttpServiceImpl& n, auto* o) {
             n.RefundStep1("66", "A0001", kOdd, "CNY", "UNIONPAY", o);
         },
         {{"agreement_no", "A0001"},
          {"amount", "66"},
          {"comment", kOdd},
          {"currency", "CNY"},
          {"gateway", "UNIONPAY"},
          {"requestCode", "4016"},
          {"token", r},
          {"user_ip", kIp}},
         "",
         true,
         true,
         nullptr},
    };
}

// The secrets the rows carry: none may reach the log.
const char* const kSecrets[] = {"6222020000000000",
                                "110101199001011234",
                                "13800000000",
                                "13900000000",
                                "123456",
                                "654321",
                                "111111",
                                "222222",
                                "333333",
                                "444444",
                                "555555",
                                "答案一",
                                "dummy-new-password",
                                "dummy-private-key",
                                kRequestsToken,
                                "S0001",
                                "websocial"};

class HubRequestsE2eTest : public ::testing::Test {
protected:
    void SetUp() override { qvEngine::MainLoop(); }
    void TearDown() override { node_.Release(); }

    std::unique_ptr<qvsim::CSimProcess> Serve(std::vector<std::string> switches, int mode = 0) {
        std::vector<std::string> args = {"--token", kRequestsToken};
        args.insert(args.end(), switches.begin(), switches.end());
        std::string error;
        std::unique_ptr<qvsim::CSimProcess> hub =
            qvsim::CSimProcess::Start("admin_hub.py", args, &error);
        EXPECT_TRUE(hub) << error;
        if (hub) {
            node_.SetAdminServer("127.0.0.1", hub->Port());
            SWebLimits limits;
            limits.ConnectTimeout = milliseconds(15000);
            limits.Deadline = milliseconds(15000);
            node_.SetLimits(limits);
            node_.SetFacts(std::make_unique<FixedFacts>(mode));
        }
        return hub;
    }

    // Sends the row's request and waits until the hub answered it and the socket is idle again.
    std::vector<SHeard> Exchange(const SRow& row, qvsim::CSimProcess& hub, bool check) {
        Recorder recorder;
        if (check) {
            recorder.check = row.Check;
        }
        const size_t before = hub.Records("answer").size();
        row.Call(node_, &recorder);
        EXPECT_TRUE(qvsim::RunLoopUntil(
            [&] {
                return hub.Records("answer").size() == before + 1 &&
                       node_.PooledSocket(0)->State() == LINKSTATE_CLOSED;
            },
            kRequestsWait));
        return recorder.heard;
    }

    CHttpServiceImpl node_;
};

TEST_F(HubRequestsE2eTest, EveryRequestSendsItsKeysAndHearsEveryKindOfAnswer) {
    enum EHub { kPassed, kRefused, kBare, kWrongType };
    const std::vector<std::string> switches[] = {{},
                                                 {"--refuse", std::string("all=") + kRefusal},
                                                 {"--bare", "all"},
                                                 {"--wrong-type", "all"}};
    for (EHub kind : {kPassed, kRefused, kBare, kWrongType}) {
        SCOPED_TRACE(kind);
        auto hub = Serve(switches[kind]);
        ASSERT_TRUE(hub);
        const std::vector<SRow> rows = Rows(node_);
        for (const SRow& row : rows) {
            SCOPED_TRACE(row.Code);
            const std::vector<SHeard> heard = Exchange(row, *hub, kind == kPassed);
            std::vector<SHeard> expected;
            switch (kind) {
                case kPassed:
                    expected = {{row.Code, 0, row.Text}};
                    break;
                case kRefused:
                    expected = {{row.Code, 1, kRefusal}};
                    break;
                case kBare:
                case kWrongType:
                    if (kind == kBare ? row.BareTold : row.WrongTold) {
                        expected = {{row.Code, 0, ""}};
                    }
                    break;
            }
            EXPECT_EQ(heard, expected);
            if (kind == kPassed) {
                const Json::Value sent = hub->Records("request").back();
                Json::Value keys(Json::arrayValue);
                for (const auto& [key, value] : row.Sent) {
                    keys.append(key);
                    EXPECT_EQ(sent["values"][key].asString(), value) << key;
                }
                EXPECT_EQ(sent["keys"], keys);
            }
        }
        EXPECT_TRUE(hub->Records("mismatch").empty());
        if (kind == kBare) {
            // A registration without its account stores an empty one, and says so.
            std::string user = "x";
            std::string password = "x";
            EXPECT_EQ(node_.GetRegisteredAccount(&user, &password), 1);
            EXPECT_EQ(user, "");
            EXPECT_EQ(password, "");
        }
    }
    const std::string log = qvsim::EventLogText();
    for (const char* secret : kSecrets) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(HubRequestsE2eTest, TheSecurityCodeCarriesTheAccountsModeNegated) {
    for (const auto& [mode, simu] : {std::pair{0, "1"}, std::pair{1, "0"}}) {
        auto hub = Serve({}, mode);
        ASSERT_TRUE(hub);
        Recorder recorder;
        node_.SendAuthCodeOfEncrypted("13800000000", "654321", &recorder);
        ASSERT_TRUE(
            qvsim::RunLoopUntil([&] { return recorder.heard.size() == 1u; }, kRequestsWait));
        EXPECT_EQ(hub->Records("request").back()["values"]["simu"].asString(), simu);
    }
}

}  // namespace
