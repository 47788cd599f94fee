// Whole client starts in processes of their own against the simulated broker: each child runs the
// program's start with a headless log-in through its seam and the settlement dialog of the
// program; the test (the parent) starts the broker, the children, and looks at what the gateway
// heard and at the lock and sockets the children hold.
//
// A child is this program again with QV_CLIENT_CHILD set to what it does:
//   confirm   "确认" once the statement shows; the stand-in window opens, then closes
//   refuse    "不同意 (退出)"; the start ends
//   close     "close" on its own socket (as the upgrader sends it); the start ends
//   unsent    the trade link closed, "确认" keeps the dialog with the message, then refusal
//   stay      "确认" if a statement shows, then writes QV_CLIENT_MARKER and runs until "close"
//             comes
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BrokerProcess.h"
#include "ChildProcess.h"
#include "ClientHeadlessLogin.h"
#include "SettlementEditDlg.h"
#include "TraderApp.h"
#include "clientQt/LoopBridge.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/Dir.h"
#include "qvEngine/Log.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/nodes/qvNetwork.h"

extern char** environ;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// ---- the child: one start of the program ----

client::CSettlementEditDlg* ShownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<client::CSettlementEditDlg*>(widget);
        if (dialog != nullptr && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

TEST(ClientChild, Start) {
    const std::string way = Env("QV_CLIENT_CHILD");
    qvEngine::CDir::OverrideRoot(Env("QV_CLIENT_ROOT"));
    hostLib::CLocalDB::Close();
    hostLib::CLocalDB::SetStorePath("");
    std::vector<std::string> prompts;
    qvEngine::SetPromptHook(
        [&](const std::string& text, const std::string&) { prompts.push_back(text); });

    clientQt::LoopBridge bridge;
    client::CTraderApp& app = client::CTraderApp::Instance();
    clientTest::HeadlessLogin login(Env("QV_CLIENT_USER"));
    // The program's own settlement step stays in place.
    client::SLoginSeam seam = app.LoginSeam();
    seam.Login = [&] { return login.Run(); };
    app.SetLoginSeam(seam);
    app.SetQuitHandler([](int code) { QApplication::exit(code); });

    // Acts once the statement shows.
    bool acted = false;
    bool stayed = false;
    std::string page;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        client::CSettlementEditDlg* dialog = ShownDialog();
        if (dialog == nullptr || acted) {
            return;
        }
        acted = true;
        page = dialog->Browser()->toPlainText().toStdString();
        if (way == "confirm" || way == "stay") {
            dialog->ConfirmButton()->click();
        } else if (way == "refuse") {
            dialog->RefuseButton()->click();
        } else if (way == "close") {
            client::SendLocalMessage(client::ClientSocketPath(getpid()), client::kCloseMessage);
        } else if (way == "unsent") {
            qvGetNode<qvNetwork>(NODE_NETWORK)->CloseTradeServer();
            dialog->ConfirmButton()->click();
            stayed = dialog->isVisible();
            dialog->RefuseButton()->click();
        }
    });
    poll.start();

    auto* window = static_cast<QWidget*>(app.InitInstance());
    poll.stop();
    // The broker gives both clients of "stay" one investor: the statement waits only for the
    // first that loads it before the other confirmed it.
    if (way != "stay") {
        EXPECT_TRUE(acted) << testing::PrintToString(prompts);
        EXPECT_NE(page.find("投资者"), std::string::npos) << page;
        EXPECT_NE(page.find("rb2410"), std::string::npos) << page;
    }
    if (way == "confirm" || way == "stay") {
        ASSERT_NE(window, nullptr) << testing::PrintToString(prompts);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(prompts.empty()) << testing::PrintToString(prompts);
        if (way == "stay") {
            std::ofstream(Env("QV_CLIENT_MARKER")) << client::ClientSocketPath(getpid());
        } else {
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        }
        EXPECT_EQ(QApplication::exec(), 0);
    } else {
        EXPECT_EQ(window, nullptr);
        if (way == "unsent") {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(prompts, std::vector<std::string>{client::kConfirmNotSentText});
        } else {
            EXPECT_TRUE(prompts.empty()) << testing::PrintToString(prompts);
        }
    }
    EXPECT_EQ(app.ExitInstance(), 0);
    qvEngine::SetPromptHook(nullptr);
    hostLib::CLocalDB::Close();
}

// ---- the parent ----

struct SClient {
    pid_t Pid = -1;
    std::string Output;
};

