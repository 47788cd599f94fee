// The client-misc module as a plug-in: loaded through the registry, it registers its node as node
// type 9, which keeps its stores without a command manager and sends nothing without one.
#include <gtest/gtest.h>

#include <string>

#include "qvEngine/ProgramFolder.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/CommandTypes.h"

namespace {

TEST(ClientMiscModuleTest, RegistersNodeTypeNine) {
    qvCore core;
    const std::string path = qvEngine::ProgramFolder() + "/libqvClientMisc.so";
    ASSERT_EQ(core.LoadqvModule(path), 1);
    auto* node = qvGetNode<qvClientMisc>(NODE_CLIENT_MISC);
    ASSERT_NE(node, nullptr);
    core.InitNodes();
    EXPECT_EQ(node->GetUserProfile()->tag_1, -1);
    EXPECT_EQ(node->QueryUserProfile(nullptr), CMD_RET_DISCONNECTED);
    EXPECT_EQ(node->QueryProfileAndTags(nullptr), CMD_RET_DISCONNECTED);

    core.ReleaseNodes();
    EXPECT_EQ(core.UnLoadqvModule(path), 1);
    EXPECT_EQ(core.GetNode(NODE_CLIENT_MISC), nullptr);
}

}  // namespace
