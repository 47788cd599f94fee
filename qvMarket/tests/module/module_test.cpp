// The market plug-in as the trading library loads it: one node of type 4 on the qvMarket interface,
// started after the command manager exists, and unloaded while the manager lives on.
#include <gtest/gtest.h>

#include "hostLib/CommandMgr.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"

TEST(MarketModule, InstallsOneNodeOfType4AndLeavesNothingBehindInTheCommandManager) {
    qvCore core;
    ASSERT_EQ(core.LoadqvModule("libqvMarket.so"), 1);
    qvMarket* node = qvGetNode<qvMarket>(NODE_MARKET);
    ASSERT_NE(node, nullptr);

    hostLib::CommandMgr manager;
    core.InitNodes();  // registers the node's push processor with the manager
    core.ReleaseNodes();
    EXPECT_EQ(core.UnLoadqvModule("libqvMarket.so"), 1);
    EXPECT_EQ(core.GetNode(NODE_MARKET), nullptr);

    // The module's code is gone: a push of its range reaches no processor of it, and the manager
    // releases nothing of it when it ends.
    const std::string push = "[10002,[7036,{}]]";
    EXPECT_EQ(
        hostLib::CommandMgr::ProcessMarketFeedBack({push.data(), static_cast<int>(push.size())}),
        0u);
}
