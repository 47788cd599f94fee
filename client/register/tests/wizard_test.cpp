// The two wizard pages offscreen with a recording backend: code requests and their answers, the
// checks before a registration and their order, the registration and its wait (its tick shortened),
// refusals, the QR-code picture through the file hook and the avatar picture with its picker.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>

#include "AvatarPicture.h"
#include "PictureMaker.h"
#include "RegisterFixture.h"
#include "clientControls/PngStatic.h"
#include "clientRegister/DlgChoosePicture.h"
#include "clientRegister/PageForTypeChoose.h"
#include "clientRegister/PageRegister.h"
#include "clientRegister/SheetRegister.h"

namespace {

using clientRegister::CSheetRegister;
using registerTest::RecordingRegister;
using registerTest::SCodeRequest;
using registerTest::SRegistration;

void Focus(QWidget* w, bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(w, &event);
}

class Wizard : public registerTest::PromptHooks {
protected:
    void SetUp() override {
        PromptHooks::SetUp();
        sheet = std::make_unique<CSheetRegister>(http);
        sheet->SetWizardMode();
        sheet->setAttribute(Qt::WA_DontShowOnScreen);
        sheet->show();
    }
    void TearDown() override {
        sheet.reset();
        PromptHooks::TearDown();
    }
    template <typename T = QLineEdit>
    T* Control(int id) {
        T* control = sheet->findChild<T*>(QStringLiteral("c%1").arg(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Page 1 done: the code requested and sent, the wizard on page 2.
    void ToPage2(const char* mobile = "13800000000") {
        Control(1049)->setText(QString::fromUtf8(mobile));
        sheet->PressNext();
        ASSERT_FALSE(http.code_observers.empty());
        RecordingRegister::Answer(http.code_observers.back(), 3001, 0, "");
        registerTest::Drain();
        ASSERT_EQ(sheet->ActiveIndex(), 1);
        prompts.clear();
        captions.clear();
    }
    void Fill(const char* name, const char* code, const char* invitation) {
        Control(1046)->setText(QString::fromUtf8(name));
        Control(1047)->setText(QString::fromUtf8(code));
        Control(1043)->setText(QString::fromUtf8(invitation));
    }
    std::string Text(int id) { return Control(id)->text().toStdString(); }

    RecordingRegister http;
    std::unique_ptr<CSheetRegister> sheet;
};

TEST_F(Wizard, NextTwiceSendsTwoCodeRequestsAndThePassedAnswerMovesOn) {
    EXPECT_EQ(sheet->windowTitle().toStdString(), "注册账号");
    EXPECT_EQ(sheet->FinishButton()->text().toStdString(), "注册");
    EXPECT_FALSE(sheet->BackButton()->isEnabled());
    EXPECT_TRUE(sheet->NextButton()->isEnabled());
    EXPECT_TRUE(sheet->Background()->isVisible());
    sheet->PressNext();  // no number yet
    EXPECT_EQ(prompts, std::vector<std::string>{"手机号码不能为空！"});
    EXPECT_TRUE(http.codes.empty());

    Control(1049)->setText(QStringLiteral("13800000000"));
    sheet->PressNext();
    sheet->NextButton()->click();
    const SCodeRequest request{"13800000000", "PC", 1};
    EXPECT_EQ(http.codes, (std::vector<SCodeRequest>{request, request}));
    EXPECT_EQ(sheet->ActiveIndex(), 0);

    RecordingRegister::Answer(http.code_observers[0], 3001, 0, "验证码已发送");
    registerTest::Drain();
    EXPECT_EQ(prompts, (std::vector<std::string>{"手机号码不能为空！", "发送验证码成功！"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"提示", "提示"}));
    EXPECT_EQ(sheet->ActiveIndex(), 1);
    EXPECT_FALSE(sheet->Background()->isVisible());
    EXPECT_TRUE(sheet->BackButton()->isEnabled());
    EXPECT_TRUE(sheet->FinishButton()->isVisible());
    EXPECT_FALSE(sheet->NextButton()->isVisible());
    // The second answer finds the wizard on page 2 already: it stays there.
    RecordingRegister::Answer(http.code_observers[1], 3001, 0, "验证码已发送");
    registerTest::Drain();
    EXPECT_EQ(sheet->ActiveIndex(), 1);
    EXPECT_EQ(http.codes.size(), 2u);
}

TEST_F(Wizard, OnlyAChangedNumberLeavingTheEditAsksForANewCode) {
    ToPage2("13800000000");
    struct SStep {
        const char* Typed;  // null: the edit is not touched
        bool LeaveEdit;
        size_t Requests;  // code requests after Next
        int Page;         // the page after Next
    };
    const SStep steps[] = {
        {nullptr, false, 1, 1},        // untouched: straight on
        {"13800000000", true, 1, 1},   // the same number again
        {"13900000000", false, 1, 1},  // changed but the edit not left yet
        {"13900000000", true, 2, 0},   // changed and left: a new request
        {"13900000000", true, 3, 0},   // no answer yet: Next asks again
    };
    for (const SStep& step : steps) {
        sheet->PressBack();
        ASSERT_EQ(sheet->ActiveIndex(), 0);
        if (step.Typed != nullptr) {
            Focus(Control(1049), true);
            Control(1049)->setText(QString::fromUtf8(step.Typed));
            if (step.LeaveEdit) {
                Focus(Control(1049), false);
            }
        }
        sheet->PressNext();
        EXPECT_EQ(http.codes.size(), step.Requests) << (step.Typed ? step.Typed : "-");
        EXPECT_EQ(sheet->ActiveIndex(), step.Page) << (step.Typed ? step.Typed : "-");
        if (sheet->ActiveIndex() == 0) {
            break;
        }
    }
    EXPECT_EQ(http.codes.back().Mobile, "13900000000");
    // A refusal empties the number and shows the server's text; the wizard stays.
    sheet->PressNext();
    RecordingRegister::Answer(http.code_observers.back(), 3001, 1, "手机号已注册");
    registerTest::Drain();
    EXPECT_EQ(prompts.back(), "手机号已注册");
    EXPECT_EQ(Text(1049), "");
    EXPECT_EQ(sheet->ActiveIndex(), 0);
}

TEST_F(Wizard, TheHintsFollowTheFocus) {
    QLabel* mobileHint = Control<QLabel>(1054);
    EXPECT_FALSE(mobileHint->isVisible());
    Focus(Control(1049), true);
    EXPECT_TRUE(mobileHint->isVisible());
    Focus(Control(1049), false);
    EXPECT_FALSE(mobileHint->isVisible());
    ToPage2();
    QLabel* codeHint = Control<QLabel>(1057);
    QLabel* nameHint = Control<QLabel>(1056);
    EXPECT_FALSE(codeHint->isVisible());
    Focus(Control(1047), true);
    EXPECT_TRUE(codeHint->isVisible());
    Focus(Control(1047), false);
    EXPECT_FALSE(codeHint->isVisible());
    // Page 1 offers no choice that shows the name hint.
    Focus(Control(1046), true);
    EXPECT_FALSE(nameHint->isVisible());
    EXPECT_EQ(nameHint->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(Control<QRadioButton>(1044)->isChecked());
}

TEST_F(Wizard, FinishNamesTheFirstMissingFieldAndSendsNothing) {
    struct SCase {
        const char* Name;
        const char* Code;
        const char* Invitation;
        const char* Message;
    };
    const SCase cases[] = {
        {"", "", "", "姓名不能为空！"},
        {"", "123456", "INV", "姓名不能为空！"},
        {"张三", "", "", "验证码不能为空！"},
        {"张三", "123456", "", "邀请码不能为空！"},
    };
    // No number was ever asked for: the mobile number comes first.
    sheet->PressNext();
    prompts.clear();
    CSheetRegister direct(http);
    direct.PageRegister()->OnWizardFinish();
    EXPECT_EQ(prompts, std::vector<std::string>{"手机号不能为空！"});
    ToPage2();
    for (const SCase& c : cases) {
        Fill(c.Name, c.Code, c.Invitation);
        prompts.clear();
        sheet->PressFinish();
        EXPECT_EQ(prompts, std::vector<std::string>{c.Message}) << c.Message;
        EXPECT_EQ(captions.back(), "提示");
    }
    EXPECT_TRUE(http.registrations.empty());
    EXPECT_FALSE(sheet->PageRegister()->Waiting());
}

TEST_F(Wizard, ADoubleClickSendsOneRegistrationARefusalEmptiesTheFieldsThenOneIsAccepted) {
    ToPage2();
    http.profile = 17;
    Fill("张三", "654321", "INV-1");
    Control<QRadioButton>(1045)->setChecked(true);
    sheet->FinishButton()->click();
    sheet->FinishButton()->click();
    sheet->PressFinish();
    ASSERT_EQ(http.registrations.size(), 1u);
    EXPECT_EQ(http.registrations[0],
              (SRegistration{"13800000000", "张三", "654321", "INV-1", "F", 17}));
    EXPECT_FALSE(sheet->FinishButton()->isEnabled());
    EXPECT_TRUE(sheet->PageRegister()->Waiting());

    RecordingRegister::Answer(http.registration_observers[0], 3002, 1, "邀请码无效");
    registerTest::Drain();
    EXPECT_EQ(prompts, std::vector<std::string>{"邀请码无效"});
    EXPECT_EQ(Text(1046), "");
    EXPECT_EQ(Text(1047), "");
    EXPECT_EQ(Text(1043), "");
    EXPECT_FALSE(sheet->PageRegister()->Waiting());
    EXPECT_TRUE(sheet->FinishButton()->isEnabled());
    EXPECT_EQ(sheet->windowTitle().toStdString(), "注册账号");
    EXPECT_EQ(sheet->result(), QDialog::Rejected);

    Fill("张三", "111111", "INV-2");
    Control<QRadioButton>(1044)->setChecked(true);
    sheet->PressFinish();
    ASSERT_EQ(http.registrations.size(), 2u);
    EXPECT_EQ(http.registrations[1].Gender, "M");
    RecordingRegister::Answer(http.registration_observers[1], 3002, 0, "注册成功");
    ASSERT_TRUE(registerTest::RunUntil([&] { return sheet->result() == QDialog::Accepted; }));
    EXPECT_EQ(prompts.back(), "注册成功！");
    EXPECT_TRUE(sheet->PageRegister()->Registered());
    EXPECT_EQ(http.registrations.size(), 2u);
}

TEST_F(Wizard, TheWaitRunsOutTwiceInARowWithItsCaptionDots) {
    ToPage2();
    Fill("李四", "222222", "INV");
    sheet->PageRegister()->SetWaitTickMs(1);
    std::vector<std::string> titles;
    QObject::connect(sheet.get(), &QWidget::windowTitleChanged,
                     [&titles](const QString& title) { titles.push_back(title.toStdString()); });
    for (int attempt = 1; attempt <= 2; ++attempt) {
        titles.clear();
        sheet->PressFinish();
        ASSERT_EQ(http.registrations.size(), static_cast<size_t>(attempt));
        ASSERT_TRUE(registerTest::RunUntil([&] { return !sheet->PageRegister()->Waiting(); }));
        EXPECT_EQ(prompts.size(), static_cast<size_t>(attempt));
        EXPECT_EQ(prompts.back(), "服务器响应超时，请稍后再试");
        EXPECT_TRUE(sheet->FinishButton()->isEnabled());
        // 30 ticks: countdown 30 shows three dots, 29 two, 28 one, 27 four ...; then the caption.
        ASSERT_EQ(titles.size(), 31u) << attempt;
        EXPECT_EQ(titles[0], "等待响应中...");
        EXPECT_EQ(titles[1], "等待响应中..");
        EXPECT_EQ(titles[2], "等待响应中.");
        EXPECT_EQ(titles[3], "等待响应中....");
        EXPECT_EQ(titles[29], "等待响应中..");  // countdown 1
        EXPECT_EQ(titles[30], "注册账号");
    }
}

TEST_F(Wizard, AQrPictureFillsTheInvitationCodeAndAnUnreadableOneEmptiesIt) {
    ToPage2();
    const std::string folder = ::testing::TempDir() + "wizard_qr_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    chosen_file = folder + "/invite.png";
    ASSERT_TRUE(pictureMaker::WriteFile(
        chosen_file, pictureMaker::Png(pictureMaker::QrPicture("YQM-5517", 240, 200, 5, 12, 8))));
    Control<QPushButton>(1058)->click();
    EXPECT_EQ(filters,
              std::vector<std::string>{"扫码格式 (*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png||"});
    EXPECT_EQ(Text(1043), "YQM-5517");
    chosen_file.clear();  // the dialog cancelled: nothing changes
    Control<QPushButton>(1058)->click();
    EXPECT_EQ(Text(1043), "YQM-5517");
    chosen_file = folder + "/not-a-picture.png";
    ASSERT_TRUE(pictureMaker::WriteFile(chosen_file, {'n', 'o'}));
    Control<QPushButton>(1058)->click();
    EXPECT_EQ(Text(1043), "");
    std::filesystem::remove_all(folder);
}

TEST_F(Wizard, TheAvatarPictureWearsAFrameUnderThePointerAndOpensThePicker) {
    ToPage2();
    clientRegister::CPageRegister* page = sheet->PageRegister();
    const QRect label = Control<QLabel>(1050)->geometry();
    const QRect picture = page->PictureRect();
    EXPECT_EQ(picture, QRect(label.left() - (80 - label.width()) / 2, label.bottom() + 16, 84, 84));
    page->OnMouseMove(picture.center());
    EXPECT_TRUE(page->PictureFramed());
    page->OnMouseMove(picture.topLeft() - QPoint(1, 1));
    EXPECT_FALSE(page->PictureFramed());
    page->OnMouseMove(picture.topLeft());

    // The picker opens at the label's corner; a wheel notch down and a click on tile 2.
    QPoint openedAt;
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* chooser = dynamic_cast<clientRegister::CDlgChoosePicture*>(picker);
        ASSERT_NE(chooser, nullptr);
        openedAt = chooser->pos();
        chooser->OnWheel(-120);
        chooser->OnLButtonDown(clientRegister::CDlgChoosePicture::TileRect(2).center());
    });
    page->ChooseAvatar();
    EXPECT_FALSE(page->PictureFramed());
    EXPECT_EQ(openedAt, Control<QLabel>(1050)->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(http.profile, 6);
    EXPECT_EQ(page->Picture()->AvatarIndex(), 6);
    // Closed without a choice: the picture shows the node's avatar all the same.
    http.profile = 11;
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    page->ChooseAvatar();
    EXPECT_EQ(page->Picture()->AvatarIndex(), 11);
}

}  // namespace
