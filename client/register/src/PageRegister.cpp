#include "clientRegister/PageRegister.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "AvatarPicture.h"
#include "PageControls.h"
#include "clientControls/PngStatic.h"
#include "clientQt/Prompts.h"
#include "clientRegister/DlgChoosePicture.h"
#include "clientRegister/PageForTypeChoose.h"
#include "clientRegister/RegisterBackend.h"
#include "clientRegister/SheetRegister.h"
#include "hostLib/QRcode.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/session/FeedbackParam.h"

namespace clientRegister {
namespace {

constexpr char kEmptyMobile[] = "手机号不能为空！";
constexpr char kEmptyName[] = "姓名不能为空！";
constexpr char kEmptyCode[] = "验证码不能为空！";
constexpr char kEmptyInvitation[] = "邀请码不能为空！";
constexpr char kTimedOut[] = "服务器响应超时，请稍后再试";
constexpr char kRegistered[] = "注册成功！";
constexpr char kQrFilter[] = "扫码格式 (*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png||";
constexpr int kWaitTickMs = 1000;

}  // namespace

CPageRegister::CPageRegister(IRegisterBackend& backend, QWidget* parent)
    : QWidget(parent), backend_(backend) {
    setMouseTracking(true);
    PageLabel(this, 1051, QStringLiteral("真实姓名："), QRect(20, 24, 72, 24));
    name_ = PageEdit(this, 1046, QRect(95, 24, 180, 24));
    name_hint_ = PageLabel(
        this, 1056, QStringLiteral("注册名须与关联的银行卡持卡人姓名一致，否则该账户将无法操作！"),
        QRect(20, 50, 370, 18));
    // The name hint's text is red.
    QPalette red = name_hint_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    name_hint_->setPalette(red);
    PageLabel(this, 1059, QStringLiteral("验 证 码："), QRect(20, 74, 72, 24));
    code_ = PageEdit(this, 1047, QRect(95, 74, 180, 24));
    code_hint_ =
        PageLabel(this, 1057, QStringLiteral("请输入手机接收到的验证码"), QRect(95, 100, 200, 18));
    PageLabel(this, 1052, QStringLiteral("邀 请 码："), QRect(20, 124, 72, 24));
    invitation_ = PageEdit(this, 1043, QRect(95, 124, 180, 24));
    auto* qr = new QPushButton(QStringLiteral("选择二维码图片"), this);
    qr->setObjectName(QStringLiteral("c1058"));
    qr->setGeometry(283, 123, 110, 26);
    qr->setAutoDefault(false);
    connect(qr, &QPushButton::clicked, this, [this] { ChooseQrPicture(); });
    male_ = new QRadioButton(QStringLiteral("男"), this);
    male_->setObjectName(QStringLiteral("c1044"));
    male_->setGeometry(95, 170, 50, 24);
    female_ = new QRadioButton(QStringLiteral("女"), this);
    female_->setObjectName(QStringLiteral("c1045"));
    female_->setGeometry(155, 170, 50, 24);
    avatar_label_ = PageLabel(this, 1050, QStringLiteral("头像选择"), QRect(410, 24, 64, 20));
    avatar_label_->setAlignment(Qt::AlignCenter);

    // The picture below the label: centred on an 80-pixel width, 15 pixels below, 84 x 84.
    const QRect label = avatar_label_->geometry();
    picture_ = new AvatarPicture(this);
    picture_->setObjectName(QStringLiteral("c%1").arg(kAvatarPictureId));
    picture_->setGeometry(label.left() - (80 - label.width()) / 2, label.bottom() + 1 + 15, 84, 84);
    picture_->SetAvatarIndex(0);
    male_->setChecked(true);
    name_hint_->hide();
    code_hint_->hide();
    name_->installEventFilter(this);
    code_->installEventFilter(this);

    timer_ = new QTimer(this);
    timer_->setInterval(kWaitTickMs);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

CPageRegister::~CPageRegister() = default;

void CPageRegister::SetWaitTickMs(int ms) {
    timer_->setInterval(ms);
}

bool CPageRegister::Waiting() const {
    return timer_->isActive();
}

bool CPageRegister::PictureFramed() const {
    return picture_->Framed();
}

QRect CPageRegister::PictureRect() const {
    return picture_->geometry();
}

bool CPageRegister::eventFilter(QObject* watched, QEvent* event) {
    const bool in = event->type() == QEvent::FocusIn;
    const bool out = event->type() == QEvent::FocusOut;
    if (watched == code_ && (in || out)) {
        code_hint_->setVisible(in);
    } else if (watched == name_ && out) {
        name_hint_->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void CPageRegister::OnSetActive() {
    if (sheet_ != nullptr) {
        sheet_->SetWizButtons(kWizBack | kWizFinish);
        if (Waiting()) {
            // A registration still waits: Finish stays off until its answer or the time-out.
            sheet_->FinishButton()->setEnabled(false);
        }
        if (CPngStatic* background = sheet_->Background()) {
            background->hide();
        }
    }
    active_ = true;
}

void CPageRegister::OnKillActive() {
    active_ = false;
}

void CPageRegister::SetCaption(const QString& text) {
    if (active_ && sheet_ != nullptr) {
        sheet_->setWindowTitle(text);
    }
}

bool CPageRegister::OnWizardFinish() {
    if (registered_) {
        return true;
    }
    const std::string mobile =
        sheet_ != nullptr ? sheet_->PageForTypeChoose()->Mobile() : std::string();
    const std::string name = name_->text().toStdString();
    const std::string code = code_->text().toStdString();
    const std::string invitation = invitation_->text().toStdString();
    const char* missing = mobile.empty()       ? kEmptyMobile
                          : name.empty()       ? kEmptyName
                          : code.empty()       ? kEmptyCode
                          : invitation.empty() ? kEmptyInvitation
                                               : nullptr;
    if (missing != nullptr) {
        qvEngine::ShowPrompt(missing, kPromptCaption);
        return false;
    }
    // Finish goes off before the request leaves: a second click sends no second registration.
    if (sheet_ != nullptr) {
        sheet_->FinishButton()->setEnabled(false);
    }
    backend_.VerifyMessage(mobile, name, code, invitation, male_->isChecked() ? "M" : "F",
                           backend_.GetProfile(), this);
    countdown_ = kWaitSeconds;
    timer_->start();
    return false;
}

void CPageRegister::OnTimer() {
    SetCaption(QStringLiteral("等待响应中") + QString(countdown_ % 4 + 1, QLatin1Char('.')));
    --countdown_;
    if (sheet_ != nullptr) {
        sheet_->FinishButton()->setEnabled(false);
    }
    if (countdown_ <= 0) {
        EndWait();
        qvEngine::ShowPrompt(kTimedOut, kPromptCaption);
    }
}

void CPageRegister::EndWait() {
    timer_->stop();
    if (sheet_ != nullptr) {
        sheet_->FinishButton()->setEnabled(true);
    }
    SetCaption(QString::fromUtf8(kSheetCaption));
}

void CPageRegister::Update(FeedbackParam* param) {
    QueueAnswer(this, param, [this](int error, const std::string& text) { OnAnswer(error, text); });
}

void CPageRegister::OnAnswer(int error, const std::string& text) {
    EndWait();
    if (error != 0) {
        name_->clear();
        code_->clear();
        invitation_->clear();
        qvEngine::ShowPrompt(text, kPromptCaption);
        return;
    }
    registered_ = true;
    qvEngine::ShowPrompt(kRegistered, kPromptCaption);
    if (sheet_ != nullptr) {
        QMetaObject::invokeMethod(
            sheet_, [sheet = sheet_] { sheet->PressFinish(); }, Qt::QueuedConnection);
    }
}

void CPageRegister::ChooseQrPicture() {
    const std::string path = clientQt::ChooseOpenFile(this, kQrFilter);
    if (path.empty()) {
        return;
    }
    hostLib::QRcodeImage image(path);
    image.GetImageData();
    const int side = std::clamp(image.GetSide(), 0, hostLib::QRcodeImage::kMaxSide);
    for (int row = 0; row < side; ++row) {
        std::memcpy(matrix_[row], image.GetModuleRows()[row], sizeof matrix_[row]);
    }
    hostLib::ContentDecoder decoder(image);
    decoder.DecodeData(side, image.GetVersion(), matrix_);
    invitation_->setText(QString::fromStdString(decoder.GetResult()));
}

void CPageRegister::OnMouseMove(const QPoint& at) {
    const bool inside = picture_->geometry().contains(at);
    if (inside != picture_->Framed()) {
        picture_->SetFramed(inside);
    }
}

void CPageRegister::ChooseAvatar() {
    picture_->SetFramed(false);
    CDlgChoosePicture picker(backend_, avatar_label_->mapToGlobal(QPoint(0, 0)));
    picker.exec();
    picture_->SetAvatarIndex(backend_.GetProfile());
    picture_->repaint();
}

void CPageRegister::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CPageRegister::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        picture_->geometry().contains(event->position().toPoint())) {
        ChooseAvatar();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace clientRegister
