// The HTTP module as a plug-in: loaded through the registry, it registers its node as node type 11.
#include <gtest/gtest.h>

#include <string>

#include "qvEngine/ProgramFolder.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "qvEngine/qvCore.h"

namespace {

TEST(HttpServiceModuleTest, RegistersNodeTypeEleven) {
    qvCore core;
    const std::string path = qvEngine::ProgramFolder() + "/libqvHttpService.so";
    ASSERT_EQ(core.LoadqvModule(path), 1);
    auto* node = qvGetNode<qvHttpService>(NODE_HTTP_SERVICE);
    ASSERT_NE(node, nullptr);
    core.InitNodes();
    EXPECT_EQ(node->GetRegisteredAccount(nullptr, nullptr), 0);
    node->SetProfile(4);
    EXPECT_EQ(node->GetProfile(), 4);
    core.ReleaseNodes();
    EXPECT_EQ(core.UnLoadqvModule(path), 1);
    EXPECT_EQ(core.GetNode(NODE_HTTP_SERVICE), nullptr);
}

}  // namespace
