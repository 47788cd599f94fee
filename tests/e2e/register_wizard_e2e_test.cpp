// The account-opening wizard with the HTTP node against the simulated administration hub (started
// with the broker): the SMS code sent and the wizard moving on by itself, a refused registration,
// an accepted one run from the log-in dialog's button 1022 (the chosen avatar in the request, the
// new account in the dialog), and a registration whose answer never comes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <string>
#include <vector>

#include "LoginFixture.h"
#include "TradeKitSession.h"
#include "clientControls/BmpCheckBox.h"
#include "clientControls/PngEdit.h"
#include "clientLogin/DlgLogin.h"
#include "clientLogin/LoginBackend.h"
#include "clientRegister/DlgChoosePicture.h"
#include "clientRegister/PageRegister.h"
#include "clientRegister/RegisterBackend.h"
#include "clientRegister/SheetRegister.h"

namespace {

using clientRegister::CSheetRegister;

class RegisterWizardE2E : public qvsim::TradeKitSuite {
protected:
    void TearDown() override {
        sheet_.reset();
        qvsim::TradeKitSuite::TearDown();
    }
    // The broker's hub answers 3002 from a script (JSON {"3002": [answer ...]}).
    void StartWithScript(const std::string& script) {
        const std::string path = root_ + "/hub-script.json";
        std::ofstream(path) << script;
        ASSERT_NO_FATAL_FAILURE(StartBroker({"admin_hub=--script", "admin_hub=" + path}));
        ASSERT_NO_FATAL_FAILURE(Init());
        http_ = clientRegister::MakeNodeRegisterBackend();
    }
    void Open() {
        sheet_ = std::make_unique<CSheetRegister>(*http_);
        sheet_->setAttribute(Qt::WA_DontShowOnScreen);
        sheet_->show();
    }
    std::vector<Json::Value> Requests(int code) const {
        std::vector<Json::Value> found;
        for (const Json::Value& request : broker_->Records("admin_hub", "request")) {
            if (request["code"].asInt() == code) {
                found.push_back(request);
            }
        }
        return found;
    }
    // Page 1 through the hub: the number typed, Next, the wizard on page 2 by itself.
    static void PassPage1(CSheetRegister& sheet, qvsim::CBrokerProcess& broker) {
        sheet.findChild<QLineEdit*>(QStringLiteral("c1049"))
            ->setText(QStringLiteral("13800000000"));
        sheet.PressNext();
        ASSERT_TRUE(loginTest::WaitFor([&] { return sheet.ActiveIndex() == 1; }))
            << broker.Stderr();
    }
    static void Fill(CSheetRegister& sheet,
                     const char* name,
                     const char* code,
                     const char* invitation) {
        sheet.findChild<QLineEdit*>(QStringLiteral("c1046"))->setText(QString::fromUtf8(name));
        sheet.findChild<QLineEdit*>(QStringLiteral("c1047"))->setText(QString::fromUtf8(code));
        sheet.findChild<QLineEdit*>(QStringLiteral("c1043"))
            ->setText(QString::fromUtf8(invitation));
    }
    std::string Text(int id) const {
        return sheet_->findChild<QLineEdit*>(QStringLiteral("c%1").arg(id))->text().toStdString();
    }

    std::unique_ptr<clientRegister::IRegisterBackend> http_;
    std::unique_ptr<CSheetRegister> sheet_;
};

TEST_F(RegisterWizardE2E, TheCodeIsSentAndARefusedRegistrationEmptiesTheFields) {
    ASSERT_NO_FATAL_FAILURE(StartWithScript(R"({"3002": [[3002, 10001, "邀请码无效"]]})"));
    Open();
    ASSERT_NO_FATAL_FAILURE(PassPage1(*sheet_, *broker_));
    EXPECT_EQ(prompts_, std::vector<std::string>{"发送验证码成功！"});
    prompts_.clear();
    const std::vector<Json::Value> codes = Requests(3001);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0]["values"]["cell"].asString(), "13800000000");
    EXPECT_EQ(codes[0]["values"]["platform"].asString(), "PC");
    EXPECT_EQ(codes[0]["values"]["simu"].asString(), "1");

    Fill(*sheet_, "张三", "123456", "INV-9");
    sheet_->PressFinish();
    ASSERT_TRUE(loginTest::WaitFor([&] { return !prompts_.empty(); })) << broker_->Stderr();
    EXPECT_EQ(prompts_[0], "邀请码无效");
    EXPECT_EQ(Text(1046), "");
    EXPECT_EQ(Text(1047), "");
    EXPECT_EQ(Text(1043), "");
    EXPECT_TRUE(sheet_->FinishButton()->isEnabled());
    EXPECT_EQ(sheet_->result(), QDialog::Rejected);
    const std::vector<Json::Value> registrations = Requests(3002);
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0]["values"]["nickname"].asString(), "张三");
    EXPECT_EQ(registrations[0]["values"]["params"].asString(), "INV-9");
    EXPECT_EQ(registrations[0]["values"]["gender"].asString(), "M");
}

