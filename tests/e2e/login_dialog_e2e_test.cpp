// The log-in and proxy dialogs against the simulated broker, with the program's own backend (the
// nodes, the trading library, the local store): a log-in typed into the dialog, a failure and a
// refusal (declined, then confirmed with force), the version label at the first "验证通过", a
// gateway drop during the log-in, "close" on the client's socket while a log-in runs, and the
// proxy test against a SOCKS5 proxy that is up and then down.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "LoginFixture.h"
#include "NamedObjects.h"
#include "Recorders.h"
#include "SimProcess.h"
#include "TradeKitSession.h"
#include "TraderApp.h"
#include "clientControls/PngEdit.h"
#include "clientLogin/DlgLogin.h"
#include "clientLogin/DlgSock.h"
#include "clientLogin/LoginBackend.h"
#include "clientQt/LoopBridge.h"
#include "clientQt/Prompts.h"
#include "hostLib/LocalDB.h"
#include "platform/AsyncSocketEx.h"
#include "platform/SocketError.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/Dir.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"

namespace {

using clientLogin::CDlgLogin;

class LoginDialogE2E : public qvsim::TradeKitSuite {
protected:
    void SetUp() override {
        qvsim::TradeKitSuite::SetUp();
        qvEngine::MessageMgr::Instance()->Reg(&client::CPromptWrap::Instance(), MSG_ERROR_PROMPT);
        clientQt::SetQuestionHook([this](const std::string& text, const std::string&) {
            questions_.push_back(text);
            return answer_;
        });
    }
    void TearDown() override {
        dialog_.reset();
        qvEngine::MessageMgr::Instance()->UnReg(&client::CPromptWrap::Instance());
        clientQt::SetQuestionHook(nullptr);
        qvsim::TradeKitSuite::TearDown();
    }
    void Open() {
        backend_ = clientLogin::MakeNodeBackend();
        dialog_ = std::make_unique<CDlgLogin>(*backend_);
        dialog_->setAttribute(Qt::WA_DontShowOnScreen);
        dialog_->show();
    }
    void LogIn(const char* user, const char* password) {
        dialog_->UserNameEdit()->setText(QString::fromUtf8(user));
        dialog_->PasswordEdit()->setText(QString::fromUtf8(password));
        dialog_->Login();
    }
    bool InputEnabled() const {
        return dialog_->UserNameEdit()->isEnabled() &&
               dialog_->findChild<QAbstractButton*>(QStringLiteral("c1018"))->isEnabled();
    }
    // The force flags of the log-ins the given authentication server read.
    static std::vector<int> Forces(const std::vector<Json::Value>& frames) {
        std::vector<int> forces;
        for (const Json::Value& frame : frames) {
            if (frame["request"].isObject() && frame["request"]["force"].isInt()) {
                forces.push_back(frame["request"]["force"].asInt());
            }
        }
        return forces;
    }

    std::unique_ptr<clientLogin::ILoginBackend> backend_;
    std::unique_ptr<CDlgLogin> dialog_;
    std::vector<std::string> questions_;
    clientQt::EAnswer answer_ = clientQt::EAnswer::kCancel;
};

TEST_F(LoginDialogE2E, ALogInTypedIntoTheDialogRunsItsStepsAndStoresTheName) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    Open();
    ASSERT_NE(dialog_->VersionLabel(), nullptr);
    LogIn("E2E(1)-A", "e2e-password");
    EXPECT_FALSE(InputEnabled());
    // The label goes at the first "验证通过"; the log-in then runs through the user's trade data.
    ASSERT_TRUE(loginTest::WaitFor([&] { return dialog_->VersionLabel() == nullptr; }))
        << broker_->Stderr();
    EXPECT_TRUE(dialog_->ShowsProgress());
    ASSERT_TRUE(loginTest::WaitFor([&] {
        return dialog_->result() == QDialog::Accepted || !broker_->Records("query").empty();
    }));
    EXPECT_TRUE(prompts_.empty()) << testing::PrintToString(prompts_);
    // The stored settings hold the name, never the password.
    qvEngine::ClientLoginInfo stored;
    ASSERT_EQ(hostLib::CLocalDB::GetClientLoginInfo(stored), 1);
    EXPECT_EQ(stored.Account.UserName, "E2E(1)-A");
    EXPECT_EQ(stored.Account.LiveUserName, "E2E(1)-A");
    std::ifstream database(hostLib::CLocalDB::StorePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(database)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("e2e-password"), std::string::npos);
}

