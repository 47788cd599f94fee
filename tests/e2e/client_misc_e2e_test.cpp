// The account commands as the trading library and the user interface send them: the time, network,
// client-base and client-misc plug-ins loaded through the registry, against the simulated
// authentication server (log-in, registration) and the simulated trade gateway, which relays the
// account commands of the trade link to the authentication server. Secrets and test passwords
// reach the simulators through files, never on their command lines, and never reach the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "PluginSuite.h"
#include "SimProcess.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/AuthenInfo.h"
#include "qvEngine/session/PendingUser.h"

using qvEngine::RefPtr;
using qvsim::CSimProcess;
using qvsim::RunLoopUntil;

namespace {

// Dummy secrets of the real ones' shapes.
constexpr char kRc4Key[] = "0123456789abcdefghijklmnopqrstuvwxyz01";
constexpr char kToken[] = "E2eDummyClientToken000000000000000000000";
constexpr char kUser[] = "张三";
constexpr char kOldPassword[] = "e2e-old-password-7001";
constexpr char kNewPassword[] = "e2e-new-password-7002";
constexpr int kInvestorId = 880001;
constexpr unsigned kAnswerTimeoutMs = 3000;

// The simulators' accounts, tag names and contests.
constexpr char kAccounts[] = R"({
  "accounts": [{"user": "张三", "password": "e2e-old-password-7001", "investor_id": 880001,
                "profile": {"name": "张三", "username": "zhangsan", "mobile": "13800000000",
                            "email": "zs@example.com", "city": "上海", "status": 1,
                            "tag_1": 2, "tag_2": 3, "contest": "春季赛"}}],
  "tags": {"tag_1": [[1, "普通会员"], [2, "黄金会员"]], "tag_2": [[3, "华东"]]},
  "contests": [{"id": 7, "name": "春季赛", "apply_at": 1709251200, "apply_end_at": 1709856000,
                "start_at": 1709856000, "due_to": 1712448000}]
})";

class Recorder : public qvEngine::IFeedbackObserver,
                 public qvEngine::ILoadingObserver,
                 public qvEngine::IAuthenObserver,
                 public qvEngine::IUserDetailObserver,
                 public qvEngine::IAdminModify {
public:
    void Update(FeedbackParam* param) override { results.emplace_back(param); }
    void Update(qvEngine::SLoadingInfo& info) override { loading.push_back(info); }
    void Update(SAuthenInfo* info) override { authen.emplace_back(info); }
    void Update(SPendingUserReturnInfo* info) override { registered.emplace_back(info); }
    void Update(bool ok, const std::string& text) override { modified.emplace_back(ok, text); }

    std::vector<RefPtr<FeedbackParam>> results;
    std::vector<qvEngine::SLoadingInfo> loading;
    std::vector<RefPtr<SAuthenInfo>> authen;
    std::vector<RefPtr<SPendingUserReturnInfo>> registered;
    std::vector<std::pair<bool, std::string>> modified;
};

// Waits for the first of a recorder's lists to reach count entries.
template <typename List>
bool WaitFor(const List& list, size_t count = 1) {
    return RunLoopUntil([&] { return list.size() >= count; },
                        std::chrono::milliseconds(kAnswerTimeoutMs + 5000));
}

class LinkMessages : public qvEngine::MsgObserver {
public:
    LinkMessages() { qvEngine::MessageMgr::Instance()->Reg(this, MSG_LINK_TRADE); }
    ~LinkMessages() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned, uintptr_t wParam, intptr_t) override {
        states.push_back(wParam);
        return 1;
    }
    bool WaitConnected() {
        return RunLoopUntil([&] {
            return std::find(states.begin(), states.end(), LINK_CONNECTED) != states.end();
        });
    }
    std::vector<uintptr_t> states;
};

