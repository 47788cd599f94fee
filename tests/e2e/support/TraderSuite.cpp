#include "TraderSuite.h"

#include <string>

#include "BrokerSession.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

namespace qvsim {

CPluginSuite* TraderSuite::suite_ = nullptr;
qvClientBase* TraderSuite::client_ = nullptr;
qvNetwork* TraderSuite::network_ = nullptr;
qvTrader* TraderSuite::trader_ = nullptr;

void TraderSuite::SetUpTestSuite() {
    suite_ = new CPluginSuite(
        {"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so", "libqvTrader.so"});
    std::string error;
    ASSERT_TRUE(suite_->Start(kDummyRc4Key, kDummyToken, &error)) << error;
    client_ = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    network_ = qvGetNode<qvNetwork>(NODE_NETWORK);
    trader_ = qvGetNode<qvTrader>(NODE_TRADER);
    ASSERT_TRUE(client_ && network_ && trader_);
    ASSERT_NE(hostLib::CommandMgr::Instance(), nullptr);
    hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
    client_->SetLoginState(LOGIN_IDLE);
}

void TraderSuite::TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
    client_ = nullptr;
    network_ = nullptr;
    trader_ = nullptr;
}

}  // namespace qvsim
