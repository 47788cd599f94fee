// Screenshots of the log-in dialog idle and logging in, of its drop-down with a hovered entry and
// of the proxy dialog, against the references of the platform (CJK texts in the Noto fonts); every
// text drawn on the skin pictures reaches 4.5:1. QV_UPDATE_REFERENCES=1 writes the references.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <utility>
#include <vector>

#include "LoginFixture.h"
#include "ScreenCompare.h"
#include "clientControls/ListContainer.h"
#include "clientControls/PngComboBox.h"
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

// Each area's text (named for the message) reaches 4.5:1 against its background in the shot.
void ExpectReadable(const QImage& shot, const std::vector<std::pair<const char*, QRect>>& areas) {
    for (const auto& [name, area] : areas) {
        EXPECT_GE(clientTest::TextContrast(shot, area), 4.5) << name;
    }
}

// Where a control draws its text: the control less its frame's margins (60 pixels a side in the
// skinned edits and the UI list), or the whole control.
QRect TextArea(QWidget& dialog, const char* name, int margin = 0) {
    auto* control = dialog.findChild<QWidget*>(QString::fromLatin1(name));
    return control == nullptr ? QRect() : control->geometry().adjusted(margin, 4, -margin, -4);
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
    const QImage idle = dialog.grab().toImage();
    ExpectReadable(idle, {{"user name", TextArea(dialog, "c1080", 60)},
                          {"UI list", dialog.UiList()->geometry().adjusted(60, 4, -60, -4)},
                          {"记住账户", TextArea(dialog, "c1011")},
                          {"保护账户", TextArea(dialog, "c1013")},
                          {"version", dialog.VersionLabel()->geometry()},
                          {"登录 caption", TextArea(dialog, "c1018")}});
    dialog.PasswordEdit()->setText(QStringLiteral("secret"));
    dialog.Login();
    dialog.OnLoginStatus(tradeKit::LOGIN_NOTE_PROGRESS, 10, "验证通过");
    dialog.OnLoginStatus(tradeKit::LOGIN_NOTE_PROGRESS, 20, "正在登录交易网关");
    Compare(dialog, "login-logging-in");
    const QImage busy = dialog.grab().toImage();
    ExpectReadable(busy, {{"progress", TextArea(dialog, "c1082")},
                          {"password (disabled)", TextArea(dialog, "c1081", 60)},
                          {"登录 caption (disabled)", TextArea(dialog, "c1018")}});
    dialog.CancelAndClose();
}

// The UI list open with its first entry under the pointer: yellow and black entries both read.
TEST_F(LoginScreens, DropDownWithAHoveredEntry) {
    clientLogin::CDlgLogin dialog(backend);
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    CListContainer* dropDown = dialog.UiList()->DropDown();
    ASSERT_NE(dropDown, nullptr);
    dropDown->setAttribute(Qt::WA_DontShowOnScreen);
    dropDown->show();
    CListboBox* list = dropDown->List();
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(0);
    list->scrollToTop();
    QApplication::processEvents();
    Compare(*dropDown, "dropdown-hovered");
    const QImage shot = dropDown->grab().toImage();
    ExpectReadable(shot, {{"hovered entry", QRect(20, 7, 150, 21)},
                          {"plain entry", QRect(20, 36 + 7, 150, 21)}});
    dropDown->hide();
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