TEST_F(LoginDialogE2E, AFailureAndADeclinedRefusalEnableTheControlsAConfirmedOneForces) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    auto refusing = qvsim::StartSim("auth_server.py", AuthBesideBroker({"--answer", "refuse"}));
    ASSERT_TRUE(refusing);
    UseServer("Trade", refusing->Port());
    Open();
    LogIn("E2E", "wrong");
    ASSERT_TRUE(loginTest::WaitFor([&] { return !prompts_.empty(); })) << refusing->Stderr();
    EXPECT_NE(prompts_[0].find("用户名或密码错误"), std::string::npos) << prompts_[0];
    EXPECT_TRUE(InputEnabled());
    EXPECT_FALSE(dialog_->LoggingIn());
    EXPECT_NE(dialog_->VersionLabel(), nullptr);

    auto retry = qvsim::StartSim("auth_server.py", AuthBesideBroker({"--answer", "retry"}));
    ASSERT_TRUE(retry);
    UseServer("Trade", retry->Port());
    answer_ = clientQt::EAnswer::kCancel;
    dialog_->Login();
    ASSERT_TRUE(loginTest::WaitFor([&] { return !questions_.empty(); })) << retry->Stderr();
    EXPECT_TRUE(InputEnabled());
    EXPECT_EQ(dialog_->Force(), 0);
    EXPECT_EQ(Forces(retry->Records("frame")), std::vector<int>{0});

    answer_ = clientQt::EAnswer::kOk;
    dialog_->Login();
    ASSERT_TRUE(loginTest::WaitFor([&] { return questions_.size() == 2; }));
    // Confirmed: the same log-in again with force 1, which passes.
    ASSERT_TRUE(loginTest::WaitFor([&] { return dialog_->VersionLabel() == nullptr; }))
        << retry->Stderr();
    EXPECT_EQ(dialog_->Force(), 1);
    EXPECT_EQ(Forces(retry->Records("frame")), (std::vector<int>{0, 0, 1}));
    EXPECT_FALSE(InputEnabled());
}

TEST_F(LoginDialogE2E, TheProxyTestAgainstAProxyThatIsUpThenDown) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    auto proxy = qvsim::StartSim("socks5_proxy.py", {});
    ASSERT_TRUE(proxy);
    const int port = proxy->Port();
    backend_ = clientLogin::MakeNodeBackend();
    clientLogin::CDlgSock dialog(*backend_, QString());
    dialog.findChild<QCheckBox*>(QStringLiteral("c1031"))->setChecked(true);
    dialog.findChild<QLineEdit*>(QStringLiteral("c1084"))->setText(QStringLiteral("127.0.0.1"));
    dialog.findChild<QLineEdit*>(QStringLiteral("c1085"))->setText(QString::number(port));
    dialog.Test();
    EXPECT_EQ(prompts_, std::vector<std::string>{"可以连接"});
    proxy.reset();  // down
    prompts_.clear();
    dialog.accept();
    EXPECT_EQ(prompts_, std::vector<std::string>{"无法连接到指定的代理，请确定地址输入是否正确"});
    EXPECT_EQ(base_->GetClientLoginInfo()->ProxyEnabled, 0);
    auto again = qvsim::StartSim("socks5_proxy.py", {});
    ASSERT_TRUE(again);
    dialog.findChild<QLineEdit*>(QStringLiteral("c1085"))->setText(QString::number(again->Port()));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(base_->GetClientLoginInfo()->ProxyEnabled, 1);
    EXPECT_EQ(base_->GetClientLoginInfo()->ProxyPort, again->Port());
}

