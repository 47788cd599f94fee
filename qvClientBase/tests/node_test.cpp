// The node's own state: the users of the authentication link, the terminal facts, the stored
// log-in settings, the trade link and the command manager's lifetime.
#include <gtest/gtest.h>

#include "NodeFixture.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/MessageIds.h"

namespace clientbase::test {
namespace {

using qvEngine::ClientLoginInfo;
using qvEngine::RefPtr;

struct User : IPnPNetUser {};

TEST_F(NodeFixture, StartsEmptyAndKeepsWhatCallersSet) {
    EXPECT_EQ(node_->GetClientMode(), 0);
    EXPECT_EQ(node_->GetLoginState(), LOGIN_EXIT);
    EXPECT_EQ(node_->GetRestartFlag(), 0);
    EXPECT_EQ(node_->GetSavedText(), "");
    node_->SetLoginState(LOGIN_BUSY);
    node_->SetRestartFlag(1);
    node_->SetSavedText("文本");
    EXPECT_EQ(node_->GetLoginState(), LOGIN_BUSY);
    EXPECT_EQ(node_->GetRestartFlag(), 1);
    EXPECT_EQ(node_->GetSavedText(), "文本");
}

TEST_F(NodeFixture, LeavingASessionResetsTheLogInPasswordAndAuthentication) {
    struct Case {
        int state;
        bool reset;
    };
    const Case cases[] = {
        {LOGIN_BUSY, false}, {LOGIN_DONE, false}, {LOGIN_IDLE, true}, {LOGIN_EXIT, true}};
    SMandatoryInfo* facts = network_->GetMandatoryInfo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        facts->Password = "session-secret";
        facts->Authenticated = 1;
        node_->SetLoginState(c.state);
        EXPECT_EQ(facts->Password, c.reset ? kMandatoryPasswordPlaceholder : "session-secret");
        EXPECT_EQ(facts->Authenticated, c.reset ? 0 : 1);
    }
    // After the log-out the facts are filled afresh for the next log-in.
    facts->InvestorId = 99;
    User a;
    ClientBaseFacade other;
    other.AddAuthenUser(&a);
    EXPECT_EQ(facts->InvestorId, 0);
    other.RemoveAuthenUser(&a);
}

TEST_F(NodeFixture, TheLinkOpensForTheFirstUserAndClosesAfterTheLast) {
    SetAuthServer("10.0.0.1", 7000, "10.0.0.2", 7001);
    User a, b;
    node_->AddAuthenUser(&a);
    node_->AddAuthenUser(&b);  // the link is connecting: left alone
    node_->AddAuthenUser(&a);  // held once
    node_->AddAuthenUser(nullptr);
    ASSERT_EQ(network_->auth_connects.size(), 1u);
    EXPECT_EQ(network_->auth_connects[0],
              (std::pair<std::string, int>("10.0.0.2", 7001)));  // ctc line
    EXPECT_EQ(network_->auth_callbacks.OnData, &hostLib::CommandMgr::ProcessAuthenFeedBack);
    EXPECT_NE(network_->auth_callbacks.OnClosed, nullptr);
    EXPECT_EQ(node_->AuthenUserCount(), 2u);

    node_->RemoveAuthenUser(&a);
    EXPECT_EQ(network_->auth_closes, 0);
    User stranger;
    node_->RemoveAuthenUser(&stranger);
    EXPECT_EQ(network_->auth_closes, 0);
    node_->RemoveAuthenUser(&b);
    EXPECT_EQ(network_->auth_closes, 1);

    // Closed, the link opens again for the next user, on the cnc line when that is chosen.
    node_->GetClientLoginInfo()->Line = 0;
    node_->AddAuthenUser(&a);
    ASSERT_EQ(network_->auth_connects.size(), 2u);
    EXPECT_EQ(network_->auth_connects[1], (std::pair<std::string, int>("10.0.0.1", 7000)));
    node_->RemoveAuthenUser(&a);
}

TEST_F(NodeFixture, AUserThatDiesWithoutLeavingDoesNotHoldTheLinkOpen) {
    SetAuthServer("10.0.0.1", 7000, "10.0.0.2", 7001);
    User stays;
    auto gone = std::make_unique<User>();
    node_->AddAuthenUser(gone.get());
    node_->AddAuthenUser(&stays);
    gone.reset();
    EXPECT_EQ(node_->AuthenUserCount(), 1u);
    node_->RemoveAuthenUser(&stays);
    EXPECT_EQ(network_->auth_closes, 1);
}

TEST_F(NodeFixture, WithoutAnAuthenticationServerEntryNothingConnects) {
    User a;
    node_->AddAuthenUser(&a);
    EXPECT_TRUE(network_->auth_connects.empty());
    EXPECT_EQ(node_->AuthenUserCount(), 1u);
    node_->RemoveAuthenUser(&a);

    // A connection that does not start sets no callbacks.
    SetAuthServer("10.0.0.1", 7000, "10.0.0.2", 7001);
    network_->refuse_connect = true;
    node_->AddAuthenUser(&a);
    EXPECT_EQ(network_->auth_connects.size(), 1u);
    EXPECT_EQ(network_->auth_callbacks.OnData, nullptr);
    node_->RemoveAuthenUser(&a);
}

TEST_F(NodeFixture, ALinkClosedByThePeerForgetsItsUsers) {
    SetAuthServer("10.0.0.1", 7000, "10.0.0.2", 7001);
    User a, b;
    node_->AddAuthenUser(&a);
    node_->AddAuthenUser(&b);
    network_->auth_state = LINKSTATE_CLOSED;
    network_->auth_callbacks.OnClosed(10054);
    EXPECT_EQ(node_->AuthenUserCount(), 0u);
    ASSERT_EQ(network_->posted.size(), 1u);
    EXPECT_EQ(network_->posted[0].Msg, MSG_LINK_AUTH);
    EXPECT_EQ(network_->posted[0].WParam, LINK_CLOSED);
    EXPECT_EQ(network_->posted[0].LParam, 10054);
    // Each later removal finds no user and closes the closed link again.
    node_->RemoveAuthenUser(&a);
    node_->RemoveAuthenUser(&b);
    EXPECT_EQ(network_->auth_closes, 2);
}

TEST_F(NodeFixture, TerminalFactsAreFilledOnceAndNeverAfterAPassedAuthentication) {
    SMandatoryInfo* facts = network_->GetMandatoryInfo();
    facts->InvestorId = 99;
    facts->Password = "earlier";
    User a;
    node_->AddAuthenUser(&a);
    EXPECT_EQ(facts->InvestorId, 0);
    EXPECT_EQ(facts->Password, kMandatoryPasswordPlaceholder);
    EXPECT_FALSE(facts->MacAddress.empty());
    EXPECT_FALSE(facts->LocalIP.empty());

    facts->InvestorId = 99;
    node_->AddAuthenUser(&a);
    EXPECT_EQ(facts->InvestorId, 99);  // once per node
    node_->RemoveAuthenUser(&a);

    ClientBaseFacade other;
    facts->Authenticated = 1;
    other.AddAuthenUser(&a);
    EXPECT_EQ(facts->InvestorId, 99);
    other.RemoveAuthenUser(&a);
}

TEST_F(NodeFixture, LoginSettingsComeFromTheStoreOfTheClientMode) {
    ClientLoginInfo investor;
    investor.HeartbeatInterval = 11111;
    ASSERT_EQ(hostLib::CLocalDB::StoreClientLoginInfo(investor), 1);
    ClientLoginInfo staff;
    staff.HeartbeatInterval = 22222;
    ASSERT_EQ(hostLib::CLocalDB::StoreAdminClientLoginInfo(staff), 1);

    struct Case {
        int mode;
        int heartbeat;
    };
    for (const Case c : {Case{0, 11111}, Case{1, 22222}, Case{2, 22222}, Case{5, 20000}}) {
        ClientBaseFacade node;
        node.SetClientMode(c.mode);
        ClientLoginInfo* info = node.GetClientLoginInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->HeartbeatInterval, c.heartbeat) << c.mode;
        EXPECT_EQ(node.GetClientLoginInfo(), info) << c.mode;  // loaded once, kept
    }
}

