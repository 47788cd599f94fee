// The log-in dialog offscreen with a recording backend: the user-name check, the empty fields,
// Enter in either edit, the remembered and protected account, the stored settings, the proxy
// handed to the network node, the upgrader's start, and the dialog's states for every order of
// the library's notices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LoginFixture.h"
#include "clientControls/PngComboBox.h"
#include "clientControls/PngEdit.h"
#include "clientLogin/DlgLogin.h"
#include "clientLogin/Upgrader.h"
#include "clientLogin/UserNameCheck.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Dir.h"

namespace {

using clientLogin::CDlgLogin;
using loginTest::RecordingBackend;

struct SNameCase {
    const char* name;
    const char* accepted;
    const char* message;  // "" when the name passes
};

TEST(UserNameCheck, CountsGbkBytesAndStopsAtTheFirstOffendingCharacter) {
    const SNameCase cases[] = {
        {"一二三四五六七八九十", "一二三四五六七八九十", ""},  // 20 bytes
        {"一二三四五六七八九十A", "一二三四五六七八九十", clientLogin::kUserNameTooLong},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", ""},
        {"ABCDEFGHIJKLMNOPQRS一", "ABCDEFGHIJKLMNOPQRS", clientLogin::kUserNameTooLong},
        {"张 三", "张", clientLogin::kUserNameBlank},
        {"ZHANG_SAN", "ZHANG", clientLogin::kUserNameIllegal},
        {"A😀B", "A", clientLogin::kUserNameIllegal},  // no GBK form
        {"张三(1)-2", "张三(1)-2", ""},
        {"", "", ""},
    };
    for (const SNameCase& c : cases) {
        const clientLogin::SUserNameCheck check = clientLogin::CheckUserName(c.name);
        EXPECT_EQ(check.Accepted, c.accepted) << c.name;
        EXPECT_EQ(check.Message, c.message) << c.name;
    }
}

class LoginDialog : public loginTest::Hooks {
protected:
    // The dialog on a backend whose stored account is set first.
    std::unique_ptr<CDlgLogin> Open() {
        auto dialog = std::make_unique<CDlgLogin>(backend);
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    static void Type(CDlgLogin& dialog, const char* user, const char* password) {
        dialog.UserNameEdit()->setText(QString::fromUtf8(user));
        dialog.PasswordEdit()->setText(QString::fromUtf8(password));
    }
    static bool InputEnabled(CDlgLogin& dialog) {
        return dialog.UserNameEdit()->isEnabled() && dialog.PasswordEdit()->isEnabled() &&
               dialog.UiList()->isEnabled() &&
               dialog.findChild<QWidget*>(QStringLiteral("c1018"))->isEnabled();
    }

    RecordingBackend backend;
};

TEST_F(LoginDialog, RefusedNamesAndEmptyFieldsStartNothing) {
    struct SCase {
        const char* user;
        const char* password;
        const char* message;
    } cases[] = {
        {"一二三四五六七八九十A", "pw", clientLogin::kUserNameTooLong},
        {"ZHANG SAN", "pw", clientLogin::kUserNameBlank},
        {"ZHANG_SAN", "pw", clientLogin::kUserNameIllegal},
        {"", "pw", "用户名、密码不能为空"},
        {"ZHANG", "", "用户名、密码不能为空"},
    };
    auto dialog = Open();
    for (const SCase& c : cases) {
        prompts.clear();
        Type(*dialog, c.user, c.password);
        dialog->PasswordEdit()->setFocus();
        dialog->Login();
        EXPECT_EQ(prompts, std::vector<std::string>{c.message}) << c.user;
        EXPECT_FALSE(dialog->LoggingIn()) << c.user;
        EXPECT_TRUE(InputEnabled(*dialog)) << c.user;
        EXPECT_EQ(dialog->UserNameEdit()->text(), QString::fromUtf8(c.user));  // not changed
        EXPECT_EQ(dialog->focusWidget(), dialog->UserNameEdit()) << c.user;
    }
    EXPECT_TRUE(backend.stored.empty());
    EXPECT_TRUE(loginTest::WaitFor([] { return true; }));
    EXPECT_TRUE(backend.logins.empty());
}

TEST_F(LoginDialog, TypedLettersBecomeCapitalsAndEnterMovesThenLogsIn) {
    backend.info.Account.RememberUser = 0;
    backend.info.Account.LiveUserName = "STORED";
    auto dialog = Open();
    EXPECT_EQ(dialog->UserNameEdit()->text(), QString());  // RememberUser 0
    dialog->UserNameEdit()->setFocus();
    for (const char c : std::string("zh(1)-a")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(c)));
        QApplication::sendEvent(dialog->UserNameEdit(), &key);
    }
    EXPECT_EQ(dialog->UserNameEdit()->text(), QStringLiteral("ZH(1)-A"));
    loginTest::PressKey(dialog->UserNameEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), dialog->PasswordEdit());
    EXPECT_FALSE(dialog->LoggingIn());
    dialog->PasswordEdit()->setText(QStringLiteral("secret"));
    loginTest::PressKey(dialog->PasswordEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog->LoggingIn());
    EXPECT_FALSE(InputEnabled(*dialog));
    ASSERT_TRUE(loginTest::WaitFor([&] { return !backend.logins.empty(); }));
    EXPECT_EQ(backend.logins[0].User, "ZH(1)-A");
    EXPECT_EQ(backend.logins[0].Password, "secret");
    EXPECT_EQ(backend.logins[0].Mode, 0);
    EXPECT_EQ(backend.logins[0].Force, 0);
    // The state is busy now: further ticks start nothing.
    const int before = backend.ip_queries;
    EXPECT_EQ(before, 1);
    QElapsedTimer ticks;
    ticks.start();
    loginTest::WaitFor([&] { return ticks.elapsed() > 200; });
    EXPECT_EQ(backend.logins.size(), 1u);
}

