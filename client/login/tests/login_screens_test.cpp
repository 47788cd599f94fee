// Screenshots of the log-in dialog idle and logging in, and of the proxy dialog, against the
// references of the platform (CJK texts in the Noto fonts). QV_UPDATE_REFERENCES=1 writes them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "LoginFixture.h"
#include "ScreenCompare.h"
#include "clientControls/PngEdit.h"
#include "clientLogin/DlgLogin.h"
#include "clientLogin/DlgSock.h"

#ifndef LOGIN_REFERENCES
#error "LOGIN_REFERENCES names the folder of the reference images"
#endif

namespace {

void Compare(QWidget& widget, const std::string& name) {
    QApplication::processEvents();
    clientTest::CompareWithReference(widget.grab().toImage(), QStringLiteral(LOGIN_REFERENCES),
                                     name);
}

class LoginScreens : public loginTest::Hooks {
protected:
    loginTest::RecordingBackend backend;
};

TEST_F(LoginScreens, LogInDialogIdleAndLoggingIn) {
    backend.info.Account.RememberUser = 1;
    backend.info.Account.LiveUserName = "DEMO01";
    clientLogin::CDlgLogin dialog(backend);
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    Compare(dialog, "login-idle");
    dialog.PasswordEdit()->setText(QStringLiteral("secret"));
    dialog.Login();
    dialog.OnLoginStatus(tradeKit::LOGIN_NOTE_PROGRESS, 10, "验证通过");
    dialog.OnLoginStatus(tradeKit::LOGIN_NOTE_PROGRESS, 20, "正在登录交易网关");
    Compare(dialog, "login-logging-in");
    dialog.CancelAndClose();
}

TEST_F(LoginScreens, ProxyDialogOffAndOn) {
    backend.info.ProxyHost = "127.0.0.1";
    backend.info.ProxyPort = 1080;
    backend.info.ProxyUser = "trader";
    clientLogin::CDlgSock dialog(backend, QStringLiteral(" (版本:2.0.2.0 生成日期:Dec 17 2026)"));
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    Compare(dialog, "proxy-off");
    dialog.findChild<QCheckBox*>(QStringLiteral("c1031"))->setChecked(true);
    Compare(dialog, "proxy-on");
}

}  // namespace
