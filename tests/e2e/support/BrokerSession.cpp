#include "BrokerSession.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "GatewayLogIn.h"
#include "LoopWait.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/AuthenInfo.h"

namespace qvsim {

std::unique_ptr<CSimProcess> StartSim(const std::string& script,
                                      const std::vector<std::string>& args) {
    std::string error;
    std::unique_ptr<CSimProcess> sim = CSimProcess::Start(script, args, &error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

std::vector<std::unique_ptr<CSimProcess>> StartSims(const std::vector<SSimStart>& sims) {
    std::vector<std::unique_ptr<CSimProcess>> started(sims.size());
    std::vector<std::string> errors(sims.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sims.size(); ++i) {
        threads.emplace_back(
            [&, i] { started[i] = CSimProcess::Start(sims[i].Script, sims[i].Args, &errors[i]); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < sims.size(); ++i) {
        EXPECT_TRUE(started[i]) << sims[i].Script << ": " << errors[i];
    }
    return started;
}

LinkMessages::LinkMessages() {
    for (unsigned msg : {MSG_LINK_AUTH, MSG_LINK_TRADE, MSG_LINK_MARKET}) {
        qvEngine::MessageMgr::Instance()->Reg(this, msg);
    }
}

LinkMessages::~LinkMessages() {
    qvEngine::MessageMgr::Instance()->UnReg(this);
}

int LinkMessages::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    got.push_back({msg, wParam, lParam});
    return 1;
}

bool LinkMessages::Has(unsigned msg, uintptr_t wParam) const {
    return std::any_of(got.begin(), got.end(),
                       [&](const SMessage& m) { return m.Msg == msg && m.WParam == wParam; });
}

bool LinkMessages::WaitFor(unsigned msg, uintptr_t wParam) {
    return RunLoopUntil([&] { return Has(msg, wParam); });
}

void LogInTrader(const STraderLogIn& login,
                 LinkMessages& links,
                 std::unique_ptr<CSimProcess>* gateway,
                 std::unique_ptr<CSimProcess>* auth) {
    auto* client = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    auto* network = qvGetNode<qvNetwork>(NODE_NETWORK);
    ASSERT_TRUE(client && network);
    const std::vector<std::string> shared = {"--rc4-key", kDummyRc4Key, "--session-file",
                                             login.SessionFile};
    std::vector<std::string> gatewayArgs = shared;
    gatewayArgs.insert(gatewayArgs.end(), login.GatewayArgs.begin(), login.GatewayArgs.end());
    *gateway = StartSim("trade_gateway.py", gatewayArgs);
    ASSERT_TRUE(*gateway);
    std::vector<std::string> authArgs = shared;
    authArgs.insert(
        authArgs.end(),
        {"--token", kDummyToken, "--investor-id", std::to_string(login.InvestorId), "--session-key",
         login.SessionKey, "--trade-server", "127.0.0.1:" + std::to_string((*gateway)->Port())});
    authArgs.insert(authArgs.end(), login.AuthArgs.begin(), login.AuthArgs.end());
    *auth = StartSim("auth_server.py", authArgs);
    ASSERT_TRUE(*auth);
    LogInAndConnectTrade(**auth, **gateway, "测试用户", "e2e-password", links);
}

}  // namespace qvsim