TEST_F(NodeFixture, SetLoginSettingsStoresTheGivenRecordAndKeepsTheHeldPointer) {
    EXPECT_EQ(node_->SetClientLoginInfo(nullptr), 0);

    // Nothing held yet: the given record becomes the held one.
    RefPtr<ClientLoginInfo> first = new ClientLoginInfo;
    first->HeartbeatInterval = 30000;
    ASSERT_EQ(node_->SetClientLoginInfo(first.get()), 1);
    EXPECT_EQ(node_->GetClientLoginInfo(), first.get());

    // A second record: its values are stored and the held record takes them in place.
    RefPtr<ClientLoginInfo> second = new ClientLoginInfo;
    second->HeartbeatInterval = 40000;
    second->Servers["Trade"].CtcHost = "10.9.9.9";
    ASSERT_EQ(node_->SetClientLoginInfo(second.get()), 1);
    EXPECT_EQ(node_->GetClientLoginInfo(), first.get());
    EXPECT_EQ(first->HeartbeatInterval, 40000);
    ClientLoginInfo stored;
    ASSERT_EQ(hostLib::CLocalDB::GetClientLoginInfo(stored), 1);
    EXPECT_EQ(stored.HeartbeatInterval, 40000);
    EXPECT_EQ(stored.Servers["Trade"].CtcHost, "10.9.9.9");

    // Staff modes write the staff store.
    node_->SetClientMode(1);
    second->HeartbeatInterval = 50000;
    ASSERT_EQ(node_->SetClientLoginInfo(second.get()), 1);
    ASSERT_EQ(hostLib::CLocalDB::GetAdminClientLoginInfo(stored), 1);
    EXPECT_EQ(stored.HeartbeatInterval, 50000);
}

TEST_F(NodeFixture, ConnectTradeServerRoutesTheLinkToTheCommandManager) {
    EXPECT_EQ(node_->ConnectTradeServer("1.2.3.4", 8001), 1);
    EXPECT_EQ(network_->trade_data, &hostLib::CommandMgr::ProcessCmdFeedBack);
    network_->trade_data = nullptr;
    network_->refuse_connect = true;
    EXPECT_EQ(node_->ConnectTradeServer("1.2.3.4", 8002), 0);
    EXPECT_EQ(network_->trade_data,
              &hostLib::CommandMgr::ProcessCmdFeedBack);  // set whatever the result
    EXPECT_EQ(network_->trade_connects.size(), 2u);
}

TEST_F(NodeFixture, ReleaseDeletesTheCommandManagerAndInitMakesOne) {
    hostLib::CommandMgr* first = hostLib::CommandMgr::Instance();
    node_->Init();  // a manager exists: kept
    EXPECT_EQ(hostLib::CommandMgr::Instance(), first);
    node_->Release();
    EXPECT_EQ(hostLib::CommandMgr::Instance(), nullptr);
    node_->Init();
    EXPECT_NE(hostLib::CommandMgr::Instance(), nullptr);
}

}  // namespace
}  // namespace clientbase::test
