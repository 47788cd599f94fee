#include "clientRegister/PageForTypeChoose.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "PageControls.h"
#include "clientControls/PngPaint.h"
#include "clientControls/PngStatic.h"
#include "clientRegister/RegisterBackend.h"
#include "clientRegister/SheetRegister.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/session/FeedbackParam.h"

namespace clientRegister {
namespace {

constexpr char kNoMobileNumber[] = "手机号码不能为空！";
constexpr char kCodeSent[] = "发送验证码成功！";

}  // namespace

CPageForTypeChoose::CPageForTypeChoose(IRegisterBackend& backend, QWidget* parent)
    : QWidget(parent), backend_(backend) {
    title_ = PageLabel(this, 1055, QStringLiteral("欢迎使用“岫澜期货交易系统”注册向导"),
                       QRect(210, 24, 290, 72));
    title_->setWordWrap(true);
    // "隶书", height 25, bold.
    title_->setFont(clientControls::SkinFont("隶书", 25, 700));
    PageLabel(this, 0, QStringLiteral("手机号码："), QRect(215, 132, 80, 24));
    mobile_edit_ = PageEdit(this, 1049, QRect(295, 132, 190, 24));
    mobile_edit_->installEventFilter(this);
    hint_ =
        PageLabel(this, 1054, QStringLiteral("手机号用于接收验证短信"), QRect(295, 160, 200, 20));
    hint_->hide();
}

bool CPageForTypeChoose::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mobile_edit_) {
        if (event->type() == QEvent::FocusIn) {
            hint_->show();
        } else if (event->type() == QEvent::FocusOut) {
            hint_->hide();
            if (mobile_edit_->text().toStdString() != mobile_) {
                code_sent_ = false;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPageForTypeChoose::OnSetActive() {
    if (sheet_ != nullptr) {
        sheet_->SetWizButtons(kWizNext);
        if (CPngStatic* background = sheet_->Background()) {
            background->show();
        }
    }
    active_ = true;
}

void CPageForTypeChoose::OnKillActive() {
    active_ = false;
}

bool CPageForTypeChoose::OnWizardNext() {
    if (code_sent_) {
        return true;
    }
    mobile_ = mobile_edit_->text().toStdString();
    if (mobile_.empty()) {
        qvEngine::ShowPrompt(kNoMobileNumber, kPromptCaption);
    } else {
        backend_.AuthenticateInformation(mobile_, "PC", 1, this);
    }
    return false;
}

void CPageForTypeChoose::Update(FeedbackParam* param) {
    QueueAnswer(this, param, [this](int error, const std::string& text) { OnAnswer(error, text); });
}

void CPageForTypeChoose::OnAnswer(int error, const std::string& text) {
    if (error != 0) {
        mobile_edit_->clear();
        qvEngine::ShowPrompt(text, kPromptCaption);
        return;
    }
    qvEngine::ShowPrompt(kCodeSent, kPromptCaption);
    code_sent_ = true;
    if (sheet_ != nullptr) {
        sheet_->PressNext();
    }
}

}  // namespace clientRegister