TEST_F(LoginDialog, LoginWaitsForTheIdleStateAndThePublicAddress) {
    backend.ip_done = false;
    backend.state = 2;
    auto dialog = Open();
    Type(*dialog, "ZHANG", "pw");
    dialog->Login();
    QElapsedTimer ticks;
    ticks.start();
    loginTest::WaitFor([&] { return ticks.elapsed() > 200; });
    EXPECT_TRUE(backend.logins.empty());
    backend.state = 1;
    loginTest::WaitFor([&] { return ticks.elapsed() > 400; });
    EXPECT_TRUE(backend.logins.empty());
    backend.ip_done = true;
    EXPECT_TRUE(loginTest::WaitFor([&] { return backend.logins.size() == 1; }));
}

TEST_F(LoginDialog, RememberedAndProtectedAccountsAndTheStoredSettings) {
    struct SCase {
        int remember;
        int hide;
        int mode;
        const char* shown;
    } cases[] = {{1, 0, 0, "LIVE"}, {1, 1, 0, "LIVE"}, {1, 0, 1, "SIM"}, {0, 1, 1, ""}};
    for (const SCase& c : cases) {
        backend = RecordingBackend();
        backend.info.Account.RememberUser = c.remember;
        backend.info.Account.HideUserName = c.hide;
        backend.info.Account.Mode = c.mode;
        backend.info.Account.LiveUserName = "LIVE";
        backend.info.Account.SimulatedUserName = "SIM";
        backend.info.Account.UiName = "Other";
        auto dialog = Open();
        EXPECT_EQ(dialog->UserNameEdit()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(dialog->UserNameEdit()->echoMode(),
                  c.hide ? QLineEdit::Password : QLineEdit::Normal);
        EXPECT_EQ(dialog->UiList()->Text(), QStringLiteral("其他界面"));
        Type(*dialog, "NEWNAME", "pw");
        dialog->Login();
        ASSERT_EQ(backend.stored.size(), 1u);
        const auto& account = backend.stored[0].Account;
        EXPECT_EQ(account.RememberUser, c.remember);
        EXPECT_EQ(account.HideUserName, c.hide);
        EXPECT_EQ(account.UserName, "NEWNAME");
        // The mode goes to 0 after the set-up: the live name takes the user.
        EXPECT_EQ(account.LiveUserName, "NEWNAME");
        EXPECT_EQ(account.SimulatedUserName, "SIM");
        EXPECT_EQ(account.Mode, 0);
        EXPECT_EQ(account.UiName, "Other");
        EXPECT_EQ(account.ClientKind, "普通客户端");
        EXPECT_EQ(account.ClientVersion, "2.0.2.0");
        EXPECT_EQ(backend.stored[0].LoginOk, 1);
        dialog->CancelAndClose();
    }
}

TEST_F(LoginDialog, TheProxyGoesToTheNetworkNodeOnlyWhenEnabled) {
    backend.info.ProxyHost = "127.0.0.1";
    backend.info.ProxyPort = 1081;
    backend.info.ProxyUser = "trader";
    backend.info.ProxyPassword = "pp";
    auto dialog = Open();
    Type(*dialog, "ZHANG", "pw");
    dialog->Login();
    dialog->OnLoginStatus(tradeKit::LOGIN_NOTE_FAILED, 0, "失败");
    backend.info.ProxyEnabled = 1;
    dialog->Login();
    EXPECT_EQ(backend.proxies, (std::vector<std::string>{":0:0", "127.0.0.1:1081:1"}));
    EXPECT_EQ(backend.proxy_users, (std::vector<std::string>{"/", "trader/pp"}));
}

// The notices of the library in several orders, and where the dialog ends up.
TEST_F(LoginDialog, NoticesInEveryOrderLeaveTheDialogInItsState) {
    struct SNotice {
        int state;
        const char* text;
    };
    struct SCase {
        std::vector<SNotice> notices;
        clientQt::EAnswer answer;
        bool logging_in;  // the timer runs, the controls are disabled
        bool label;       // the version label is still there
        bool progress;    // the progress images are drawn
        int logins;       // LoginServer calls in all
        int last_force;
        int result;  // the dialog's result (-1: still open)
    } cases[] = {
        {{{0, "开始认证"}}, clientQt::EAnswer::kOk, true, true, true, 1, 0, -1},
        {{{0, "验证通过"}, {0, "验证通过"}, {0, "加载"}},
         clientQt::EAnswer::kOk,
         true,
         false,
         true,
         1,
         0,
         -1},
        {{{0, "验证通过"}, {1, "网络不通"}}, clientQt::EAnswer::kOk, false, false, false, 1, 0, -1},
        {{{2, "已在别处登录"}}, clientQt::EAnswer::kCancel, false, true, false, 1, 0, -1},
        {{{2, "已在别处登录"}}, clientQt::EAnswer::kOk, true, true, false, 2, 1, -1},
        {{{0, "验证通过"}, {3, "登录完成"}},
         clientQt::EAnswer::kOk,
         false,
         false,
         true,
         1,
         0,
         QDialog::Accepted},
        {{{7, "?"}, {3, "登录完成"}},
         clientQt::EAnswer::kOk,
         false,
         true,
         false,
         1,
         0,
         QDialog::Accepted},
    };
    int index = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(index++);
        backend = RecordingBackend();
        prompts.clear();
        questions.clear();
        answer = c.answer;
        auto dialog = Open();
        dialog->setResult(-1);
        Type(*dialog, "ZHANG", "pw");
        dialog->Login();
        ASSERT_TRUE(loginTest::WaitFor([&] { return backend.logins.size() == 1; }));
        for (const SNotice& n : c.notices) {
            dialog->OnLoginStatus(n.state, 0, n.text);
        }
        // A refusal's question comes through the dialog's own message.
        const bool refused = c.notices[0].state == tradeKit::LOGIN_NOTE_REFUSED;
        ASSERT_TRUE(loginTest::WaitFor([&] {
            return (!refused || !questions.empty()) &&
                   static_cast<int>(backend.logins.size()) == c.logins;
        }));
        EXPECT_EQ(dialog->LoggingIn(), c.logging_in);
        EXPECT_EQ(InputEnabled(*dialog), !c.logging_in && c.result == -1);
        EXPECT_EQ(dialog->VersionLabel() != nullptr, c.label);
        EXPECT_EQ(dialog->ShowsProgress(), c.progress);
        EXPECT_EQ(static_cast<int>(backend.logins.size()), c.logins);
        EXPECT_EQ(backend.logins.back().Force, c.last_force);
        EXPECT_EQ(dialog->Force(), c.last_force);
        EXPECT_EQ(dialog->result(), c.result);
        dialog->CancelAndClose();
    }
}