class ClientMiscE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_ = new qvsim::CPluginSuite(
            {"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so", "libqvClientMisc.so"});
        std::string error;
        ASSERT_TRUE(suite_->Start(kRc4Key, kToken, &error)) << error;
        scratch_ = suite_->Folder();
        ASSERT_TRUE(hostLib::WriteFileAtomically(scratch_ + "/rc4.key", kRc4Key, 0600));
        ASSERT_TRUE(hostLib::WriteFileAtomically(scratch_ + "/token", kToken, 0600));
        ASSERT_TRUE(hostLib::WriteFileAtomically(scratch_ + "/accounts.json", kAccounts, 0600));
        base_ = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
        misc_ = qvGetNode<qvClientMisc>(NODE_CLIENT_MISC);
        network_ = qvGetNode<qvNetwork>(NODE_NETWORK);
        ASSERT_TRUE(base_ && misc_ && network_);
        ASSERT_NE(hostLib::CommandMgr::Instance(), nullptr);
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
    }
    static void TearDownTestSuite() {
        delete suite_;
        suite_ = nullptr;
    }

    // A fresh authentication server (its accounts as the file has them) and a trade gateway that
    // relays to it; the log-in settings point at the authentication server.
    void SetUp() override {
        ASSERT_NE(base_, nullptr);
        std::string error;
        auth_ = CSimProcess::Start(
            "auth_server.py",
            {"--rc4-key-file", scratch_ + "/rc4.key", "--token-file", scratch_ + "/token",
             "--accounts-file", scratch_ + "/accounts.json", "--session-key", "sk-e2e"},
            &error);
        ASSERT_TRUE(auth_) << error;
        gateway_ = CSimProcess::Start("trade_gateway.py",
                                      {"--rc4-key-file", scratch_ + "/rc4.key", "--account-server",
                                       "127.0.0.1:" + std::to_string(auth_->Port())},
                                      &error);
        ASSERT_TRUE(gateway_) << error;
        qvEngine::ClientLoginInfo* settings = base_->GetClientLoginInfo();
        settings->Line = 1;
        auto& entry = settings->Servers["Trade"];
        entry.CtcHost = entry.CncHost = "127.0.0.1";
        entry.CtcPort = entry.CncPort = auth_->Port();
    }
    void TearDown() override {
        network_->CloseTradeServer();
        network_->CloseAuthServer();
    }

    static RefPtr<SAuthenInfo> LogIn(const std::string& password) {
        Recorder observer;
        qvEngine::SAuthenInput input;
        input.Client(kUser, password, qvEngine::MODE_SIMULATED, 0);
        base_->Authenticate(input, &observer);
        return WaitFor(observer.authen) ? observer.authen[0] : RefPtr<SAuthenInfo>();
    }

    // Logs in and opens the trade link to the gateway, as the trading library does.
    void LogInAndConnect(const std::string& password) {
        const RefPtr<SAuthenInfo> info = LogIn(password);
        ASSERT_TRUE(info) << auth_->Stderr();
        ASSERT_EQ(info->Result, AUTHEN_PASSED) << info->Text;
        LinkMessages messages;
        ASSERT_EQ(base_->ConnectTradeServer("127.0.0.1", gateway_->Port()), 1);
        ASSERT_TRUE(messages.WaitConnected()) << gateway_->Stderr();
    }

    static qvsim::CPluginSuite* suite_;
    static std::string scratch_;
    static qvClientBase* base_;
    static qvClientMisc* misc_;
    static qvNetwork* network_;
    std::unique_ptr<CSimProcess> auth_;
    std::unique_ptr<CSimProcess> gateway_;
};

qvsim::CPluginSuite* ClientMiscE2E::suite_ = nullptr;
std::string ClientMiscE2E::scratch_;
qvClientBase* ClientMiscE2E::base_ = nullptr;
qvClientMisc* ClientMiscE2E::misc_ = nullptr;
qvNetwork* ClientMiscE2E::network_ = nullptr;

TEST_F(ClientMiscE2E, ProfileAndTagsAfterLogIn) {
    LogInAndConnect(kOldPassword);
    Recorder observer;
    ASSERT_EQ(misc_->QueryProfileAndTags(&observer), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] {
        return !observer.loading.empty() && observer.loading.back().finished == 1;
    })) << gateway_->Stderr();
    EXPECT_EQ(observer.loading.size(), 3u);

    const qvEngine::SUeser* profile = misc_->GetUserProfile();
    EXPECT_EQ(profile->username, "zhangsan");
    EXPECT_EQ(profile->name, "张三");
    EXPECT_EQ(profile->mobile, "13800000000");
    EXPECT_EQ(profile->email, "zs@example.com");
    EXPECT_EQ(profile->city, "上海");
    EXPECT_EQ(profile->status, 1);
    EXPECT_EQ(profile->contest, "春季赛");
    // The tag names the client program titles its dialogs with.
    EXPECT_EQ(misc_->GetTag1Names()->at(profile->tag_1), "黄金会员");
    EXPECT_EQ(misc_->GetTag2Names()->at(profile->tag_2), "华东");
    EXPECT_EQ(misc_->GetTag1Names()->size(), 2u);

    // The three requests crossed the gateway with the session's header (the account service
    // took its session key, which the gateway's record keeps out).
    const std::vector<Json::Value> relayed = gateway_->Records("frame");
    ASSERT_EQ(relayed.size(), 3u);
    for (const Json::Value& frame : relayed) {
        EXPECT_TRUE(frame["relayed"].asBool());
        EXPECT_EQ(frame["type"].asInt(), 101);
        EXPECT_EQ(qvEngine::JsonText::Write(frame["json"][2]), "[880001,1,\"<redacted>\"]");
    }

    // The contests, and an entry the server takes once.
    Recorder contests;
    ASSERT_EQ(misc_->QueryMatching(&contests), CMD_RET_SENT);
    ASSERT_TRUE(WaitFor(contests.results));
    auto* matching = contests.results[0]->As<qvEngine::MatchingParam>();
    ASSERT_NE(matching, nullptr);
    EXPECT_EQ(matching->Error, 0);
    ASSERT_EQ(matching->Games.size(), 1u);
    EXPECT_EQ(matching->Games.at(7)->name, "春季赛");
    EXPECT_EQ(matching->Games.at(7)->due_to, 1712448000);
    Recorder join;
    ASSERT_EQ(misc_->JoinMatch(7, &join), CMD_RET_SENT);
    ASSERT_EQ(misc_->JoinMatch(7, &join), CMD_RET_SENT);
    ASSERT_TRUE(WaitFor(join.results, 2));
    EXPECT_EQ(join.results[0]->Error, 0);
    EXPECT_EQ(join.results[1]->Error, 1);
    EXPECT_EQ(join.results[1]->Text, "已报名该比赛");
}

