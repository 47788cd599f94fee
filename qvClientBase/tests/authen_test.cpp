// The authentication command through the node: its request, the answer's effects on the network
// node's facts, server lists and the server clock, and the failures that no answer carries.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AuthenAnswer.h"
#include "NodeFixture.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/session/AuthenInput.h"

namespace clientbase::test {
namespace {

using qvEngine::SAuthenInput;

SAuthenInput Investor(const std::string& user, const std::string& password, int force = 0) {
    SAuthenInput input;
    input.Client(user, password, qvEngine::MODE_SIMULATED, force);
    return input;
}

std::string EventLogText() {
    std::ifstream in(qvEngine::CLog::instance()->Path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AuthenTest : public NodeFixture {
protected:
    void SetUp() override {
        NodeFixture::SetUp();
        SetAuthServer("10.0.0.1", 7000, "10.0.0.2", 7001);
        FactsAreFilled();
        SMandatoryInfo* facts = network_->GetMandatoryInfo();
        facts->MacAddress = "00-11-22-33-44-55";
        facts->DiskSerial = "DISK-1";
        facts->LocalIP = "10.1.1.1";
        facts->PublicIP = "8.8.4.4";
    }
    // The node fills the terminal facts before its first user only: after this the test's stay.
    void FactsAreFilled() {
        node_->AddAuthenUser(&holder_);
        node_->RemoveAuthenUser(&holder_);
    }
    // Sends a log-in and answers it with r; returns what the observer got.
    std::vector<qvEngine::RefPtr<SAuthenInfo>> LogIn(const std::string& r,
                                                     const SAuthenInput& input = Investor("张三",
                                                                                          "pw-1")) {
        AuthenRecorder observer;
        EXPECT_EQ(node_->Authenticate(input, &observer), CMD_RET_SENT);
        Answer(Requests().back(), r);
        return observer.got;
    }

    struct Holder : IPnPNetUser {
    } holder_;
};

TEST_F(AuthenTest, LogInRequestCarriesTheUserTheFactsAndTheDeploymentToken) {
    AuthenRecorder observer;
    ASSERT_EQ(node_->Authenticate(Investor("张三", "pw-1", 1), &observer), CMD_RET_SENT);
    node_->GetClientLoginInfo()->Line = 0;
    ASSERT_EQ(node_->Authenticate(Investor("李四", "pw-2"), &observer), CMD_RET_SENT);
    ASSERT_EQ(node_->AuthenticateSession(&observer), CMD_RET_SENT);

    const std::vector<Json::Value> requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    const Json::Value& first = requests[0];
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].asInt(), 1001);
    EXPECT_TRUE(first[1].isString());
    EXPECT_EQ(qvEngine::JsonText::Write(first[2]),
              "[\"张三\",\"pw-1\",\"00-11-22-33-44-55\",\"DISK-1\",\"10.1.1.1\",\"8.8.4.4\"]");
    EXPECT_EQ(qvEngine::JsonText::Write(first[3]), std::string("[\"TRVK\",\"") + kTestToken +
                                                       "\",\"ctc\",\"investor\",\"3.1.4.15\",1,1]");
    EXPECT_EQ(requests[1][3][2].asString(), "cnc");
    EXPECT_EQ(requests[1][3][6].asInt(), 0);
    EXPECT_NE(requests[0][1], requests[1][1]);
    // The session check carries nothing but its code and identifier.
    ASSERT_EQ(requests[2].size(), 2u);
    EXPECT_EQ(requests[2][0].asInt(), 11);
    // Every request waits for its answer in the command manager.
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 3u);
    EXPECT_TRUE(observer.got.empty());
}

TEST_F(AuthenTest, PassedAnswerSetsTheSessionTheServersAndTheClock) {
    network_->GetServerList()->MarketDown.insert({"4.4.4.4", 4});  // an earlier log-in's
    const auto got = LogIn(
        "[10000,77,12345,\"session-key\",[\"1.2.3.4:8001\",\"5.6.7.8:8002\","
        "[\"9.9.9.9:80\",\"9.9.9.9:80\",\"\"],\"7.7.7.7:70\",1709595000]]");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->Result, AUTHEN_PASSED);
    EXPECT_EQ(got[0]->Text, "验证通过");
    EXPECT_EQ(got[0]->UserName, "张三");
    EXPECT_EQ(got[0]->Password, "pw-1");