TEST_F(RegisterWizardE2E, AnAccountRegisteredFromTheLogInDialogFillsItIn) {
    ASSERT_NO_FATAL_FAILURE(StartWithScript("{}"));
    std::unique_ptr<clientLogin::ILoginBackend> backend = clientLogin::MakeNodeBackend();
    clientLogin::CDlgLogin dialog(*backend);
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    bool driven = false;
    // Runs inside the wizard's modal loop; a failed step closes the wizard (no test hangs).
    auto drive = [&](CSheetRegister* sheet) {
        ASSERT_NE(sheet, nullptr);
        ASSERT_NO_FATAL_FAILURE(PassPage1(*sheet, *broker_));
        Fill(*sheet, "李四", "654321", "INV-1");
        // Avatar 13: the second row's view, tile 9.
        QTimer::singleShot(0, [] {
            auto* picker =
                dynamic_cast<clientRegister::CDlgChoosePicture*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            picker->OnWheel(-120);
            picker->OnLButtonDown(clientRegister::CDlgChoosePicture::TileRect(9).center());
        });
        sheet->PageRegister()->ChooseAvatar();
        sheet->PressFinish();
        ASSERT_TRUE(loginTest::WaitFor([&] { return !sheet->PageRegister()->Waiting(); }));
        driven = sheet->PageRegister()->Registered();
    };
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CSheetRegister*>(QApplication::activeModalWidget());
        drive(sheet);
        if (!driven && sheet != nullptr) {
            sheet->reject();
        }
    });
    dialog.findChild<QAbstractButton*>(QStringLiteral("c1022"))->click();
    ASSERT_TRUE(driven);
    EXPECT_EQ(prompts_, (std::vector<std::string>{"发送验证码成功！", "注册成功！"}));
    const std::vector<Json::Value> registrations = Requests(3002);
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0]["values"]["profile"].asString(), "13");
    EXPECT_EQ(registrations[0]["values"]["cell"].asString(), "13800000000");
    EXPECT_EQ(dialog.UserNameEdit()->text().toStdString(), "u13800000000");
    EXPECT_EQ(dialog.PasswordEdit()->text().toStdString(), "dummy-new-password");
    EXPECT_TRUE(dialog.findChild<CBmpCheckBox*>(QStringLiteral("c1032"))->isChecked());
    dialog.CancelAndClose();
}

TEST_F(RegisterWizardE2E, ARegistrationWithoutAnAnswerTimesOut) {
    ASSERT_NO_FATAL_FAILURE(StartWithScript(R"({"3002": ["hold"]})"));
    Open();
    ASSERT_NO_FATAL_FAILURE(PassPage1(*sheet_, *broker_));
    sheet_->PageRegister()->SetWaitTickMs(20);
    Fill(*sheet_, "王五", "111111", "INV-2");
    sheet_->PressFinish();
    EXPECT_FALSE(sheet_->FinishButton()->isEnabled());
    ASSERT_TRUE(loginTest::WaitFor([&] { return !sheet_->PageRegister()->Waiting(); }));
    EXPECT_EQ(prompts_.back(), "服务器响应超时，请稍后再试");
    EXPECT_TRUE(sheet_->FinishButton()->isEnabled());
    EXPECT_EQ(sheet_->windowTitle().toStdString(), "注册账号");
    EXPECT_EQ(Requests(3002).size(), 1u);
}

}  // namespace