TEST_F(LoginDialog, AFailureIsPromptedAndARefusalAsked) {
    auto dialog = Open();
    Type(*dialog, "ZHANG", "pw");
    dialog->Login();
    ASSERT_TRUE(loginTest::WaitFor([&] { return backend.logins.size() == 1; }));
    dialog->OnLoginStatus(tradeKit::LOGIN_NOTE_FAILED, 0, "密码错误");
    EXPECT_EQ(backend.cancels, 1);
    ASSERT_TRUE(loginTest::WaitFor([&] { return !prompts.empty(); }));
    EXPECT_EQ(prompts, std::vector<std::string>{"密码错误"});
    answer = clientQt::EAnswer::kCancel;
    dialog->Login();
    ASSERT_TRUE(loginTest::WaitFor([&] { return backend.logins.size() == 2; }));
    dialog->OnLoginStatus(tradeKit::LOGIN_NOTE_REFUSED, 0, "账户已登录，是否强制登录？");
    ASSERT_TRUE(loginTest::WaitFor([&] { return !questions.empty(); }));
    EXPECT_EQ(questions, std::vector<std::string>{"账户已登录，是否强制登录？"});
    EXPECT_EQ(backend.cancels, 2);
    // Confirmed, the log-in runs again forced; a later refusal declined clears the force.
    answer = clientQt::EAnswer::kOk;
    dialog->Login();
    ASSERT_TRUE(loginTest::WaitFor([&] { return backend.logins.size() == 3; }));
    dialog->OnLoginStatus(tradeKit::LOGIN_NOTE_REFUSED, 0, "再次拒绝");
    ASSERT_TRUE(loginTest::WaitFor([&] { return backend.logins.size() == 4; }));
    EXPECT_EQ(backend.logins.back().Force, 1);
    answer = clientQt::EAnswer::kCancel;
    dialog->OnLoginStatus(tradeKit::LOGIN_NOTE_REFUSED, 0, "再次拒绝");
    ASSERT_TRUE(loginTest::WaitFor([&] { return questions.size() == 3; }));
    EXPECT_EQ(dialog->Force(), 0);
    dialog->Login();
    ASSERT_TRUE(loginTest::WaitFor([&] { return backend.logins.size() == 5; }));
    EXPECT_EQ(backend.logins.back().Force, 0);
    // The gateway lost while the dialog is up: the library's text, or the dialog's own.
    prompts.clear();
    dialog->OnNetDisconnect(0, "网关维护");
    dialog->OnNetDisconnect(0, "");
    dialog->OnNetDisconnect(1, "其他");
    EXPECT_EQ(prompts, (std::vector<std::string>{"网关维护", "交易网关连接已断"}));
}

