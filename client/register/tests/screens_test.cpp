// Screenshots of both wizard pages and of the picker against the references of the platform.
// QV_UPDATE_REFERENCES=1 writes them.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "RegisterFixture.h"
#include "ScreenCompare.h"
#include "clientRegister/DlgChoosePicture.h"
#include "clientRegister/PageRegister.h"
#include "clientRegister/SheetRegister.h"

namespace {

void Compare(QWidget& widget, const std::string& name) {
    registerTest::Drain();
    clientTest::CompareWithReference(widget.grab().toImage(), QStringLiteral(REGISTER_REFERENCES),
                                     name);
}

class RegisterScreens : public registerTest::PromptHooks {
protected:
    registerTest::RecordingRegister http;
};

TEST_F(RegisterScreens, BothPagesAndThePicker) {
    clientRegister::CSheetRegister sheet(http);
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    sheet.show();
    sheet.findChild<QLineEdit*>(QStringLiteral("c1049"))->setText(QStringLiteral("13800000000"));
    Compare(sheet, "wizard-page1");

    sheet.PressNext();
    registerTest::RecordingRegister::Answer(http.code_observers.back(), 3001, 0, "");
    registerTest::Drain();
    http.profile = 9;
    sheet.PageRegister()->Picture();
    sheet.findChild<QLineEdit*>(QStringLiteral("c1046"))->setText(QStringLiteral("张三"));
    sheet.findChild<QLineEdit*>(QStringLiteral("c1047"))->setText(QStringLiteral("123456"));
    sheet.PageRegister()->OnMouseMove(sheet.PageRegister()->PictureRect().center());
    Compare(sheet, "wizard-page2");

    clientRegister::CDlgChoosePicture picker(http, QPoint());
    picker.setAttribute(Qt::WA_DontShowOnScreen);
    picker.show();
    picker.OnWheel(-120);
    picker.OnMouseMove(clientRegister::CDlgChoosePicture::TileRect(6).center());
    Compare(picker, "picker");
}

}  // namespace
