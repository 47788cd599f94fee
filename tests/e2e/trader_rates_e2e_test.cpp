// The trader node's user fee queries, the loading of a user's rates and the server notifications
// against the simulated gateway: the time, network, client-base and trader plug-ins loaded
// through the registry; the log-in at the simulated authentication server; the gateway
// authentication; then the fee queries answered from the test's script, and notifications the
// test has the gateway push.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "GatewayLogIn.h"
#include "LoopWait.h"
#include "TraderSuite.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/Currency.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

using qvsim::CSimProcess;
using qvsim::FeedbackRecorder;
using qvsim::RunLoopUntil;

namespace {

constexpr int kRatesInvestorId = 880002;
constexpr int kUser = 7;
constexpr char kRatesSessionKey[] = "sk-rates-e2e";

class MessageRecorder : public qvEngine::MsgObserver {
public:
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        got.push_back({msg, wParam, lParam});
        return 0;
    }
    struct SMsg {
        unsigned Msg;
        uintptr_t WParam;
        intptr_t LParam;
    };
    std::vector<SMsg> got;
};

// What the gateway answers the fee queries of user 7.
constexpr char kFeeAnswers[] = R"({
  "2171": {"7": [10000, [{"uid": 7, "template_id": 3, "for_ib": 0},
                          {"uid": 7, "template_id": 9, "for_ib": 1}]]},
  "2167": {"7": [10000, [{"uid": 7, "template_id": 4, "for_ib": 0}]]},
  "2016": {"7": [10000, [{"id": 3, "name": "标准", "uid": 7, "details": [["CU","entry_bull",0.5,3]],
                          "pending_details": []}]]},
  "2027": {"7": [10000, [{"id": 4, "name": "保证金", "details": [["RB",0,[0.125],[500]]]}]]},
  "2020": {"7": [10000, [12, [], [["CU","entry_bull",0.25,300]]]]},
  "2029": {"*": [10001, "保证金率未设置"]},
  "2201": {"7": [10000, [{"base_currency": "CNY", "details": [["USD", 7.25], ["HKD", 0.875]]}]]}
})";

class TraderRatesE2E : public qvsim::TraderSuite {
protected:
    void TearDown() override {
        qvEngine::MessageMgr::Instance()->UnReg(&messages_);
        network_->CloseTradeServer();
        network_->CloseAuthServer();
        gateway_.reset();
        auth_.reset();
    }

    std::string Scratch(const std::string& name) {
        return suite_->Folder() + "/" + name + "-" + std::to_string(++runs_);
    }

    // Logs in, connects the trade link and passes the gateway authentication.
    void LogInAndAuthenticate() {
        const std::string sessions = Scratch("sessions");
        const std::string answers = Scratch("fees");
        push_file_ = Scratch("pushes");
        std::ofstream(answers) << kFeeAnswers;
        std::ofstream(push_file_).flush();
        ASSERT_NO_FATAL_FAILURE(
            qvsim::LogInTrader({sessions,
                                kRatesInvestorId,
                                kRatesSessionKey,
                                {"--fee-answers", answers, "--push-file", push_file_},
                                {}},
                               links_, &gateway_, &auth_));
        qvsim::AuthenticateGateway(*gateway_);
    }

    void Push(const std::string& line) { std::ofstream(push_file_, std::ios::app) << line << "\n"; }

    static int runs_;
    std::unique_ptr<CSimProcess> gateway_;
    std::unique_ptr<CSimProcess> auth_;
    std::string push_file_;
    qvsim::LinkMessages links_;
    MessageRecorder messages_;
};

int TraderRatesE2E::runs_ = 0;