TEST_F(ClientMiscE2E, RegistrationPassesOnceAndIsRefusedForTheSameMobile) {
    RefPtr<SPendingUserInfo> applicant = new SPendingUserInfo;
    applicant->name = "王小明";
    applicant->mobile = "13900001111";
    applicant->id_card = "330101199002023456";
    applicant->address = "西湖路8号";
    Recorder first;
    ASSERT_EQ(base_->RegisterUser(applicant.get(), &first), CMD_RET_SENT);
    ASSERT_TRUE(WaitFor(first.registered)) << auth_->Stderr();
    EXPECT_EQ(first.registered[0]->Result, "ok");
    EXPECT_EQ(first.registered[0]->Text, "注册成功, 请等待审核");

    Recorder again;
    ASSERT_EQ(base_->RegisterUser(applicant.get(), &again), CMD_RET_SENT);
    ASSERT_TRUE(WaitFor(again.registered));
    EXPECT_EQ(again.registered[0]->Result, "failed");
    EXPECT_EQ(again.registered[0]->Text, "该手机号已注册");

    // The server read well-formed requests on the authentication route; the link closed after.
    const std::vector<Json::Value> frames = auth_->Records("frame");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]["type"].asInt(), 105);
    EXPECT_EQ(frames[0]["errors"].size(), 0u) << frames[0].toStyledString();
    EXPECT_TRUE(RunLoopUntil([] {
        SLinkStatus status;
        return network_->GetAuthStatus(&status)->State == LINKSTATE_CLOSED;
    }));

    const std::string log = qvsim::EventLogText();
    for (const std::string& text :
         {applicant->name, applicant->mobile, applicant->id_card, applicant->address}) {
        EXPECT_EQ(log.find(text), std::string::npos) << text;
    }
}

TEST_F(ClientMiscE2E, RegistrationRefusedWithoutAText) {
    auth_ = nullptr;
    std::string error;
    auth_ = CSimProcess::Start("auth_server.py",
                               {"--rc4-key-file", scratch_ + "/rc4.key", "--token-file",
                                scratch_ + "/token", "--answer-for", "1004=[10001]"},
                               &error);
    ASSERT_TRUE(auth_) << error;
    auto& entry = base_->GetClientLoginInfo()->Servers["Trade"];
    entry.CtcPort = entry.CncPort = auth_->Port();
    RefPtr<SPendingUserInfo> applicant = new SPendingUserInfo;
    applicant->name = "李四";
    applicant->mobile = "13900002222";
    Recorder observer;
    ASSERT_EQ(base_->RegisterUser(applicant.get(), &observer), CMD_RET_SENT);
    ASSERT_TRUE(WaitFor(observer.registered));
    EXPECT_EQ(observer.registered[0]->Result, "failed");
    EXPECT_EQ(observer.registered[0]->Text, "注册失败");
}

TEST_F(ClientMiscE2E, PasswordChangeThenLogInWithTheNewPassword) {
    LogInAndConnect(kOldPassword);
    Recorder refused;
    ASSERT_EQ(base_->ModifyPassword("not-the-password", kNewPassword, &refused), CMD_RET_SENT);
    ASSERT_TRUE(WaitFor(refused.modified)) << gateway_->Stderr();
    EXPECT_EQ(refused.modified[0], (std::pair<bool, std::string>{false, "原密码错误"}));
    EXPECT_EQ(network_->GetMandatoryInfo()->Password, kOldPassword);

    Recorder changed;
    ASSERT_EQ(base_->ModifyPassword(kOldPassword, kNewPassword, &changed), CMD_RET_SENT);
    ASSERT_TRUE(WaitFor(changed.modified));
    EXPECT_EQ(changed.modified[0], (std::pair<bool, std::string>{true, "您的新密码是:"}));
    // Later authentications use the new password.
    EXPECT_EQ(network_->GetMandatoryInfo()->Password, kNewPassword);

    const RefPtr<SAuthenInfo> old = LogIn(kOldPassword);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Result, AUTHEN_REFUSED);
    EXPECT_EQ(old->Text, "拒绝登录:用户名或密码错误");
    const RefPtr<SAuthenInfo> renewed = LogIn(kNewPassword);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->Result, AUTHEN_PASSED);
    EXPECT_EQ(network_->GetMandatoryInfo()->InvestorId, kInvestorId);

    const std::string log = qvsim::EventLogText();
    EXPECT_EQ(log.find(kOldPassword), std::string::npos);
    EXPECT_EQ(log.find(kNewPassword), std::string::npos);
    EXPECT_EQ(log.find(kToken), std::string::npos);
}

}  // namespace
