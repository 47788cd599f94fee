// A client that logs in with automatic update gets the update server's new script: on an X
// display (Xvfb), against the whole simulated broker (broker.py --client-root), a child process
// runs the client's start with the program's log-in dialog; the dialog starts the upgrader from the
// program folder, the upgrader replaces the script and tells the client "script-updated", which the
// client logs.
//
// The child is this program again with QV_UPGRADE_CHILD=1, HOME set to the test's folder and no
// XDG_DATA_HOME: its data folder (and the upgrader's) is $HOME/.local/share/Norbeam/Game, the
// program root the broker wrote the client side into.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BrokerProcess.h"
#include "ChildProcess.h"
#include "TraderApp.h"
#include "clientControls/PngEdit.h"
#include "clientLogin/DlgLogin.h"
#include "clientLogin/LoginBackend.h"
#include "clientQt/LoopBridge.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/Dir.h"
#include "qvEngine/Prompt.h"

extern char** environ;

namespace {

constexpr char kUpdatedLine[] = "交易脚本已更新";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Whether some log file below folder holds text.
bool LogHolds(const std::string& folder, const std::string& text) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (entry.is_regular_file() &&
            qvsim::ReadWholeFile(entry.path()).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// ---- the child: a client's start with the log-in dialog ----

TEST(UpgradeChild, LogsInWithAutomaticUpdate) {
    std::vector<std::string> prompts;
    qvEngine::SetPromptHook(
        [&](const std::string& text, const std::string&) { prompts.push_back(text); });
    clientQt::LoopBridge bridge;
    client::CTraderApp& app = client::CTraderApp::Instance();
    app.SetLoginSeam({[] {
                          std::unique_ptr<clientLogin::ILoginBackend> backend =
                              clientLogin::MakeNodeBackend();
                          clientLogin::CDlgLogin dialog(*backend);
                          QTimer::singleShot(0, &dialog, [&dialog] {
                              dialog.UserNameEdit()->setText(QStringLiteral("UPG-1"));
                              dialog.PasswordEdit()->setText(QStringLiteral("upgrade-password"));
                              dialog.Login();
                          });
                          return dialog.exec() == QDialog::Accepted ? 1 : 0;
                      },
                      [] { return 1; }});
    app.SetQuitHandler([](int code) { QApplication::exit(code); });
    auto* window = static_cast<QWidget*>(app.InitInstance());
    ASSERT_NE(window, nullptr) << testing::PrintToString(prompts);
    // Runs until the client logged the upgrader's message.
    const std::string logs = qvEngine::CDir().LogDir;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (LogHolds(logs, kUpdatedLine)) {
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        }
    });
    poll.start(50);
    EXPECT_EQ(QApplication::exec(), 0);
    poll.stop();
    EXPECT_EQ(app.ExitInstance(), 0);
    qvEngine::SetPromptHook(nullptr);
    hostLib::CLocalDB::Close();
}

// ---- the parent ----

class UpgraderClientE2E : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = (std::filesystem::temp_directory_path() / "upgrader-client-XXXXXX").string();
        ASSERT_NE(mkdtemp(home_.data()), nullptr);
        root_ = home_ + "/.local/share/Norbeam/Game";
        std::filesystem::create_directories(root_);
        std::string error;
        broker_ = qvsim::CBrokerProcess::Start(root_, &error);
        ASSERT_TRUE(broker_) << error;
        // Automatic update is on in the stored settings.
        hostLib::CLocalDB::SetStorePath(root_ + "/config/local.db");
        ASSERT_EQ(hostLib::CLocalDB::StoreAutoUpdate(1), 1);
        hostLib::CLocalDB::Close();
    }
    void TearDown() override {
        if (broker_) {
            broker_->Stop();
        }
        std::filesystem::remove_all(home_);
    }

    // Runs the child to its end; its exit code.
    int RunChild(const std::string& output) {
        std::vector<std::string> environment = {"QV_UPGRADE_CHILD=1", "HOME=" + home_};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("QV_UPGRADE_CHILD=", 0) != 0 && text.rfind("XDG_DATA_HOME=", 0) != 0 &&
                text.rfind("HOME=", 0) != 0) {
                environment.push_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        char program[4096] = {};
        EXPECT_GT(readlink("/proc/self/exe", program, sizeof(program) - 1), 0);
        char* const argv[] = {program, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string home_;
    std::string root_;
    std::unique_ptr<qvsim::CBrokerProcess> broker_;
};

TEST_F(UpgraderClientE2E, AClientLoggingInWithAutomaticUpdateGetsTheNewScript) {
    const std::string output = home_ + "/child.txt";
    ASSERT_EQ(RunChild(output), 0) << qvsim::ReadWholeFile(output);
    EXPECT_TRUE(LogHolds(root_ + "/log", kUpdatedLine));
    const std::string script = qvsim::ReadWholeFile(root_ + "/script/LuaScript.lua");
    EXPECT_NE(script.find("version = \"1.0.0.1\""), std::string::npos) << script;
    EXPECT_NE(script.find("\n-- signature: 1.0.0.1 "), std::string::npos) << script;
    // The dialog's fields reached the server: field 2, the typed user, the script version the
    // client read (none yet: the default).
    std::vector<Json::Value> requests = broker_->Records("update", "request");
    ASSERT_GE(requests.size(), 2u) << qvsim::ReadWholeFile(output);
    EXPECT_EQ(requests[0]["type"].asString(), "L");
    EXPECT_EQ(requests[0]["number"].asInt(), 32);
    EXPECT_EQ(requests[0]["user"].asString(), "UPG-1");
    EXPECT_EQ(requests[0]["version"].asString(), "0.0.0.0001");
    EXPECT_EQ(requests[1]["type"].asString(), "U");
}

}  // namespace

// The parent runs the test; a child runs only its start.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(filter) = Env("QV_UPGRADE_CHILD").empty()
                                        ? ::testing::GTEST_FLAG(filter) + ":-UpgradeChild.*"
                                        : std::string("UpgradeChild.LogsInWithAutomaticUpdate");
    return RUN_ALL_TESTS();
}
