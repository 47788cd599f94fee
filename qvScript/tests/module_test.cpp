// The module as a plug-in: loaded through the registry it registers node type 8, its push processor
// joins the command manager at start and leaves it when the module is unloaded.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TestSupport.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/nodes/qvScript.h"
#include "qvEngine/qvCore.h"

namespace {

class TextCounter : public qvEngine::MsgObserver {
public:
    TextCounter() { qvEngine::MessageMgr::Instance()->Reg(this, MSG_SCRIPT_NOTICE); }
    ~TextCounter() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned, uintptr_t, intptr_t) override { return ++count; }
    int count = 0;
};

void PushText() {
    const std::string wire = hostLib::test::Wire("[10003,[60001,\"x\"]]");
    hostLib::CommandMgr::ProcessCmdFeedBack(QVBuffer{wire.data(), int(wire.size())});
}

TEST(ScriptModuleTest, ProcessorLivesFromStartToUnload) {
    hostLib::test::FakeClock clock;
    std::optional<hostLib::CommandMgr> manager;
    manager.emplace(&clock);
    qvCore core;
    const std::string path = qvEngine::ProgramFolder() + "/libqvScript.so";
    ASSERT_EQ(core.LoadqvModule(path), 1);
    auto* node = qvGetNode<qvScript>(NODE_SCRIPT);
    ASSERT_NE(node, nullptr);
    TextCounter texts;
    PushText();
    EXPECT_EQ(texts.count, 0);  // not started yet

    core.InitNodes();
    PushText();
    EXPECT_EQ(texts.count, 1);
    EXPECT_EQ(node->ReservedA(0, 0, 0), 1);
    EXPECT_TRUE(node->GetMinuteMarks()->empty());
    EXPECT_TRUE(node->GetPTraders()->empty());

    core.ReleaseNodes();
    PushText();
    EXPECT_EQ(texts.count, 2);  // the release leaves the processor
    // A new start with a new command manager (the client-base node makes one at each start): the
    // processor is registered with it, once.
    manager.reset();
    manager.emplace(&clock);
    core.InitNodes();
    core.InitNodes();
    PushText();
    EXPECT_EQ(texts.count, 3);
    ASSERT_EQ(core.UnLoadqvModule(path), 1);
    EXPECT_EQ(core.GetNode(NODE_SCRIPT), nullptr);
    PushText();  // would call unloaded code if the processor were left behind
    EXPECT_EQ(texts.count, 3);
}

}  // namespace