    const SMandatoryInfo* facts = network_->GetMandatoryInfo();
    EXPECT_EQ(facts->Authenticated, 1);
    EXPECT_EQ(facts->SessionId, 77);
    EXPECT_EQ(facts->InvestorId, 12345);
    EXPECT_EQ(facts->SessionKey, "session-key");
    EXPECT_EQ(facts->UserName, "张三");
    EXPECT_EQ(facts->Password, "pw-1");
    EXPECT_EQ(facts->LoginKind, qvEngine::MODE_SIMULATED);

    const SServerList* servers = network_->GetServerList();
    EXPECT_EQ(servers->Trade, (std::set<SServerAddr>{{"1.2.3.4", 8001}}));
    EXPECT_EQ(servers->Query, (std::set<SServerAddr>{{"5.6.7.8", 8002}}));
    EXPECT_EQ(servers->Market, (std::set<SServerAddr>{{"9.9.9.9", 80}}));
    EXPECT_EQ(servers->MarketDown, (std::set<SServerAddr>{{"7.7.7.7", 70}}));
    EXPECT_EQ(clock_->GetBaseTime(), 1709595000u);

    // The command is finished: dropped by the manager, it left the link's users, closing it.
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
    EXPECT_EQ(network_->auth_state, LINKSTATE_CLOSED);
}

TEST_F(AuthenTest, RefusalsReachTheObserverAndEmptyTheServerLists) {
    struct Case {
        const char* r;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {"[10001,\"用户名或密码错误\"]", AUTHEN_REFUSED, "拒绝登录:用户名或密码错误"},
        {"[10001,1,\"已在别处登录\"]", AUTHEN_FORCE_OFFER, "拒绝登录:已在别处登录"},
        {"[10001]", AUTHEN_REFUSED, "拒绝登录:"},
        {"[10099]", AUTHEN_REFUSED, ""},
    };
    for (const Case& c : cases) {
        network_->GetServerList()->Trade.insert({"1.1.1.1", 1});
        network_->GetMandatoryInfo()->Authenticated = 1;
        const auto got = LogIn(c.r);
        ASSERT_EQ(got.size(), 1u) << c.r;
        EXPECT_EQ(got[0]->Result, c.result) << c.r;
        EXPECT_EQ(got[0]->Text, c.text) << c.r;
        EXPECT_TRUE(got[0]->UserName.empty()) << c.r;
        EXPECT_TRUE(got[0]->Password.empty()) << c.r;
        EXPECT_TRUE(network_->GetServerList()->Trade.empty()) << c.r;
        // A refusal does not undo an earlier passed authentication.
        EXPECT_EQ(network_->GetMandatoryInfo()->Authenticated, 1) << c.r;
    }
}

TEST_F(AuthenTest, MalformedPassedAnswersFailWithoutTouchingTheSessionOrTheClock) {
    clock_->SetServerTime(1000);
    const char* cases[] = {
        "[10000]",
        "[10000,1,2,\"k\",[\"1.2.3.4:8001\",\"5.6.7.8:8002\"]]",
        "[10000,\"1\",\"1000\",12345,\"not a list\"]",
    };
    for (const char* r : cases) {
        const auto got = LogIn(r);
        ASSERT_EQ(got.size(), 1u) << r;
        EXPECT_EQ(got[0]->Result, AUTHEN_REFUSED) << r;
        EXPECT_EQ(got[0]->Text, kMalformedText) << r;
        EXPECT_EQ(network_->GetMandatoryInfo()->Authenticated, 0) << r;
        EXPECT_EQ(network_->GetMandatoryInfo()->SessionKey, "") << r;
        EXPECT_EQ(clock_->GetBaseTime(), 1000u) << r;
    }
    EXPECT_NE(EventLogText().find("ERROR:[Authen ] [认证应答无效: 服务器列表缺少服务器时间]"),
              std::string::npos);
}