// Starts this program as a child doing `way` for `user` in the program root `root`.
SClient StartClient(const std::string& way,
                    const std::string& user,
                    const std::string& root,
                    const std::string& marker = "") {
    SClient client;
    client.Output = root + "/child-" + way + "-" + user + ".txt";
    std::vector<std::string> environment = {"QV_CLIENT_CHILD=" + way, "QV_CLIENT_USER=" + user,
                                            "QV_CLIENT_ROOT=" + root, "QV_CLIENT_MARKER=" + marker};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind("QV_CLIENT_", 0) != 0) {
            environment.emplace_back(*entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char program[4096] = {};
    const ssize_t size = readlink(self.c_str(), program, sizeof(program) - 1);
    EXPECT_GT(size, 0);
    char* const argv[] = {program, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, client.Output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    EXPECT_EQ(posix_spawn(&client.Pid, program, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return client;
}

// The child's exit code once it ended (-1 when it did not end in time and was killed).
int WaitClient(SClient& client, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(client.Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(client.Pid, SIGKILL);
            waitpid(client.Pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A scratch program root with the broker's client side written into it.
class ClientStartE2E : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (std::filesystem::temp_directory_path() / "client-start-XXXXXX").string();
        ASSERT_NE(mkdtemp(root_.data()), nullptr);
        std::string error;
        broker_ = qvsim::CBrokerProcess::Start(root_, &error);
        ASSERT_TRUE(broker_) << error;
    }
    void TearDown() override {
        if (broker_) {
            broker_->Stop();
        }
        std::filesystem::remove_all(root_);
    }
    // The confirmations (2070 bodies) the gateway took.
    std::vector<Json::Value> Confirmations() const {
        std::vector<Json::Value> bodies;
        for (const Json::Value& entry : broker_->Records("trade_gateway")) {
            if (entry.isMember("confirmed")) {
                bodies.push_back(entry["confirmed"]);
            }
        }
        return bodies;
    }

    std::string root_;
    std::unique_ptr<qvsim::CBrokerProcess> broker_;
};

class SettlementDialogE2E : public ClientStartE2E,
                            public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(SettlementDialogE2E, EachWayOutOfTheStatement) {
    const auto [way, confirmations] = GetParam();
    SClient client = StartClient(way, "e2e_investor", root_);
    EXPECT_EQ(WaitClient(client), 0) << qvsim::ReadWholeFile(client.Output);
    const std::vector<Json::Value> sent = Confirmations();
    ASSERT_EQ(sent.size(), static_cast<size_t>(confirmations)) << broker_->Stderr();
    for (const Json::Value& body : sent) {
        EXPECT_TRUE(body.isArray() && body.size() == 3u) << body.toStyledString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways,
                         SettlementDialogE2E,
                         ::testing::Values(std::pair<const char*, int>{"confirm", 1},
                                           std::pair<const char*, int>{"refuse", 0},
                                           std::pair<const char*, int>{"close", 0},
                                           std::pair<const char*, int>{"unsent", 0}),
                         [](const auto& info) { return std::string(info.param.first); });

bool LockHeldByOthers(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

TEST_F(ClientStartE2E, TwoClientsRunAtOnceEachWithItsLockAndSocket) {
    // The second client has a program root of its own with the same servers.
    const std::string second = root_ + "/second";
    std::filesystem::create_directories(second);
    std::filesystem::copy(root_ + "/config", second + "/config",
                          std::filesystem::copy_options::recursive);
    const std::string markers[] = {root_ + "/first.up", root_ + "/second.up"};
    SClient clients[] = {StartClient("stay", "e2e_investor", root_, markers[0]),
                         StartClient("stay", "e2e_second", second, markers[1])};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(std::filesystem::exists(markers[0]) && std::filesystem::exists(markers[1])) &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the marker's text is written
    const std::string sockets[] = {qvsim::ReadWholeFile(markers[0]),
                                   qvsim::ReadWholeFile(markers[1])};
    EXPECT_EQ(sockets[0], client::ClientSocketPath(clients[0].Pid));
    EXPECT_EQ(sockets[1], client::ClientSocketPath(clients[1].Pid));
    EXPECT_NE(sockets[0], sockets[1]);
    // Both hold the client lock (shared): no one gets it alone while they run.
    const std::string lock = client::RuntimeDir() + "/Morvenia_Varnix2.lock";
    EXPECT_TRUE(LockHeldByOthers(lock));

    // "close" ends the first; the second still runs and holds the lock.
    EXPECT_TRUE(client::SendLocalMessage(sockets[0], client::kCloseMessage));
    EXPECT_EQ(WaitClient(clients[0]), 0) << qvsim::ReadWholeFile(clients[0].Output);
    EXPECT_TRUE(std::filesystem::exists(sockets[1]));
    EXPECT_TRUE(LockHeldByOthers(lock));
    EXPECT_TRUE(client::SendLocalMessage(sockets[1], client::kCloseMessage));
    EXPECT_EQ(WaitClient(clients[1]), 0) << qvsim::ReadWholeFile(clients[1].Output);
    EXPECT_FALSE(LockHeldByOthers(lock));
    EXPECT_FALSE(std::filesystem::exists(sockets[0]));
    EXPECT_FALSE(std::filesystem::exists(sockets[1]));
    EXPECT_GE(Confirmations().size(), 1u);
}

}  // namespace

// The parent runs every test but the child's; a child runs only its start.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(filter) = Env("QV_CLIENT_CHILD").empty()
                                        ? ::testing::GTEST_FLAG(filter) + ":-ClientChild.*"
                                        : std::string("ClientChild.Start");
    return RUN_ALL_TESTS();
}
