// The proxy dialog offscreen with a recording backend: port texts, the proxy switch, the test and
// OK, which keeps the proxy only after a passed test.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "LoginFixture.h"
#include "clientLogin/DlgSock.h"

namespace {

using clientLogin::CDlgSock;

TEST(ProxyPort, TextsOutsideOneTo65535CountAsEmpty) {
    const std::pair<const char*, int> cases[] = {{"", 1080},       {"abc", 1080},   {"0", 1080},
                                                 {"70000", 1080},  {"-5", 1080},    {"1", 1},
                                                 {"65535", 65535}, {" 8080 ", 8080}};
    for (const auto& [text, port] : cases) {
        EXPECT_EQ(clientLogin::ProxyPortOf(QString::fromUtf8(text)), port) << text;
    }
}

class SockDialog : public loginTest::Hooks {
protected:
    template <typename T>
    T* Control(CDlgSock& dialog, int id) {
        return dialog.findChild<T*>(QStringLiteral("c%1").arg(id));
    }
    loginTest::RecordingBackend backend;
};

TEST_F(SockDialog, SetUpFollowsTheStoredProxyAndTheSwitch) {
    backend.info.ProxyEnabled = 0;
    backend.info.ProxyPort = 1081;
    backend.info.ProxyHost = "proxy.example";
    backend.info.Line = 0;
    CDlgSock dialog(backend, QStringLiteral("登录 (版本:2.0.2.0)"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("代理设置"));
    EXPECT_EQ(Control<QLineEdit>(dialog, clientLogin::kPortEdit)->text(), QStringLiteral("1081"));
    EXPECT_FALSE(Control<QLineEdit>(dialog, clientLogin::kAddressEdit)->isEnabled());
    EXPECT_TRUE(Control<QAbstractButton>(dialog, clientLogin::kUnicomLine)->isChecked());
    Control<QCheckBox>(dialog, clientLogin::kUseProxyCheck)->setChecked(true);
    EXPECT_TRUE(Control<QLineEdit>(dialog, clientLogin::kAddressEdit)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(dialog, clientLogin::kSocks5Radio)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dialog, clientLogin::kSocks4Radio)->isEnabled());
}

TEST_F(SockDialog, OkKeepsTheProxyOnlyAfterAPassedTest) {
    backend.info.ProxyPort = 0;
    CDlgSock dialog(backend, QString());
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    Control<QCheckBox>(dialog, clientLogin::kUseProxyCheck)->setChecked(true);
    // No address: asked for one, nothing tested.
    dialog.accept();
    dialog.Test();
    EXPECT_EQ(prompts, (std::vector<std::string>{"请输入代理地址", "请输入代理地址"}));
    EXPECT_TRUE(backend.tests.empty());
    Control<QLineEdit>(dialog, clientLogin::kAddressEdit)->setText(QStringLiteral("10.1.2.3"));
    Control<QLineEdit>(dialog, clientLogin::kPortEdit)->setText(QStringLiteral("70000"));
    Control<QLineEdit>(dialog, clientLogin::kUserEdit)->setText(QStringLiteral("trader"));
    Control<QLineEdit>(dialog, clientLogin::kProxyPasswordEdit)->setText(QStringLiteral("pp"));
    prompts.clear();
    dialog.Test();
    dialog.accept();  // the test fails: the dialog stays and nothing is kept
    EXPECT_EQ(backend.tests, (std::vector<std::string>{"10.1.2.3:1080", "10.1.2.3:1080"}));
    EXPECT_EQ(prompts, (std::vector<std::string>{"无法连接到指定的代理，请确定地址输入是否正确",
                                                 "无法连接到指定的代理，请确定地址输入是否正确"}));
    EXPECT_EQ(captions.back(), "Test");
    EXPECT_EQ(Control<QLineEdit>(dialog, clientLogin::kPortEdit)->text(), QStringLiteral("1080"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(backend.info.ProxyEnabled, 0);
    EXPECT_EQ(backend.info.ProxyHost, "");
    backend.connect_result = 1;
    prompts.clear();
    dialog.Test();
    EXPECT_EQ(prompts, std::vector<std::string>{"可以连接"});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(backend.info.ProxyEnabled, 1);
    EXPECT_EQ(backend.info.ProxyHost, "10.1.2.3");
    EXPECT_EQ(backend.info.ProxyPort, 1080);
    EXPECT_EQ(backend.info.ProxyUser, "trader");
    EXPECT_EQ(backend.info.ProxyPassword, "pp");
    EXPECT_TRUE(backend.stored.empty());  // the log-in dialog stores at the next log-in
}

TEST_F(SockDialog, OkWithoutTheProxySwitchesItOffUntested) {
    backend.info.ProxyEnabled = 1;
    backend.info.ProxyHost = "10.1.2.3";
    CDlgSock dialog(backend, QString());
    Control<QCheckBox>(dialog, clientLogin::kUseProxyCheck)->setChecked(false);
    Control<QAbstractButton>(dialog, clientLogin::kTelecomLine)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(backend.info.ProxyEnabled, 0);
    EXPECT_EQ(backend.info.Line, 1);
    EXPECT_TRUE(backend.tests.empty());
}

// OK keeps the line the user chose whether the proxy is on or off, and whichever line was stored.
TEST_F(SockDialog, OkKeepsTheLineChoiceWithAndWithoutTheProxy) {
    struct Case {
        bool proxy;
        int stored;
        int chosen;  // the line's control
        int line;
    };
    const Case cases[] = {{false, 1, clientLogin::kUnicomLine, 0},
                          {false, 0, clientLogin::kTelecomLine, 1},
                          {true, 1, clientLogin::kUnicomLine, 0},
                          {true, 0, clientLogin::kTelecomLine, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "proxy " << c.proxy << " stored " << c.stored);
        backend.info.ProxyEnabled = 0;
        backend.info.Line = c.stored;
        backend.connect_result = 1;
        CDlgSock dialog(backend, QString());
        Control<QCheckBox>(dialog, clientLogin::kUseProxyCheck)->setChecked(c.proxy);
        Control<QLineEdit>(dialog, clientLogin::kAddressEdit)->setText(QStringLiteral("10.1.2.3"));
        Control<QAbstractButton>(dialog, c.chosen)->click();
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(backend.info.ProxyEnabled, c.proxy ? 1 : 0);
        EXPECT_EQ(backend.info.Line, c.line);
    }
}

}  // namespace
