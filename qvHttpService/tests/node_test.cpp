// The HTTP node's own state and what SendCommand refuses, without a server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "HttpServiceImpl.h"
#include "TestCommands.h"
#include "TestSupport.h"
#include "qvEngine/Dir.h"
#include "qvEngine/EventLoop.h"

namespace {

using hostLib::test::ScratchFolder;
using hostLib::test::TestRoot;
using httptest::CTestCommand;

TEST(HttpNodeTest, RegisteredAccountProfileAndNotices) {
    CHttpServiceImpl node;
    std::string user = "keep";
    std::string password = "keep";
    EXPECT_EQ(node.GetRegisteredAccount(&user, &password), 0);
    EXPECT_EQ(user, "keep");
    EXPECT_EQ(password, "keep");
    node.SetRegisteredAccount("u138", "dummy-pass");
    EXPECT_EQ(node.GetRegisteredAccount(&user, &password), 1);
    EXPECT_EQ(user, "u138");
    EXPECT_EQ(password, "dummy-pass");
    EXPECT_EQ(node.GetRegisteredAccount(nullptr, nullptr), 1);

    EXPECT_EQ(node.GetProfile(), 0);
    node.SetProfile(7);
    EXPECT_EQ(node.GetProfile(), 7);

    qvEngine::RefPtr<SysNotice> notice(new SysNotice);
    std::vector<qvEngine::RefPtr<SysNotice>> notices{notice};
    node.SetNotices(notices);
    notices.clear();
    ASSERT_EQ(node.GetNotices().size(), 1u);
    EXPECT_EQ(node.GetNotices()[0].get(), notice.get());  // shared, not copied
    EXPECT_FALSE(node.GetTradeRule().Enabled);
}

TEST(HttpNodeTest, ARequestThatCannotBeBuiltTakesNoSocket) {
    CHttpServiceImpl node;
    node.SetAdminServer("127.0.0.1", 8888);
    qvEngine::RefPtr<CTestCommand> real(new CTestCommand(3001));
    real->Request()["amount"] = 1.5;
    EXPECT_EQ(node.SendCommand(real.get()), 0);
    qvEngine::RefPtr<CTestCommand> huge(new CTestCommand(3001));
    huge->Request()["cell"] = std::string(HubRequest::kMaxRequestBytes, 'x');
    EXPECT_EQ(node.SendCommand(huge.get()), 0);
    node.SetAdminServer("", 8888);
    EXPECT_EQ(node.SendCommand(qvEngine::RefPtr<CTestCommand>(new CTestCommand(3001)).get()), 0);
    EXPECT_EQ(node.SendCommand(nullptr), 0);
    EXPECT_EQ(node.PoolSize(), 0u);
}

TEST(HttpNodeTest, TheAddressComesFromTheDeploymentSettingsAndReleaseEmptiesThePool) {
    ScratchFolder scratch;
    qvEngine::CDir::OverrideRoot(scratch.path());
    mkdir((scratch.path() + "/config").c_str(), 0700);
    const std::string path = scratch.path() + "/config/deploy.json";
    std::ofstream(path) << R"({"admin_server": {"host": "127.0.0.1", "port": 9}})";
    chmod(path.c_str(), 0600);
    qvEngine::MainLoop();  // the socket kit works on the main thread's loop
    {
        CHttpServiceImpl node;
        qvEngine::RefPtr<CTestCommand> command(new CTestCommand(3001));
        EXPECT_EQ(node.SendCommand(command.get()), 1);
        ASSERT_EQ(node.PoolSize(), 1u);
        EXPECT_EQ(node.PooledSocket(0)->Host(), "127.0.0.1");
        EXPECT_EQ(node.PooledSocket(0)->Port(), 9);
        EXPECT_EQ(node.PooledSocket(0)->State(), LINKSTATE_CONNECTING);
        EXPECT_EQ(node.PooledSocket(0)->Request(), command.get());
        node.Release();
        EXPECT_EQ(node.PoolSize(), 0u);
    }
    {
        std::ofstream(path) << "{}";
        CHttpServiceImpl node;
        EXPECT_EQ(node.SendCommand(qvEngine::RefPtr<CTestCommand>(new CTestCommand(3001)).get()),
                  0);
    }
    qvEngine::CDir::OverrideRoot(TestRoot());
}

}  // namespace