TEST_F(AuthenTest, SessionCheckAnswerWritesTheDefaultInput) {
    AuthenRecorder observer;
    ASSERT_EQ(node_->AuthenticateSession(&observer), CMD_RET_SENT);
    Answer(Requests().back(), "[10000,5,6,\"k\",[\"1.2.3.4:8001\",\"5.6.7.8:8002\",1709595000]]");
    ASSERT_EQ(observer.got.size(), 1u);
    EXPECT_EQ(observer.got[0]->Result, AUTHEN_PASSED);
    const SMandatoryInfo* facts = network_->GetMandatoryInfo();
    EXPECT_EQ(facts->UserName, "");
    EXPECT_EQ(facts->Password, "");
    EXPECT_EQ(facts->LoginKind, -1);
    EXPECT_EQ(facts->InvestorId, 6);
}

TEST_F(AuthenTest, ThePasswordAndTheTokenNeverReachTheLog) {
    const std::string password = "pw-secret-3141";
    LogIn("[10001,\"bad\"]", Investor("王五", password));
    LogIn("[10000,1,2,\"sk-secret-2718\",[\"bad:1\",\"5.6.7.8:8002\",1709595000]]",
          Investor("王五", password));
    const std::string log = EventLogText();
    EXPECT_NE(log.find("[忽略无效的服务器地址: bad:1]"), std::string::npos);
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(log.find(kTestToken), std::string::npos);
    EXPECT_EQ(log.find("sk-secret-2718"), std::string::npos);
}

TEST_F(AuthenTest, ARequestThatCannotBeSentFailsAfterTheCallReturns) {
    send_result_ = -110;
    AuthenRecorder observer;
    EXPECT_EQ(node_->Authenticate(Investor("张三", "pw"), &observer), CMD_RET_DISCONNECTED);
    EXPECT_TRUE(observer.got.empty());
    ASSERT_TRUE(RunUntil([&] { return !observer.got.empty(); }));
    EXPECT_EQ(observer.got[0]->Result, AUTHEN_REFUSED);
    EXPECT_EQ(observer.got[0]->Text, kNotSentText);
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
}

TEST_F(AuthenTest, AnUnansweredRequestFailsAtTheTimeOut) {
    hostLib::CommandMgr::Instance()->SetTimeout(30);
    AuthenRecorder observer;
    ASSERT_EQ(node_->Authenticate(Investor("张三", "pw"), &observer), CMD_RET_SENT);
    ASSERT_TRUE(RunUntil([&] { return !observer.got.empty(); }));
    EXPECT_EQ(observer.got[0]->Result, AUTHEN_REFUSED);
    EXPECT_EQ(observer.got[0]->Text, kNoAnswerText);
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
    EXPECT_EQ(network_->auth_state, LINKSTATE_CLOSED);
}

// The network node reports the authentication link's close: the log-in fails at once, naming it.
TEST_F(AuthenTest, ARequestWhoseLinkClosesFailsAtOnceNamingTheLink) {
    AuthenRecorder observer;
    ASSERT_EQ(node_->Authenticate(Investor("张三", "pw"), &observer), CMD_RET_SENT);
    hostLib::ReportLinkClosed(hostLib::CMD_LINK_AUTH, "认证服务器");
    ASSERT_EQ(observer.got.size(), 1u);
    EXPECT_EQ(observer.got[0]->Result, AUTHEN_REFUSED);
    EXPECT_EQ(observer.got[0]->Text, std::string(hostLib::kLinkLostText) + " 认证服务器");
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
}

TEST_F(AuthenTest, AnObserverGoneBeforeTheAnswerIsSkipped) {
    auto observer = std::make_unique<AuthenRecorder>();
    ASSERT_EQ(node_->Authenticate(Investor("张三", "pw"), observer.get()), CMD_RET_SENT);
    observer.reset();
    EXPECT_EQ(Answer(Requests().back(), "[10001,\"x\"]"), 1u);
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
}

}  // namespace
}  // namespace clientbase::test
