// Registration (1004, over the authentication link) and the password change (2048, over the trade
// link) through the node: their requests, their answers, the failures no answer carries, and that
// none of their contents reaches the log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NodeFixture.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/session/PendingUser.h"

namespace clientbase::test {
namespace {

using qvEngine::RefPtr;

class DetailRecorder : public qvEngine::IUserDetailObserver {
public:
    void Update(SPendingUserReturnInfo* info) override { got.emplace_back(info); }
    std::vector<RefPtr<SPendingUserReturnInfo>> got;
};

class ModifyRecorder : public qvEngine::IAdminModify {
public:
    void Update(bool ok, const std::string& text) override { got.emplace_back(ok, text); }
    std::vector<std::pair<bool, std::string>> got;
};

std::string AccountLogText() {
    std::ifstream in(qvEngine::CLog::instance()->Path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AccountTest : public NodeFixture {
protected:
    void SetUp() override {
        NodeFixture::SetUp();
        SetAuthServer("10.0.0.1", 7000, "10.0.0.2", 7001);
        hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE, [this](const char* data, int length, int) {
            trade_sent_.emplace_back(data, static_cast<size_t>(length));
            return trade_result_;
        });
        hostLib::SetHeaderSource([] { return hostLib::SCmdHeader{880001, 31, "sk-test"}; });
        // Logged in: the session facts are the authentication's.
        network_->GetMandatoryInfo()->Authenticated = 1;
        network_->GetMandatoryInfo()->InvestorId = 880001;
        network_->GetMandatoryInfo()->Password = "old-password-1";
    }
    void TearDown() override {
        hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE, nullptr);
        hostLib::SetHeaderSource(nullptr);
        NodeFixture::TearDown();
    }

    static RefPtr<SPendingUserInfo> Applicant() {
        RefPtr<SPendingUserInfo> info = new SPendingUserInfo;
        info->name = "王小明";
        info->gender = "男";
        info->Extra = "not-sent-extra";
        info->qq = "12345";
        info->email = "wxm@example.com";
        info->province = "浙江";
        info->city = "杭州";
        info->phone = "0571-1234";
        info->mobile = "13900001111";
        info->id_card = "330101199002023456";
        info->address = "西湖路8号";
        info->description = "新用户";
        return info;
    }
    // Sends a registration, answers it with r; what the observer heard.
    std::vector<RefPtr<SPendingUserReturnInfo>> Register(const std::string& r) {
        DetailRecorder observer;
        EXPECT_EQ(node_->RegisterUser(Applicant().get(), &observer), CMD_RET_SENT);
        Answer(Requests().back(), r);
        return observer.got;
    }
    Json::Value TradeRequest() const {
        Json::Value request;
        EXPECT_TRUE(qvEngine::JsonText::Parse(hostLib::CCodingConv::GBKToUTF8(trade_sent_.back()),
                                              &request));
        return request;
    }
    // Sends a password change, answers it with r; what the observer heard.
    std::vector<std::pair<bool, std::string>> Modify(const std::string& r) {
        ModifyRecorder observer;
        EXPECT_EQ(node_->ModifyPassword("old-password-1", "new-password-2", &observer),
                  CMD_RET_SENT);
        const Json::Value request = TradeRequest();
        const std::string wire = hostLib::CCodingConv::UTF8ToGBK(
            "[2048," + qvEngine::JsonText::Write(request[1]) + "," + r + "]");
        hostLib::CommandMgr::ProcessCmdFeedBack(QVBuffer{wire.data(), int(wire.size())});
        return observer.got;
    }

    std::vector<std::string> trade_sent_;
    int trade_result_ = 1;
};

TEST_F(AccountTest, RegistrationSendsTheRecordOverTheAuthenticationLinkItOpens) {
    EXPECT_EQ(node_->RegisterUser(nullptr, nullptr), 3);
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(network_->auth_connects.empty());

    DetailRecorder observer;
    ASSERT_EQ(node_->RegisterUser(Applicant().get(), &observer), CMD_RET_SENT);
    ASSERT_EQ(network_->auth_connects.size(), 1u);
    EXPECT_EQ(network_->auth_connects[0], (std::pair<std::string, int>{"10.0.0.2", 7001}));
    const std::vector<Json::Value> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    Json::Value request = requests[0];
    EXPECT_TRUE(request[1].isString());
    request.removeIndex(1, nullptr);
    EXPECT_EQ(qvEngine::JsonText::Write(request),
              "[1004,[],{\"address\":\"西湖路8号\",\"city\":\"杭州\",\"description\":\"新用户\","
              "\"email\":\"wxm@example.com\",\"gender\":\"男\",\"id_card\":\"330101199002023456\","
              "\"mobile\":\"13900001111\",\"name\":\"王小明\",\"phone\":\"0571-1234\","
              "\"province\":\"浙江\",\"qq\":\"12345\"}]");

    // The answer ends the command, the link's last user: the link closes.
    Answer(requests[0], "[10000,\"注册成功\"]");
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
    EXPECT_EQ(network_->auth_state, LINKSTATE_CLOSED);
    ASSERT_EQ(observer.got.size(), 1u);
}

TEST_F(AccountTest, RegistrationAnswersReachTheObserver) {
    struct SCase {
        std::string R;
        const char* Result;
        std::string Text;
    };
    const SCase cases[] = {
        {"[10000,\"注册成功, 等待审核\"]", "ok", "注册成功, 等待审核"},
        {"[10000,\"\"]", "ok", ""},
        {"[10000,\"前半\\u0000后半\"]", "ok", "前半"},
        {"[10001,\"该手机号已注册\"]", "failed", "该手机号已注册"},
        {"[10001]", "failed", "注册失败"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.R);
        const auto got = Register(c.R);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->Result, c.Result);
        EXPECT_EQ(got[0]->Text, c.Text);
    }
    // Any other status reaches nobody, and still ends the command.
    EXPECT_TRUE(Register("[10099,\"x\"]").empty());
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
}

TEST_F(AccountTest, RegistrationReportsWhatTheSendReturned) {
    send_result_ = -110;
    DetailRecorder observer;
    EXPECT_EQ(node_->RegisterUser(Applicant().get(), &observer), CMD_RET_DISCONNECTED);
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
    EXPECT_EQ(network_->auth_state, LINKSTATE_CLOSED);
}

TEST_F(AccountTest, PasswordChangeGoesOverTheTradeLinkWithTheSessionHeader) {
    ModifyRecorder observer;
    ASSERT_EQ(node_->ModifyPassword("old-password-1", "new-password-2", &observer), CMD_RET_SENT);
    EXPECT_TRUE(sent_.empty());  // nothing on the authentication link
    EXPECT_TRUE(network_->auth_connects.empty());
    Json::Value request = TradeRequest();
    EXPECT_TRUE(request[1].isString());
    request.removeIndex(1, nullptr);
    EXPECT_EQ(qvEngine::JsonText::Write(request),
              "[2048,[880001,31,\"sk-test\"],[880001,\"old-password-1\",\"new-password-2\"]]");

    trade_result_ = -110;
    EXPECT_EQ(node_->ModifyPassword("a", "b", &observer), CMD_RET_DISCONNECTED);
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 1u);
}