// The gateway resets the link while the dialog logs in (its last step held) after it pushed a
// text: the dialog shows that text, and the failed log-in leaves its controls enabled.
TEST_F(LoginDialogE2E, AGatewayDropShowsTheServersLastText) {
    ASSERT_NO_FATAL_FAILURE(StartBroker({"trade_gateway=--hold", "trade_gateway=4001"}));
    ASSERT_NO_FATAL_FAILURE(Init());
    qvsim::ServerTextRecorder texts;
    Open();
    LogIn("E2E", "pw");
    const auto strategyQueried = [&] {
        for (const Json::Value& frame : broker_->Records("trade_gateway", "frame")) {
            if (frame["json"].isArray() && frame["json"][0] == 4001) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(loginTest::WaitFor(strategyQueried)) << broker_->Stderr();
    EXPECT_TRUE(dialog_->LoggingIn());
    const std::string notice = "交易服务器维护, 连接即将断开";
    {
        std::ofstream push(broker_->RunFile("pushes.jsonl"), std::ios::app);
        Json::Value body(Json::arrayValue);
        body.append(1011);
        body.append(notice);
        push << qvEngine::JsonText::Write(body) << "\n";
    }
    ASSERT_TRUE(loginTest::WaitFor([&] { return !texts.got.empty(); })) << broker_->Stderr();
    EXPECT_TRUE(prompts_.empty()) << testing::PrintToString(prompts_);

    sockaddr_in gateway{};
    gateway.sin_family = AF_INET;
    gateway.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    gateway.sin_port = htons(static_cast<uint16_t>(broker_->Port("trade_gateway")));
    ASSERT_EQ(platform::EndConnectionsTo(gateway, WSAECONNRESET), 1u);
    // The drop's text, and the held query's failure (which ends the log-in), in either order.
    ASSERT_TRUE(loginTest::WaitFor([&] { return !dialog_->LoggingIn() && prompts_.size() >= 2; }))
        << testing::PrintToString(prompts_);
    ASSERT_EQ(prompts_.size(), 2u) << testing::PrintToString(prompts_);
    const bool noticeFirst = prompts_[0] == notice;
    EXPECT_EQ(prompts_[noticeFirst ? 0 : 1], notice);
    EXPECT_EQ(prompts_[noticeFirst ? 1 : 0].rfind("查询策略失败,原因:", 0), 0u)
        << testing::PrintToString(prompts_);
    EXPECT_TRUE(InputEnabled());
    EXPECT_NE(dialog_->result(), QDialog::Accepted);
}

// The program's own path: the dialog runs modally inside the start-up, and "close" on the
// client's socket while the log-in runs cancels it and ends the start.
TEST(LoginDialogApp, CloseOnTheSocketCancelsTheLogIn) {
    qvEngine::CLog::instance();
    std::string root = (std::filesystem::temp_directory_path() / "login-app-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    qvEngine::CDir::OverrideRoot(root);
    hostLib::CLocalDB::Close();
    hostLib::CLocalDB::SetStorePath("");
    std::string error;
    auto broker = qvsim::CBrokerProcess::Start(root, &error);
    ASSERT_TRUE(broker) << error;
    // An authentication server that never answers keeps the log-in running.
    auto silent = qvsim::StartSim("auth_server.py",
                                  {"--drop", "--rc4-key-file", broker->SecretFile("rc4_key"),
                                   "--token-file", broker->SecretFile("client_token")});
    ASSERT_TRUE(silent);
    {
        qvEngine::ClientLoginInfo stored;
        ASSERT_EQ(hostLib::CLocalDB::GetClientLoginInfo(stored), 1);
        auto& trade = stored.Servers["Trade"];
        trade.CtcPort = trade.CncPort = silent->Port();
        ASSERT_EQ(hostLib::CLocalDB::StoreClientLoginInfo(stored), 1);
        hostLib::CLocalDB::Close();
    }
    clientQt::LoopBridge bridge;  // the engine loop inside the dialog's modal loop
    client::CTraderApp& app = client::CTraderApp::Instance();
    app.SetLoginStep(clientLogin::RunLoginDialog);
    int busySeen = 0;
    bool sent = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CDlgLogin*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                dialog = dialog != nullptr ? dialog : dynamic_cast<CDlgLogin*>(top);
            }
        }
        if (dialog == nullptr || sent) {
            return;
        }
        if (!dialog->LoggingIn()) {
            dialog->UserNameEdit()->setText(QStringLiteral("E2E"));
            dialog->PasswordEdit()->setText(QStringLiteral("pw"));
            dialog->Login();
            return;
        }
        auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
        // Cancelled once the log-in request has reached the silent server (before that, a busy
        // machine may still be connecting).
        if (base != nullptr && base->GetLoginState() != 1 && !silent->Records("frame").empty()) {
            busySeen = base->GetLoginState();
            sent = client::SendLocalMessage(client::ClientSocketPath(getpid()), "close");
        }
    });
    driver.start(20);
    EXPECT_EQ(app.InitInstance(), nullptr);
    driver.stop();
    EXPECT_TRUE(sent);
    EXPECT_NE(busySeen, 0);
    auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetLoginState(), 1);             // cancelled: idle again
    EXPECT_EQ(silent->Records("frame").size(), 1u);  // the one log-in request
    EXPECT_EQ(app.ExitInstance(), 0);
    broker->Stop();
    hostLib::CLocalDB::Close();
    qvEngine::CDir::OverrideRoot("");
    std::filesystem::remove_all(root);
}

}  // namespace
