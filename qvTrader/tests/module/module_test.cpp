// The trader plug-in as the trading library loads it: one node of type 3 on the qvTrader
// interface, started after the command manager exists.
#include <gtest/gtest.h>

#include "hostLib/CommandMgr.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

TEST(TraderModule, InstallsOneNodeOfType3AndRemovesItAgain) {
    qvCore core;
    ASSERT_EQ(core.LoadqvModule("libqvTrader.so"), 1);
    qvTrader* node = qvGetNode<qvTrader>(NODE_TRADER);
    ASSERT_NE(node, nullptr);

    hostLib::CommandMgr manager;
    core.InitNodes();
    EXPECT_EQ(node->GetExchangeRate(1, 1), 1.0);
    EXPECT_EQ(&node->GetSubmitInfos(1), &node->GetSubmitInfosMap()[1]);
    // No trade link exists here: the gateway authentication is not sent.
    EXPECT_EQ(node->AuthenticateGateway(nullptr), CMD_RET_DISCONNECTED);
    core.ReleaseNodes();

    EXPECT_EQ(core.UnLoadqvModule("libqvTrader.so"), 1);
    EXPECT_EQ(core.GetNode(NODE_TRADER), nullptr);
}