// The dialog joins the library's net-status listeners first thing at set-up and leaves when it
// goes; a drop told through that subscription shows its text.
TEST_F(LoginDialog, HearsTheNetStatusWhileItLives) {
    {
        auto dialog = Open();
        EXPECT_EQ(backend.journal, (std::vector<std::string>{"subscribe", "public ip"}));
        ASSERT_EQ(backend.net_listeners, std::vector<tradeKit::INetStatusListener*>{dialog.get()});
        Type(*dialog, "ZHANG", "pw");
        dialog->Login();
        backend.net_listeners[0]->OnNetDisconnect(0, "网关维护");
        EXPECT_EQ(prompts, std::vector<std::string>{"网关维护"});
    }
    EXPECT_EQ(backend.journal.back(), "unsubscribe");
    EXPECT_TRUE(backend.net_listeners.empty());
}

TEST_F(LoginDialog, ClosingCancelsTheLogIn) {
    auto dialog = Open();
    Type(*dialog, "ZHANG", "pw");
    dialog->Login();
    ASSERT_TRUE(loginTest::WaitFor([&] { return backend.logins.size() == 1; }));
    dialog->findChild<QAbstractButton*>(QStringLiteral("c1019"))->click();
    EXPECT_EQ(backend.cancels, 1);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->LoggingIn());
    // A notice that was on its way changes nothing any more.
    dialog->OnLoginStatus(tradeKit::LOGIN_NOTE_DONE, 100, "登录完成");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// Message 4027 clears the notification permission of the web session's record, and only that,
