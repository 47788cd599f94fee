#include "GatewayLogIn.h"

#include <gtest/gtest.h>

#include "BrokerSession.h"
#include "LoopWait.h"
#include "Recorders.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

namespace qvsim {

void UseAuthServer(const CSimProcess& auth) {
    auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    ASSERT_NE(base, nullptr);
    qvEngine::ClientLoginInfo* settings = base->GetClientLoginInfo();
    settings->Line = 1;
    auto& entry = settings->Servers["Trade"];
    entry.CtcHost = entry.CncHost = "127.0.0.1";
    entry.CtcPort = entry.CncPort = auth.Port();
}

void LogInAndConnectTrade(const CSimProcess& auth,
                          const CSimProcess& gateway,
                          const std::string& user,
                          const std::string& password,
                          LinkMessages& links) {
    auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    auto* network = qvGetNode<qvNetwork>(NODE_NETWORK);
    ASSERT_TRUE(base && network);
    UseAuthServer(auth);
    base->SetLoginState(LOGIN_IDLE);

    AuthenRecorder authen;
    qvEngine::SAuthenInput input;
    input.Client(user, password, qvEngine::MODE_SIMULATED, 0);
    ASSERT_EQ(base->Authenticate(input, &authen), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !authen.got.empty(); })) << auth.Stderr();
    ASSERT_EQ(authen.got[0]->Result, AUTHEN_PASSED) << authen.got[0]->Text;

    ASSERT_FALSE(network->GetServerList()->Trade.empty());
    const SServerAddr trade = *network->GetServerList()->Trade.begin();
    ASSERT_EQ(trade.Port, gateway.Port());
    ASSERT_EQ(base->ConnectTradeServer(trade.Host, trade.Port), 1);
    ASSERT_TRUE(links.WaitFor(MSG_LINK_TRADE, LINK_CONNECTED)) << gateway.Stderr();
}

void LogInThroughGateway(const CSimProcess& auth,
                         const CSimProcess& gateway,
                         const std::string& user,
                         const std::string& password) {
    LinkMessages links;
    ASSERT_NO_FATAL_FAILURE(LogInAndConnectTrade(auth, gateway, user, password, links));
    AuthenticateGateway(gateway);
}

void AuthenticateGateway(const CSimProcess& gateway) {
    auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
    ASSERT_NE(trader, nullptr);
    FeedbackRecorder gatewayAuth;
    ASSERT_EQ(trader->AuthenticateGateway(&gatewayAuth), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !gatewayAuth.got.empty(); })) << gateway.Stderr();
    ASSERT_EQ(gatewayAuth.got[0].code, 9);
    ASSERT_EQ(gatewayAuth.got[0].result, 0) << gatewayAuth.got[0].text;
}

}  // namespace qvsim
