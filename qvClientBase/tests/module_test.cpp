// The client-base module as a plug-in: loaded through the registry, it registers its node as node
// type 2, whose start makes hostLib's command manager and whose stop deletes it.
#include <gtest/gtest.h>

#include <string>

#include "hostLib/CommandMgr.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"

namespace {

TEST(ClientBaseModuleTest, RegistersNodeTypeTwoThatOwnsTheCommandManager) {
    qvCore core;
    const std::string path = qvEngine::ProgramFolder() + "/libqvClientBase.so";
    ASSERT_EQ(core.LoadqvModule(path), 1);
    auto* node = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(hostLib::CommandMgr::Instance(), nullptr);
    core.InitNodes();
    EXPECT_NE(hostLib::CommandMgr::Instance(), nullptr);

    // This program carries no version note: the caller's text stays.
    std::string version = "unchanged";
    EXPECT_FALSE(node->GetExeVersion(&version));
    EXPECT_EQ(version, "unchanged");
    // Without a network node a log-in cannot be sent.
    EXPECT_EQ(node->AuthenticateSession(nullptr), CMD_RET_DISCONNECTED);

    core.ReleaseNodes();
    EXPECT_EQ(hostLib::CommandMgr::Instance(), nullptr);
    EXPECT_EQ(core.UnLoadqvModule(path), 1);
    EXPECT_EQ(core.GetNode(NODE_CLIENT_BASE), nullptr);
}

}  // namespace