// while the dialog lives; other messages and a dialog that is gone leave the record alone.
TEST_F(LoginDialog, TheNoticePermissionMessageClearsOnlyThatPermission) {
    hostLib::UsrCommonConfig* config = hostLib::UsrCommonConfig::Instance();
    hostLib::UserPermissionInfo granted;
    granted.token = "web-token";
    granted.trade_master_priv = 1;
    granted.notification_priv = 1;
    granted.hot_instrument_priv = 1;
    granted.pay_refund_priv = 1;
    granted.question_id = {4, 9, 9};
    config->SetWebUserPermission(granted);
    const auto notification = [config] { return config->GetWenUserPermission().notification_priv; };
    {
        auto dialog = Open();
        dialog->OnMessage(clientLogin::MSG_NOTICE_PRIV_OFF + 1, 0, 0);
        EXPECT_EQ(notification(), 1);
        qvEngine::MessageMgr::Instance()->Post(clientLogin::MSG_NOTICE_PRIV_OFF, 0, 0);
        ASSERT_TRUE(loginTest::WaitFor([&] { return notification() == 0; }));
        const hostLib::UserPermissionInfo after = config->GetWenUserPermission();
        EXPECT_EQ(after.token, "web-token");
        EXPECT_EQ(std::vector<int>(
                      {after.trade_master_priv, after.hot_instrument_priv, after.pay_refund_priv}),
                  std::vector<int>({1, 1, 1}));
        EXPECT_EQ(after.question_id, (std::vector<int>{4, 9, 9}));
    }
    config->SetWebUserPermission(granted);
    qvEngine::MessageMgr::Instance()->Post(clientLogin::MSG_NOTICE_PRIV_OFF, 0, 0);
    loginTest::WaitFor([] { return qvEngine::MainLoop().RunReady() == 0; });
    EXPECT_EQ(notification(), 1);
    hostLib::UsrCommonConfig::Release();
}

TEST_F(LoginDialog, DraggedByAFreePoint) {
    auto dialog = Open();
    const QPoint start = dialog->pos();
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), dialog->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &event);
    };
    // The offscreen platform refuses a system move: the window follows the pointer's travel.
    mouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(50, 35), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(50, 35), Qt::NoButton);
    EXPECT_EQ(dialog->pos(), start + QPoint(30, 15));
    mouse(QEvent::MouseMove, QPoint(90, 90), Qt::NoButton);  // released: no more moves
    EXPECT_EQ(dialog->pos(), start + QPoint(30, 15));
}

// The upgrader: a recording program in the program's folder notes its arguments.
class Upgrader : public LoginDialog {
protected:
    void SetUp() override {
        LoginDialog::SetUp();
        folder = qvEngine::CDir().RootDir + "/upgrader-test/";
        std::filesystem::create_directories(folder);
        record = folder + "arguments";
        std::filesystem::remove(record);
        std::ofstream script(folder + "upgrader");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record
               << ".tmp\nmv " << record << ".tmp " << record << "\n";
        script.close();
        chmod((folder + "upgrader").c_str(), 0700);
        backend.app_path = folder;
    }
    std::string Recorded() {
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string folder;
    std::string record;
};

TEST_F(Upgrader, StartsWithOneArgumentWhoseFieldsEscapeTheirSeparators) {
    backend.info.AutoUpdate = 1;
    backend.info.UpdateServer = "up-date.example";
    backend.info.UpdatePort = 8090;
    backend.version = "2.0.2.0";
    auto dialog = Open();
    backend.script_version = "1.0-rc%1";
    Type(*dialog, "LI-4", "pw");
    dialog->Login();
    ASSERT_GT(dialog->UpgraderPid(), 0);
    ASSERT_TRUE(loginTest::WaitFor([&] { return std::filesystem::exists(record); }));
    EXPECT_EQ(Recorded(),
              "-2.0.2.0-32-岫澜期货交易系统-LI%2D4-up%2Ddate.example-8090-1.0%2Drc%251\n");
}

TEST_F(Upgrader, NoneStartsWithoutAutoUpdateOrWithoutTheEvent) {
    struct SCase {
        int auto_update;
        bool event;
    } cases[] = {{0, true}, {1, false}};
    for (const SCase& c : cases) {
        backend = RecordingBackend();
        backend.app_path = folder;
        backend.info.AutoUpdate = c.auto_update;
        backend.event_exists = c.event;
        auto dialog = Open();
        Type(*dialog, "ZHANG", "pw");
        dialog->Login();
        EXPECT_TRUE(dialog->LoggingIn());
        EXPECT_EQ(dialog->UpgraderPid(), -1);
        dialog->CancelAndClose();
    }
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(UpgraderArgument, FieldsWithoutSeparatorsAreUnchanged) {
    clientLogin::SUpgraderFields fields;
    fields.UserName = "ZHANG";
    fields.UpdateServer = "update.example";
    fields.UpdatePort = 80;
    fields.ScriptVersion = "1.2";
    EXPECT_EQ(clientLogin::UpgraderArgument(fields),
              "-1.0.0.0-32-岫澜期货交易系统-ZHANG-update.example-80-1.2");
    // Long fields are passed whole.
    fields.UserName = std::string(300, 'A');
    EXPECT_EQ(clientLogin::UpgraderArgument(fields).size(), 300u + 59u);
}

}  // namespace
