// Button 1022 of the log-in dialog runs the account-opening wizard; an account the registration
// created fills in the name and password edits and checks "记住账户", and is stored nowhere.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>

#include "LoginFixture.h"
#include "clientControls/BmpCheckBox.h"
#include "clientControls/PngEdit.h"
#include "clientLogin/DlgLogin.h"
#include "clientRegister/SheetRegister.h"

namespace {

class AccountWizard : public loginTest::Hooks {
protected:
    loginTest::RecordingBackend backend;
};

TEST_F(AccountWizard, Button1022RunsTheWizardAndTakesTheRegisteredAccount) {
    struct SCase {
        std::string User;  // the node's registered account; empty: none
        std::string Password;
        std::string ShownUser;
        std::string ShownPassword;
        bool Remembered;
    };
    const SCase cases[] = {
        {"", "", "OLD", "", false},
        {"U13800000000", "pw-Rg7", "U13800000000", "pw-Rg7", true},
    };
    for (const SCase& c : cases) {
        backend.http.account_user = c.User;
        backend.http.account_password = c.Password;
        clientLogin::CDlgLogin dialog(backend);
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        dialog.UserNameEdit()->setText(QStringLiteral("OLD"));
        bool wizardRan = false;
        QTimer::singleShot(0, [&] {
            auto* sheet =
                dynamic_cast<clientRegister::CSheetRegister*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            wizardRan = sheet->WizardMode() && sheet->windowTitle() == QStringLiteral("注册账号");
            sheet->reject();  // the sheet's result does not count
        });
        dialog.findChild<QAbstractButton*>(QStringLiteral("c1022"))->click();
        EXPECT_TRUE(wizardRan) << c.User;
        EXPECT_EQ(dialog.UserNameEdit()->text().toStdString(), c.ShownUser);
        EXPECT_EQ(dialog.PasswordEdit()->text().toStdString(), c.ShownPassword);
        EXPECT_EQ(dialog.findChild<CBmpCheckBox*>(QStringLiteral("c1032"))->isChecked(),
                  c.Remembered);
        EXPECT_TRUE(backend.stored.empty());
        dialog.CancelAndClose();
    }
}

}  // namespace