TEST_F(AccountTest, PasswordChangeAnswersSetTheSessionPasswordOnlyWhenTheyNameIt) {
    struct SCase {
        const char* R;
        bool Ok;
        const char* Text;
        const char* Password;  // the session's password afterwards
    };
    const SCase cases[] = {
        {"[10000,[\"new-password-2\"]]", true, "您的新密码是:", "new-password-2"},
        {"[10001,\"原密码错误\"]", false, "原密码错误", "old-password-1"},
        {"[10001]", false, "", "old-password-1"},
        // Passed, but without a usable new password: the one in use stays.
        {"[10000]", true, "您的新密码是:", "old-password-1"},
        {"[10000,[]]", true, "您的新密码是:", "old-password-1"},
        {"[10000,[\"\"]]", true, "您的新密码是:", "old-password-1"},
        {"[10000,[12345]]", true, "您的新密码是:", "old-password-1"},
        {"[10000,\"new-password-2\"]", true, "您的新密码是:", "old-password-1"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.R);
        network_->GetMandatoryInfo()->Password = "old-password-1";
        const auto got = Modify(c.R);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].first, c.Ok);
        EXPECT_EQ(got[0].second, c.Text);
        EXPECT_EQ(network_->GetMandatoryInfo()->Password, c.Password);
    }
}

TEST_F(AccountTest, UnansweredRequestsFailAtTheTimeOut) {
    hostLib::CommandMgr::Instance()->SetTimeout(30);
    DetailRecorder registration;
    ModifyRecorder modify;
    ASSERT_EQ(node_->RegisterUser(Applicant().get(), &registration), CMD_RET_SENT);
    ASSERT_EQ(node_->ModifyPassword("old-password-1", "new-password-2", &modify), CMD_RET_SENT);
    ASSERT_TRUE(RunUntil([&] { return !registration.got.empty() && !modify.got.empty(); }));
    EXPECT_EQ(registration.got[0]->Result, "failed");
    EXPECT_EQ(registration.got[0]->Text, hostLib::kCommandTimeoutText);
    EXPECT_EQ(modify.got[0], (std::pair<bool, std::string>{false, hostLib::kCommandTimeoutText}));
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
    EXPECT_EQ(network_->GetMandatoryInfo()->Password, "old-password-1");
}

TEST_F(AccountTest, NeitherRequestNorAnyPasswordReachesTheLog) {
    Register("[10001,\"该手机号已注册\"]");
    Register("[10099]");
    Modify("[10000,[\"new-password-2\"]]");
    Modify("[10000]");
    hostLib::CommandMgr::Instance()->SetTimeout(30);
    DetailRecorder registration;
    ModifyRecorder modify;
    node_->RegisterUser(Applicant().get(), &registration);
    node_->ModifyPassword("old-password-1", "new-password-2", &modify);
    ASSERT_TRUE(RunUntil([&] { return !registration.got.empty() && !modify.got.empty(); }));

    const std::string log = AccountLogText();
    EXPECT_NE(log.find("[Authen ] [修改密码的应答缺少新密码, 保留原密码]"), std::string::npos);
    EXPECT_NE(log.find("[Command] [请求超时 修改密码]"), std::string::npos);
    const RefPtr<SPendingUserInfo> applicant = Applicant();
    for (const std::string& secret : {std::string("old-password-1"), std::string("new-password-2"),
                                      applicant->name, applicant->mobile, applicant->id_card,
                                      applicant->email, applicant->address, applicant->Extra}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace clientbase::test