TEST_F(TraderRatesE2E, FeeQueriesFillTheUsersRecords) {
    LogInAndAuthenticate();
    FeedbackRecorder heard;
    ASSERT_EQ(trader_->QueryUserCommissionAbstract(kUser, &heard), CMD_RET_SENT);
    ASSERT_EQ(trader_->QueryUserCommissionTmpl(kUser, &heard), CMD_RET_SENT);
    ASSERT_EQ(trader_->QueryUserCommissions(kUser, &heard), CMD_RET_SENT);
    ASSERT_EQ(trader_->QueryUserMarginAbstract(kUser, &heard), CMD_RET_SENT);
    ASSERT_EQ(trader_->QueryUserMarginTmpl(kUser, &heard), CMD_RET_SENT);
    ASSERT_EQ(trader_->QueryUserMargins(kUser, &heard), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return heard.got.size() >= 6; })) << gateway_->Stderr();

    std::map<int, qvEngine::SBasicFeedback> byCode;
    for (const qvEngine::SBasicFeedback& f : heard.got) {
        byCode[f.code] = f;
        EXPECT_EQ(f.value, kUser);
    }
    for (int code : {2171, 2016, 2020, 2167, 2027}) {
        EXPECT_EQ(byCode[code].result, 0) << code << " " << byCode[code].text;
    }
    EXPECT_EQ(byCode[2029].result, 1);
    EXPECT_EQ(byCode[2029].text, "保证金率未设置");

    const UserCommission& commission = *trader_->GetUserCommissions()[kUser];
    EXPECT_EQ(commission.TemplateId, 3);
    EXPECT_EQ(commission.IbTemplateIds, std::vector<int>{9});
    ASSERT_EQ(commission.Templates.count(3), 1u);
    EXPECT_EQ(commission.Templates.at(3)->Name, "标准");
    ASSERT_NE(trader_->GetUserCommissionTmpl(kUser), nullptr);
    const CommissionUnits& cu = trader_->GetUserCommissionTmpl(kUser)->Details["CU"];
    EXPECT_EQ(FindCommissionUnit(cu, COMMISSION_COLUMN_PER_LOT)->Values[DEAL_ENTRY_BULL][0], 300);
    const UserMargin& margin = *trader_->GetUserMargins()[kUser];
    EXPECT_EQ(margin.TemplateId, 4);
    EXPECT_EQ(margin.Templates.at(4)->Details.at("RB")->Values[1][0][0], 500);
    EXPECT_EQ(trader_->GetUserMarginTmpl(kUser), nullptr);  // the refusal stored nothing

    // Every request carried [user id] in the session the gateway authenticated.
    for (const Json::Value& frame : gateway_->Records("frame")) {
        EXPECT_FALSE(frame.isMember("errors")) << frame.toStyledString();
    }
}

TEST_F(TraderRatesE2E, LoadingAUsersRatesStoresTheExchangeRates) {
    LogInAndAuthenticate();
    SUserSyncParam param;
    param.UserId = kUser;
    param.Flags = USER_DATA_EXCHANGE_RATE | USER_DATA_COMMISSION;
    ASSERT_EQ(trader_->LoadUserData(&param, nullptr), CMD_RET_SENT);
    const int usd = g_CurrencyServer2Local("USD");
    ASSERT_TRUE(RunLoopUntil([&] { return trader_->GetExchangeRate(kUser, usd) != 1.0; }))
        << gateway_->Stderr();
    EXPECT_EQ(trader_->GetExchangeRate(kUser, usd), 7.25);
    EXPECT_EQ(trader_->GetExchangeRate(kUser, g_CurrencyServer2Local("HKD")), 0.875);
    ASSERT_TRUE(RunLoopUntil([&] { return trader_->GetUserCommissionTmpl(kUser) != nullptr; }));
}

TEST_F(TraderRatesE2E, PushedCapitalMovementsApplyOnceAndTextsArrive) {
    LogInAndAuthenticate();
    const int cny = g_CurrencyServer2Local("CNY");
    qvEngine::RefPtr<SCapitalParam> capital = new SCapitalParam;
    capital->ExpendableFund = 1000;
    trader_->GetCapitalMap()[kUser].Capitals[cny] = capital;
    for (unsigned msg : {MSG_SERVER_TEXT, MSG_CAPITAL_CHANGE, MSG_TRADE_NOTIFY}) {
        qvEngine::MessageMgr::Instance()->Reg(&messages_, msg);
    }

    Push(R"([2011, 41, 7, "CNY", 600000000000])");
    Push(R"([2011, 41, 7, "CNY", 600000000000])");
    Push(R"([1011, "交易所系统维护"])");
    Push("[2035, 7]");
    ASSERT_TRUE(RunLoopUntil([&] { return messages_.got.size() >= 3; })) << gateway_->Stderr();
    // A second movement 41, had it been applied, would show by now.
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(capital->ExpendableFund, 1000 + 600000000000);
    ASSERT_EQ(messages_.got.size(), 3u);
    std::map<unsigned, MessageRecorder::SMsg> byMsg;
    for (const MessageRecorder::SMsg& m : messages_.got) {
        byMsg[m.Msg] = m;
    }
    ASSERT_EQ(byMsg.size(), 3u);
    EXPECT_EQ(byMsg[MSG_CAPITAL_CHANGE].WParam, static_cast<uintptr_t>(cny));
    EXPECT_EQ(byMsg[MSG_CAPITAL_CHANGE].LParam, 600000000000);
    EXPECT_EQ(byMsg[MSG_TRADE_NOTIFY].WParam, 2035u);
    EXPECT_EQ(byMsg[MSG_TRADE_NOTIFY].LParam, 7);
    EXPECT_EQ(gateway_->Records("push").size(), 4u);
}

}  // namespace
