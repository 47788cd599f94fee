// The client program's start and exit in this process, against the simulated broker: the log-in
// runs headless through the program's seam, the stand-in UI module shows its window, and closing it
// runs the quit and the exit in order, with the restart and the notice to a running upgrader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BrokerProcess.h"
#include "ClientHeadlessLogin.h"
#include "LoopWait.h"
#include "PluginSuite.h"
#include "TradeKit/LoginSession.h"
#include "TradeKit/OrderEntry.h"
#include "TraderApp.h"
#include "UIModuleMgr.h"
#include "clientQt/LoopBridge.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/Dir.h"
#include "qvEngine/Log.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

namespace {

using clientTest::HeadlessLogin;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ClientE2E, LogInShowsTheStandInWindowAndClosingItQuitsRestartsAndTellsTheUpgrader) {
    qvEngine::CLog::instance();
    const size_t logStart = qvsim::EventLogText().size();  // today's log may hold earlier runs
    std::string root = (std::filesystem::temp_directory_path() / "client-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    qvEngine::CDir::OverrideRoot(root);
    hostLib::CLocalDB::Close();
    hostLib::CLocalDB::SetStorePath("");
    std::vector<std::string> prompts;
    qvEngine::SetPromptHook(
        [&](const std::string& text, const std::string&) { prompts.push_back(text); });
    std::string error;
    auto broker = qvsim::CBrokerProcess::Start(root, &error);
    ASSERT_TRUE(broker) << error;

    // The program started at a restart: it notes whether the client's lock was free by then.
    const std::string marker = root + "/restarted";
    const std::string restarter = root + "/restart.py";
    {
        std::ofstream script(restarter);
        script << "#!/usr/bin/env python3\nimport fcntl, os, sys\n"
               << "fd = os.open('" << client::RuntimeDir()
               << "/Morvenia_Varnix2.lock', os.O_RDWR)\n"
               << "try:\n    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB); state = 'free'\n"
               << "except OSError:\n    state = 'held'\n"
               << "open('" << marker << "', 'w').write(state + ' ' + str(len(sys.argv)))\n";
    }
    chmod(restarter.c_str(), 0700);

    // An upgrader runs: it holds its lock and listens on its socket.
    const std::string upgraderLock = client::RuntimeDir() + "/Morvenia_Varnix2_update.lock";
    const int upgrader = open(upgraderLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(upgrader, 0);
    ASSERT_EQ(flock(upgrader, LOCK_EX), 0);
    std::vector<std::string> upgraderHeard;
    client::CLocalListener upgraderSocket;
    ASSERT_TRUE(upgraderSocket.Listen(client::UpgraderSocketPath(),
                                      [&](const std::string& m) { upgraderHeard.push_back(m); }));

    clientQt::LoopBridge bridge;
    client::CTraderApp& app = client::CTraderApp::Instance();
    HeadlessLogin login;
    app.SetLoginSeam({[&] { return login.Run(); }, [] { return 1; }});
    app.SetRestartPath(restarter);
    app.SetQuitHandler([](int code) { QApplication::exit(code); });

    auto* window = static_cast<QWidget*>(app.InitInstance());
    ASSERT_NE(window, nullptr) << testing::PrintToString(prompts) << broker->Stderr();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("岫澜期货交易系统"));
    auto* user = window->findChild<QLabel*>(QStringLiteral("user"));
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->text().contains(QStringLiteral("e2e_investor")))
        << user->text().toStdString();
    auto* ui = window->findChild<QLabel*>(QStringLiteral("ui"));
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->text().contains(QStringLiteral("标准界面")));
    EXPECT_EQ(client::CUIModuleMgr::Instance()->CurrentKey(), "NormalUI");
    EXPECT_NE(client::ClientSocketPath(getpid()), "");
    EXPECT_TRUE(std::filesystem::exists(client::ClientSocketPath(getpid())));

    // An error text of the trading library reaches the client's prompt queue and its box.
    tradeKit::PushErrorPrompt("交易库错误提示");
    EXPECT_TRUE(qvsim::RunLoopUntil(
        [&] {
            return std::find(prompts.begin(), prompts.end(), "交易库错误提示") != prompts.end();
        },
        std::chrono::seconds(10)))
        << testing::PrintToString(prompts);

    // The user asks for a restart, then "close" comes on the client's socket: it reaches the
    // window, whose closing posts the quit.
    qvGetNode<qvClientBase>(NODE_CLIENT_BASE)->SetRestartFlag(1);
    // An updated script is only logged, an unknown text is logged and dropped.
    ASSERT_TRUE(client::SendLocalMessage(client::ClientSocketPath(getpid()), "script-updated"));
    ASSERT_TRUE(client::SendLocalMessage(client::ClientSocketPath(getpid()), "bogus"));
    ASSERT_TRUE(client::SendLocalMessage(client::ClientSocketPath(getpid()), "close"));
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(app.QuitRequested());
    const int code = app.ExitInstance();
    EXPECT_EQ(code, 0);

    // The exit order in the event log: the window shown, the quit's link closing, the library's
    // exit; the user configuration was stored under the user's name.
    const std::string log = qvsim::EventLogText().substr(logStart);
    const size_t shown = log.find("[NormalUI ] [主窗口已显示]");
    const size_t closeRequest = log.find("[Client ] [收到关闭请求]");
    const size_t exited = log.find("[Login  ] [客户端退出]");
    const size_t released = log.find("[Client ] [实例锁已释放]");
    const size_t restarted = log.find("[Client ] [重启 ");
    ASSERT_NE(shown, std::string::npos);
    ASSERT_NE(closeRequest, std::string::npos);
    ASSERT_NE(exited, std::string::npos);
    ASSERT_NE(released, std::string::npos);
    ASSERT_NE(restarted, std::string::npos);
    EXPECT_LT(shown, closeRequest);
    const size_t scriptUpdated = log.find("[Client ] [交易脚本已更新]");
    const size_t unknown = log.find("[Client ] [未知的本地消息: 5 字节]");
    EXPECT_LT(shown, scriptUpdated);
    EXPECT_LT(scriptUpdated, unknown);
    EXPECT_LT(unknown, closeRequest);
    EXPECT_LT(closeRequest, exited);
    EXPECT_LT(exited, released);
    EXPECT_LT(released, restarted);
    EXPECT_EQ(hostLib::CLocalDB::GetUserConfigFileName().rfind("e2e_investor_", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(client::ClientSocketPath(getpid())));

    // The restarted program found the lock free and got no arguments; the upgrader heard "close".
    EXPECT_TRUE(qvsim::RunLoopUntil(
        [&] { return !upgraderHeard.empty() && std::filesystem::exists(marker); },
        std::chrono::seconds(20)));
    qvsim::RunLoopUntil([&] { return ReadFile(marker).size() >= 6; }, std::chrono::seconds(5));
    EXPECT_EQ(ReadFile(marker), "free 1");
    EXPECT_EQ(upgraderHeard, std::vector<std::string>{"close"});

    upgraderSocket.Stop();
    close(upgrader);
    broker->Stop();
    qvEngine::SetPromptHook(nullptr);
    hostLib::CLocalDB::Close();
    qvEngine::CDir::OverrideRoot("");
    std::filesystem::remove_all(root);
}

}  // namespace
